#pragma once

// The one way the logic picks between the Russian and the English form of a text: the Russian
// first, as the interface's own language comes first. The logic never reads the interface's
// catalogue: a program that links the core alone words its failures the same.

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

// A text of the logic in both languages, for a switch that words a record by its kind.
struct TextPair
{
    const char *russian;
    const char *english;

    QString text(bool inRussian) const { return pickText(inRussian, russian, english); }
};

// The form of a noun that follows the count n: Russian has one form for 1, 21, 101 ("файл"), one
// for 2-4, 22-24 ("файла") and one for the rest, 11-14 among them ("файлов"); English one for 1
// and one for the rest.
inline QString pickCountForm(bool russian, qint64 n, const char *russianOne, const char *russianFew,
                             const char *russianMany, const char *englishOne, const char *englishOther)
{
    if (!russian)
        return QString::fromUtf8(n == 1 ? englishOne : englishOther);
    const qint64 lastTwo = (n < 0 ? -n : n) % 100;
    const qint64 last = lastTwo % 10;
    if (last == 1 && lastTwo != 11)
        return QString::fromUtf8(russianOne);
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return QString::fromUtf8(russianFew);
    return QString::fromUtf8(russianMany);
}

} // namespace Launcher
