#pragma once

namespace Launcher {

// Registers the display font that the program carries in its resources, so the interface can
// name its family; false when the font is missing from the resources or cannot be read.
bool registerEmbeddedFont();

} // namespace Launcher
