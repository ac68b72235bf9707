#pragma once

// The launcher program as an end-to-end test drives it: started with the test's LOCALAPPDATA,
// its window found on the test's display, and typed into only once the launcher has logged that
// its interface is ready, never after a guessed time.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace TestSupport {

class LauncherWindow
{
public:
    explicit LauncherWindow(const QString &program);
    // Stops the launcher when it still runs.
    ~LauncherWindow();
    LauncherWindow(const LauncherWindow &) = delete;
    LauncherWindow &operator=(const LauncherWindow &) = delete;

    // Starts the launcher with the arguments and the variables on top of the test's environment,
    // then waits until its window is shown and its log says "interface: page read" (the shown
    // page's lists are read, no button disabled for them); false with the reason in
    // errorString() otherwise.
    bool start(const QStringList &arguments, const QProcessEnvironment &extra = {});
    // Gives the window the keyboard, then presses the keys one after another; false with the
    // reason in errorString() when a key could not be typed.
    bool type(const QStringList &keys);
    QString errorString() const { return m_error; }

    QString window() const { return m_window; }
    QProcess &process() { return m_process; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // The launcher's log so far.
    QString log() const;

    // Asks the launcher to close, and kills it when it does not.
    void stop();

private:
    bool fail(const QString &error);

    QString m_program;
    QString m_logPath;
    QProcess m_process;
    QString m_window;
    QString m_error;
};

} // namespace TestSupport
