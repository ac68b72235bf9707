#pragma once

// Builds a PC edition folder for tests and the demo: defaults TOML, executable, console data.

#include <QByteArray>
#include <QString>

namespace TestSupport {

struct EditionSpec
{
    QString game = QStringLiteral("Cindral"); // "Cindral" or "Nocturn": names the files
    QString titleId = QStringLiteral("ZKVA40021");
    QByteArray configText = "[Game]\npath = \".\"\n"; // the defaults TOML's contents
    bool writeConfig = true;
    bool exeInBuildBin = false; // executable in "build/bin" instead of the root
    bool writeExecutable = true;
    QString executableSource;     // copied as the executable when set, else a stub file
    bool writeConsoleData = true; // eboot.bin, sce_module/, sce_sys/param.sfo
    bool writeParamSfo = true;
    bool writeArt = true; // sce_sys/icon0.png and sce_sys/pic0.png
};

// Creates the edition under root (created when missing); returns false with a reason on failure.
bool buildEdition(const QString &root, const EditionSpec &spec, QString *error = nullptr);

QString executableName(const QString &game); // "CindralPC.exe"
QString configFileName(const QString &game); // "CindralPC.toml"

// Writes bytes to path, creating its folders.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The whole content of a file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

// A small PNG picture, a gradient so that it is not a flat colour.
QByteArray pngPicture(int width, int height);

} // namespace TestSupport
