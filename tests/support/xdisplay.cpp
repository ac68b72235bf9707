/*
 * Runs outside programs and speaks to the X server so that a test can drive real windows.
 * onOwnDisplay() comes first: it replaces the process with a new run of itself under xvfb-run. In
 * that run the window manager can be started, keys sent through xdotool and windows closed. The
 * display comes from the environment throughout: the xcb calls name none, and child processes
 * inherit DISPLAY.
 */
#include "xdisplay.h"

#include "waitbound.h"

#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <xcb/xcb.h>

#include <unistd.h>

namespace TestSupport {

namespace {

// Marks the second run: set before the exec and inherited through xvfb-run, it stops the program
// from starting itself again without end.
constexpr char ownDisplayVariable[] = "LAUNCHER_OWN_DISPLAY";

} // namespace

bool runXdotool(const QStringList &arguments, QString *firstLine)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // Also false when xdotool could not be started. After a time-out the QProcess destructor kills
    // it as the function returns.
    if (!process.waitForFinished(TestSupport::kWaitBoundMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    if (firstLine)
        *firstLine =
            QString::fromUtf8(process.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
    return true;
}

QString xdotool(const QStringList &arguments)
{
    QString line;
    return runXdotool(arguments, &line) ? line : QString();
}

bool onOwnDisplay(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(ownDisplayVariable))
        return true;
    qputenv(ownDisplayVariable, "1");
    // -a lets xvfb-run pick a free display number, so test programs can run side by side.
    std::vector<char *> arguments{const_cast<char *>("xvfb-run"), const_cast<char *>("-a")};
    arguments.insert(arguments.end(), argv, argv + argc);
    arguments.push_back(nullptr);
    execvp("xvfb-run", arguments.data());
    // Reached only when execvp() failed, as it does not return otherwise.
    std::perror("xvfb-run");
    return false;
}

bool closeWindow(const QString &window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // Each lookup waits for the server's answer; without one the result is XCB_ATOM_NONE, and
    // free() accepts the null reply.
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    bool sent = false;
    // xcb_connect() returns an object even when it fails, so the error is asked for here and the
    // disconnect below is due either way.
    if (!xcb_connection_has_error(connection)) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        // Read as decimal; text that is no number gives 0.
        event.window = window.toUInt();
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // Checked: the reply says that the server has taken the event, before the connection goes.
        xcb_generic_error_t *error = xcb_request_check(
            connection, xcb_send_event_checked(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                                               reinterpret_cast<const char *>(&event)));
        sent = !error;
        std::free(error);
    }
    xcb_disconnect(connection);
    return sent;
}

namespace {

// A window manager announces itself on the root window (EWMH's _NET_SUPPORTING_WM_CHECK).
bool windowManagerRuns()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    bool runs = false;
    if (!xcb_connection_has_error(connection)) {
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        // The 1 asks for the atom only if it exists already, so the query does not create it.
        // sizeof counts the terminator, hence the - 1.
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, uint16_t(sizeof name - 1), name), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        if (atom && atom->atom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t *property = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
                nullptr);
            // A window id takes four bytes; a property that is not set has length 0.
            runs = property && xcb_get_property_value_length(property) >= 4;
            std::free(property);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return runs;
}

} // namespace

bool startWindowManager(QProcess &manager, QString *error)
{
    manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!manager.waitForStarted(TestSupport::kWaitBoundMs)) {
        *error = QStringLiteral("openbox: ") + manager.errorString();
        return false;
    }
    // A started process does not manage the display at once, so the root window is polled every 50
    // ms. waited adds up the sleeps alone, not the time the queries take.
    for (int waited = 0; !windowManagerRuns(); waited += 50) {
        if (waited > TestSupport::kWaitBoundMs || manager.state() != QProcess::Running) {
            *error = QStringLiteral("openbox did not take the display");
            return false;
        }
        usleep(50 * 1000);
    }
    return true;
}

void stopProgram(QProcess &program)
{
    if (program.state() == QProcess::NotRunning)
        return;
    program.terminate();
    if (!program.waitForFinished(TestSupport::kWaitBoundMs)) {
        // Comes only after the whole bound has passed; the wait after it lets QProcess notice the
        // end.
        program.kill();
        program.waitForFinished(TestSupport::kWaitBoundMs);
    }
}

} // namespace TestSupport
