/*
 * Turns a byte count into a short label in 1024-based steps, with decimals that depend on the
 * size.
 */
#include "game/formatsize.h"

namespace Launcher {

QString formatSize(qint64 bytes, bool russian)
{
    const double mebibytes = double(bytes) / 1048576.0;
    QString number;
    const char *unit = nullptr;
    const char16_t *russianUnit = nullptr;
    if (mebibytes >= 1024) {
        number = QString::number(mebibytes / 1024, 'f', 2);
        unit = "GB";
        russianUnit = u"ГБ";
    } else if (bytes < 1024) {
        number = QString::number(bytes);
        unit = "B";
        russianUnit = u"Б";
    } else if (bytes < 1048576) {
        // Integer division drops the remainder: 1048575 bytes give "1023 KB", not 1024.
        number = QString::number(bytes / 1024);
        unit = "KB";
        russianUnit = u"КБ";
    } else {
        // Decimals are chosen before rounding, so 9.96 mebibytes give "10.0 MB".
        number = QString::number(mebibytes, 'f', mebibytes < 10 ? 1 : 0);
        unit = "MB";
        russianUnit = u"МБ";
    }
    if (russian)
        return number.replace(u'.', u',') + u' ' + QString::fromUtf16(russianUnit);
    return number + u' ' + QLatin1String(unit);
}

} // namespace Launcher
