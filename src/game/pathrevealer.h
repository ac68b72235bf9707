#pragma once

// Shows paths in the desktop's file manager, and says so when that fails: a desktop without a
// file manager or without an application for the path does nothing at all, which a user cannot
// tell from a button that does not work.

#include <QObject>
#include <QString>

#include <functional>

namespace Launcher {

class PathRevealer : public QObject
{
    Q_OBJECT

public:
    // Asks the desktop to show an existing path; when it returns true, it calls finished(shown)
    // once the desktop has answered, from any thread.
    using Asker = std::function<bool(const QString &path, std::function<void(bool shown)> finished)>;

    enum class Kind { Other, GameLog };

    // The program's one revealer, living on the GUI thread.
    static PathRevealer &instance();

    // Shows path (a folder opened, a file selected in its folder). False at once when it is
    // missing or nothing could be asked; then, as when the desktop refuses it later, failed()
    // follows. An empty path shows nothing and reports nothing.
    bool reveal(const QString &path, Kind kind = Kind::Other);
    // Opens folder with file selected in it when the file is there. What failed is told as the
    // folder, the path the user asked for, even when the file was shown.
    bool revealIn(const QString &folder, const QString &file, Kind kind = Kind::Other);

    // Tests stand in for the desktop; an empty asker restores the platform's.
    void setAsker(Asker asker);

Q_SIGNALS:
    // path in the system's notation, for the user to copy; missing when nothing is there;
    // gameLog when it was the game's log or its folder, which the launcher can show itself.
    // Only reported: telling the user and logging it is for the application.
    void failed(const QString &path, bool missing, bool gameLog);

private:
    explicit PathRevealer(QObject *parent = nullptr);
    // Shows path; a failure names asked.
    bool show(const QString &path, const QString &asked, Kind kind);
    void reportFailure(const QString &path, Kind kind);

    Asker m_asker;
};

} // namespace Launcher
