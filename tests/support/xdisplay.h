#pragma once

// The launcher's window driven through the X server, as a user's keys reach it: xdotool, on a
// virtual display of the test's own.

#include <QString>
#include <QStringList>

class QProcess;

namespace TestSupport {

// Runs xdotool; tells whether it succeeded and hands over its first line of output.
bool runXdotool(const QStringList &arguments, QString *firstLine = nullptr);

// The first line of xdotool's output, empty when it failed or printed nothing.
QString xdotool(const QStringList &arguments);

// Starts the test program again under xvfb-run on a display of its own, so that the keys it types
// reach no other test's window; returns true in that second run, and false only when xvfb-run
// could not be started.
bool onOwnDisplay(int argc, char *argv[]);

// Asks the window (an X window id as xdotool prints it) to close, as a window manager's close
// button or Alt+F4 does (ICCCM WM_DELETE_WINDOW); the message reaches the window ahead of the keys
// typed after this returns.
bool closeWindow(const QString &window);

// Ends a launcher started by a test: asks it to close, and kills it when it does not.
void stopProgram(QProcess &program);

// Starts openbox on the test's display in `manager` and waits until it manages the display, so
// that windows are framed, focused and closed as on a desktop; false with the reason otherwise.
bool startWindowManager(QProcess &manager, QString *error);

} // namespace TestSupport
