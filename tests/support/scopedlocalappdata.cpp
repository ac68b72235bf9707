/*
 * Swaps the process-wide variable on construction and undoes it on destruction; the flag tells a
 * variable that was unset from one that was empty.
 */
#include "scopedlocalappdata.h"

namespace TestSupport {

ScopedLocalAppData::ScopedLocalAppData()
    : m_previous(qgetenv("LOCALAPPDATA"))
    , m_hadPrevious(qEnvironmentVariableIsSet("LOCALAPPDATA"))
{
    qputenv("LOCALAPPDATA", m_dir.path().toUtf8());
}

ScopedLocalAppData::~ScopedLocalAppData()
{
    if (m_hadPrevious)
        qputenv("LOCALAPPDATA", m_previous);
    else
        qunsetenv("LOCALAPPDATA");
}

} // namespace TestSupport
