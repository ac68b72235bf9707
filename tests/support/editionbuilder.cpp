#include "editionbuilder.h"

#include "sfobuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace TestSupport {

QString executableName(const QString &game)
{
    return game + QStringLiteral("PC.exe");
}

QString configFileName(const QString &game)
{
    return game + QStringLiteral("PC.toml");
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray pngPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(0x1d, 0x2b, 0x4a));
    gradient.setColorAt(1, QColor(0xc0, 0x5a, 0x2e));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool buildEdition(const QString &root, const EditionSpec &spec, QString *error)
{
    const QDir dir(root);
    if (!QDir().mkpath(root)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(root);
        return false;
    }
    if (spec.writeConfig && !writeFile(dir.filePath(configFileName(spec.game)), spec.configText, error))
        return false;

    if (spec.writeExecutable) {
        const QString exeDir = spec.exeInBuildBin ? dir.filePath(QStringLiteral("build/bin")) : root;
        const QString exePath = QDir(exeDir).filePath(executableName(spec.game));
        QByteArray exeBytes = "MZ stub executable\n";
        if (!spec.executableSource.isEmpty()) {
            QFile source(spec.executableSource);
            if (!source.open(QIODevice::ReadOnly)) {
                if (error)
                    *error = QStringLiteral("%1: %2").arg(spec.executableSource, source.errorString());
                return false;
            }
            exeBytes = source.readAll();
        }
        if (!writeFile(exePath, exeBytes, error))
            return false;
        QFile::setPermissions(exePath, QFile::permissions(exePath) | QFileDevice::ExeOwner |
                                           QFileDevice::ExeGroup | QFileDevice::ExeOther);
    }

    if (spec.writeConsoleData) {
        if (!writeFile(dir.filePath(QStringLiteral("eboot.bin")), "eboot", error) ||
            !QDir().mkpath(dir.filePath(QStringLiteral("sce_module"))) ||
            !writeFile(dir.filePath(QStringLiteral("sce_module/libc.prx")), "prx", error))
            return false;
        if (spec.writeParamSfo && !writeFile(dir.filePath(QStringLiteral("sce_sys/param.sfo")),
                                             buildGameParamSfo(spec.titleId), error))
            return false;
    }
    if (spec.writeArt) {
        if (!writeFile(dir.filePath(QStringLiteral("sce_sys/icon0.png")), pngPicture(64, 64), error) ||
            !writeFile(dir.filePath(QStringLiteral("sce_sys/pic0.png")), pngPicture(320, 180), error))
            return false;
    }
    return true;
}

} // namespace TestSupport
