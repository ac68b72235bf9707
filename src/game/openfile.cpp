#include "game/openfile.h"

#include "game/language.h"
#include "game/platformqt.h"
#include "platform/files.h"
#include "platform/status.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace Launcher {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The texts QFile itself gives when its own open fails the same way.
QString openFailureText(const Platform::Status &status, Platform::NotRegular found)
{
    switch (found) {
    case Platform::NotRegular::Other:
        return QStringLiteral("not a regular file");
    case Platform::NotRegular::Folder:
        return QCoreApplication::translate("QIODevice", "file to open is a directory");
    case Platform::NotRegular::None:
        break;
    }
    return qt_error_string(status.errorCode);
}

} // namespace

bool openRegularFile(QFile &file, QString *error)
{
    return openRegularFile(file, error, nullptr);
}

bool openRegularFile(QFile &file, QString *error, OpenFailure *failure)
{
    if (file.fileName().isEmpty()) {
        file.open(QIODevice::ReadOnly); // fails with QFile's own text for a missing name
        setError(error, file.errorString());
        return false;
    }
    // The type is that of the opened file: a FIFO put at the path after a look at it would hold
    // the open until a writer turns up.
    int descriptor = -1;
    Platform::NotRegular found = Platform::NotRegular::None;
    const Platform::Status status =
        Platform::openFileForReading(toNativePath(file.fileName()), &descriptor, &found);
    if (!status) {
        setError(error, openFailureText(status, found));
        if (failure) {
            failure->kind = found == Platform::NotRegular::Folder  ? OpenFailure::Kind::Folder
                            : found == Platform::NotRegular::Other ? OpenFailure::Kind::NotRegular
                                                                   : OpenFailure::Kind::System;
            failure->systemCode = SystemCode::of(status);
        }
        return false;
    }
    // Cannot fail for an open descriptor read as it is; QFile closes it.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

QString OpenFailure::text(bool russian) const
{
    switch (kind) {
    case Kind::Folder:
        return pickText(russian, "это папка", "it is a folder");
    case Kind::NotRegular:
        return pickText(russian, "это не обычный файл", "it is not a regular file");
    case Kind::System:
        return systemCode.text(russian);
    case Kind::ReadFailed:
        return pickText(russian, "его не удалось прочитать до конца", "it could not be read to its end");
    case Kind::None:
        break;
    }
    return {};
}

QString pathForMessage(const QString &path)
{
    // A path may reach the system's limit of thousands of characters; its start says where and
    // its end what.
    constexpr qsizetype longest = 240;
    constexpr qsizetype keptStart = 80;
    const QString text = QDir::toNativeSeparators(path);
    if (text.size() <= longest)
        return text;
    return text.left(keptStart) + QChar(0x2026) + text.right(longest - keptStart - 1);
}

} // namespace Launcher
