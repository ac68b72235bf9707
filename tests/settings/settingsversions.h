#pragma once

// Numbered versions of a settings file for the crash test: each one a whole document of its own
// length whose number is on its first line, so that any cut or mix shows.

#include <QByteArray>

namespace TestSupport {

inline QByteArray settingsVersion(int number)
{
    QByteArray text = "# version " + QByteArray::number(number) + "\n[Display]\n";
    const int lines = 50 + (number * 7919) % 3000;
    for (int line = 0; line < lines; ++line)
        text += "key" + QByteArray::number(line) + " = \"" + QByteArray::number(number * 31 + line) + "\"\n";
    return text + "# end of version " + QByteArray::number(number) + "\n";
}

// The number of the version the text is exactly, else -1.
inline int settingsVersionNumber(const QByteArray &text)
{
    const qsizetype lineEnd = text.indexOf('\n');
    if (!text.startsWith("# version ") || lineEnd < 0)
        return -1;
    bool ok = false;
    const int number = text.mid(10, lineEnd - 10).toInt(&ok);
    return ok && text == settingsVersion(number) ? number : -1;
}

} // namespace TestSupport
