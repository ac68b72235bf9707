// Every text that the interface translates has a finished Russian translation in the catalogue:
// the translation tool merges the texts of qml/ into a copy of the catalogue, and any message
// that comes out without a finished translation is a text that would show in English.

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <optional>

namespace {

struct Message
{
    QString context;
    QString source;
    bool finished = false;
    bool plural = false;
};

// Reads a <translation> up to its end: whether it holds a text, or every plural form one.
bool holdsText(QXmlStreamReader &xml)
{
    QString text;
    bool plural = false;
    bool everyForm = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
            break;
        if (xml.isStartElement() && xml.name() == QLatin1String("numerusform")) {
            plural = true;
            everyForm = !xml.readElementText().isEmpty() && everyForm;
        } else if (xml.isCharacters()) {
            text += xml.text();
        }
    }
    return plural ? everyForm : !text.isEmpty();
}

// Reads one <message>; nothing for a message that the sources no longer hold.
std::optional<Message> readMessage(QXmlStreamReader &xml, const QString &context)
{
    Message message{context, QString(), false,
                    xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes")};
    bool inUse = true;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            inUse = type != QLatin1String("vanished") && type != QLatin1String("obsolete");
            message.finished = holdsText(xml) && type.isEmpty();
        } else {
            xml.skipCurrentElement();
        }
    }
    if (!inUse)
        return std::nullopt;
    return message;
}

// The messages of a catalogue still in use, each with whether its translation is finished.
QList<Message> readCatalogue(QIODevice *device)
{
    QList<Message> messages;
    QXmlStreamReader xml(device);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            if (const std::optional<Message> message = readMessage(xml, context))
                messages.append(*message);
        }
    }
    return messages;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyInterfaceTextHasAFinishedRussianTranslation();
    void everyPluralTextHasItsEnglishForms();
    void readerTellsFinishedFromUnfinished();
};

// The catalogue with the texts of qml/ merged in, as the translation tool leaves it.
QList<Message> mergedCatalogue(const QString &catalogue)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString merged = dir.filePath(QFileInfo(catalogue).fileName());
    if (!QFile::copy(catalogue, merged))
        return {};
    QFile::setPermissions(merged, QFile::ReadOwner | QFile::WriteOwner);

    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(LUPDATE_PATH),
                  {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral(QML_SOURCE_DIR), QStringLiteral("-ts"), merged});
    if (!lupdate.waitForFinished(120000) || lupdate.exitStatus() != QProcess::NormalExit ||
        lupdate.exitCode() != 0) {
        qWarning().noquote() << lupdate.errorString() << lupdate.readAll();
        return {};
    }
    QFile file(merged);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readCatalogue(&file);
}

QString describe(const QStringList &messages)
{
    return messages.join(QLatin1Char('\n'));
}

void TestTranslations::everyInterfaceTextHasAFinishedRussianTranslation()
{
    QStringList missing;
    const QList<Message> messages = mergedCatalogue(QStringLiteral(CATALOGUE_PATH));
    QVERIFY(!messages.isEmpty());
    for (const Message &message : messages) {
        if (!message.finished)
            missing.append(QStringLiteral("%1: \"%2\"").arg(message.context, message.source));
    }
    QVERIFY2(
        missing.isEmpty(),
        qPrintable(QStringLiteral("no finished Russian translation in resources/i18n/launcher_ru.ts for:\n") +
                   describe(missing)));
}

// English shows its sources but for the plural forms of texts with a number, which only a
// catalogue can give: every such text has its English forms, and the catalogue holds nothing else.
void TestTranslations::everyPluralTextHasItsEnglishForms()
{
    QFile file(QStringLiteral(ENGLISH_CATALOGUE_PATH));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<Message> kept = readCatalogue(&file);
    QVERIFY(!kept.isEmpty());
    QStringList notPlural;
    for (const Message &message : kept) {
        if (!message.plural || !message.finished)
            notPlural.append(QStringLiteral("%1: \"%2\"").arg(message.context, message.source));
    }
    QVERIFY2(notPlural.isEmpty(),
             qPrintable(QStringLiteral("not a finished plural text:\n") + describe(notPlural)));

    QStringList missing;
    const QList<Message> messages = mergedCatalogue(QStringLiteral(ENGLISH_CATALOGUE_PATH));
    QVERIFY(!messages.isEmpty());
    for (const Message &message : messages) {
        if (message.plural && !message.finished)
            missing.append(QStringLiteral("%1: \"%2\"").arg(message.context, message.source));
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("no English plural forms in resources/i18n/launcher_en.ts for:\n") +
                        describe(missing)));
}

void TestTranslations::readerTellsFinishedFromUnfinished()
{
    QByteArray catalogue = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>A</name>
    <message><source>done</source><translation>готово</translation></message>
    <message><source>open</source><translation type="unfinished"></translation></message>
    <message><source>empty</source><translation></translation></message>
    <message><source>gone</source><translation type="vanished">ушло</translation></message>
</context>
<context>
    <name>B</name>
    <message numerus="yes"><source>%n files</source><translation><numerusform>%n файл</numerusform><numerusform>%n файла</numerusform><numerusform>%n файлов</numerusform></translation></message>
    <message numerus="yes"><source>%n rows</source><translation><numerusform>%n строка</numerusform><numerusform></numerusform><numerusform>%n строк</numerusform></translation></message>
</context>
</TS>
)";
    QBuffer buffer(&catalogue);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QStringList seen;
    for (const Message &message : readCatalogue(&buffer))
        seen.append(QStringLiteral("%1/%2/%3%4")
                        .arg(message.context, message.source)
                        .arg(message.finished)
                        .arg(message.plural ? QStringLiteral("/plural") : QString()));
    QCOMPARE(seen,
             QStringList({"A/done/1", "A/open/0", "A/empty/0", "B/%n files/1/plural", "B/%n rows/0/plural"}));
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
