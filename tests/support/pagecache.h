#pragma once

// The system's page cache, emptied so that what follows reads the disk as a first start after a
// boot does. It is the whole machine's cache: every other program reads the disk afresh too.

namespace TestSupport {

// Writes what is pending and drops the clean pages, dentries and inodes; false where this process
// may not (not root, or not Linux).
bool dropPageCache();

} // namespace TestSupport
