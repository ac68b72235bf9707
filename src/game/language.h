#pragma once

// The one way the launcher picks between the Russian and the English form of a text: the
// Russian first, as the interface's own language comes first.

#include <QString>

namespace Launcher {

// russianText when russian, else englishText.
inline QString pickText(bool russian, const QString &russianText, const QString &englishText)
{
    return russian ? russianText : englishText;
}

// The same for UTF-8 literals.
inline QString pickText(bool russian, const char *russianText, const char *englishText)
{
    return QString::fromUtf8(russian ? russianText : englishText);
}

} // namespace Launcher
