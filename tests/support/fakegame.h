#pragma once

// The fake game as a test starts it outside the launcher: the fakegame program under the
// executable path the test needs, its behaviour chosen through its environment.

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>

namespace TestSupport {

// Puts the fakegame program at exePath unless something is there already.
bool installFakeGame(const QString &exePath);

// Starts the fake game at exePath (installed there first when missing) with the variables given
// (FAKEGAME_WINDOW, FAKEGAME_EXIT_AFTER_MS, ...) on top of the test's environment. A game still
// running when the object goes is stopped, and fails the test unless stop() was called: a test
// ends every game it starts.
class FakeGame
{
public:
    explicit FakeGame(const QString &exePath, const QList<QPair<QString, QString>> &environment = {});
    ~FakeGame();
    FakeGame(const FakeGame &) = delete;
    FakeGame &operator=(const FakeGame &) = delete;

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    qint64 pid() const { return m_pid; }
    QString errorString() const { return m_process.errorString(); }
    // True when the game ended within the time.
    bool waitForFinished(int milliseconds = 30000);
    // Ends the game now (it is killed) and waits for its end.
    void stop();

private:
    QProcess m_process;
    qint64 m_pid = 0;
};

} // namespace TestSupport
