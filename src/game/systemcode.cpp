#include "game/systemcode.h"

#include "game/language.h"
#include "game/platformqt.h"
#include "platform/status.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace Launcher {

namespace {

struct Meaning
{
    int number;
    TextPair words;
};

// Linux's numbers as they are on Linux, so that the table reads the same wherever it is built.
constexpr Meaning errnoMeanings[] = {
    {1, {"операция не разрешена", "the operation is not permitted"}},                  // EPERM
    {2, {"нет такого файла или папки", "no such file or folder"}},                     // ENOENT
    {5, {"ошибка ввода-вывода", "an input or output error"}},                          // EIO
    {13, {"доступ запрещён", "permission denied"}},                                    // EACCES
    {16, {"файл или папка заняты", "the file or folder is busy"}},                     // EBUSY
    {17, {"уже существует", "it exists already"}},                                     // EEXIST
    {18, {"папки находятся на разных дисках", "the folders lie on different drives"}}, // EXDEV
    {20, {"это не папка", "not a folder"}},                                            // ENOTDIR
    {21, {"это папка", "it is a folder"}},                                             // EISDIR
    {28, {"на диске не осталось места", "no space left on the disk"}},                 // ENOSPC
    {30, {"диск доступен только для чтения", "the file system is read-only"}},         // EROFS
    {31, {"слишком много ссылок на файл", "too many links to the file"}},              // EMLINK
    {36, {"слишком длинное имя", "the name is too long"}},                             // ENAMETOOLONG
    {39, {"папка не пуста", "the folder is not empty"}},                               // ENOTEMPTY
    {40, {"слишком много ссылок на пути", "too many links on the way"}},               // ELOOP
    {122, {"квота диска исчерпана", "the disk quota is used up"}},                     // EDQUOT
};

#ifdef __linux__
static_assert(EPERM == 1 && ENOENT == 2 && EIO == 5 && EACCES == 13 && EBUSY == 16 && EEXIST == 17 &&
              EXDEV == 18 && ENOTDIR == 20 && EISDIR == 21 && ENOSPC == 28 && EROFS == 30 && EMLINK == 31 &&
              ENAMETOOLONG == 36 && ENOTEMPTY == 39 && ELOOP == 40 && EDQUOT == 122);
#endif

constexpr Meaning win32Meanings[] = {
    {2, {"файл не найден", "the file cannot be found"}},                             // FILE_NOT_FOUND
    {3, {"путь не найден", "the path cannot be found"}},                             // PATH_NOT_FOUND
    {5, {"доступ запрещён", "access is denied"}},                                    // ACCESS_DENIED
    {17, {"папка находится на другом диске", "the folder lies on another drive"}},   // NOT_SAME_DEVICE
    {19, {"диск защищён от записи", "the disk is write-protected"}},                 // WRITE_PROTECT
    {32, {"файл занят другой программой", "the file is in use by another program"}}, // SHARING_VIOLATION
    {33, {"часть файла заблокирована другой программой", "a part of the file is locked by another program"}},
    {39, {"диск заполнен", "the disk is full"}},                                     // HANDLE_DISK_FULL
    {80, {"файл уже существует", "the file exists already"}},                        // FILE_EXISTS
    {112, {"на диске недостаточно места", "there is not enough space on the disk"}}, // DISK_FULL
    {145, {"папка не пуста", "the folder is not empty"}},                            // DIR_NOT_EMPTY
    {183, {"файл уже существует", "the file exists already"}},                       // ALREADY_EXISTS
    {206, {"слишком длинное имя", "the name is too long"}},                          // FILENAME_EXCED_RANGE
    {267, {"это не папка", "the name is not a folder"}},                             // DIRECTORY
};

SystemCode::Kind thisSystemsKind()
{
#ifdef _WIN32
    return SystemCode::Kind::Win32;
#else
    return SystemCode::Kind::Errno;
#endif
}

} // namespace

SystemCode SystemCode::of(const Platform::Status &status)
{
    if (status)
        return {};
    return {thisSystemsKind(), status.errorCode, fromUtf8(status.errorText)};
}

SystemCode SystemCode::of(const std::error_code &code)
{
    if (!code)
        return {};
    // The standard library on Windows gives Win32 codes in the system category, errno ones in
    // the generic category.
    const Kind kind = code.category() == std::generic_category() ? Kind::Errno : thisSystemsKind();
    return {kind, code.value(), QString::fromLocal8Bit(code.message())};
}

QList<SystemCode> SystemCode::known()
{
    QList<SystemCode> codes;
    for (const Meaning &entry : errnoMeanings)
        codes.append({Kind::Errno, entry.number, {}});
    for (const Meaning &entry : win32Meanings)
        codes.append({Kind::Win32, entry.number, {}});
    return codes;
}

QString SystemCode::meaning(bool russian) const
{
    const auto find = [this, russian](const auto &table) {
        const auto known = std::find_if(std::begin(table), std::end(table),
                                        [this](const Meaning &entry) { return entry.number == number; });
        return known == std::end(table) ? QString() : known->words.text(russian);
    };
    switch (kind) {
    case Kind::Errno:
        return find(errnoMeanings);
    case Kind::Win32:
        return find(win32Meanings);
    case Kind::None:
        break;
    }
    return {};
}

QString SystemCode::text(bool russian) const
{
    if (kind == Kind::None)
        return {};
    const QString label = russian               ? QStringLiteral("код ошибки %1")
                          : kind == Kind::Win32 ? QStringLiteral("Win32 %1")
                                                : QStringLiteral("errno %1");
    const QString code = label.arg(number);
    QString words = meaning(russian);
    if (words.isEmpty())
        words = systemText;
    if (words.isEmpty())
        return pickText(russian, QStringLiteral("системная ошибка (%1)"),
                        QStringLiteral("a system error (%1)"))
            .arg(code);
    // One pass: a system text holding "%1" stays as it is.
    return QStringLiteral("%1 (%2)").arg(words, code);
}

} // namespace Launcher
