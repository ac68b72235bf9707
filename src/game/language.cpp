#include "game/language.h"

#include <QTranslator>

namespace Launcher {

QString translatedText(bool russian, const char *context, const char *sourceText)
{
    if (russian) {
        // Read once and only read afterwards; the catalogue is the one the interface installs.
        static QTranslator catalogue;
        static const bool loaded = catalogue.load(QStringLiteral(":/i18n/launcher_ru.qm"));
        if (loaded) {
            const QString translation = catalogue.translate(context, sourceText);
            if (!translation.isEmpty())
                return translation;
        }
    }
    return QString::fromUtf8(sourceText);
}

} // namespace Launcher
