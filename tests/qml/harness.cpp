// The interface's tests: Qt Quick Test runs every tst_*.qml file of this folder, each file in an
// engine of its own, with the module "Launcher" importable and fakes of the five objects that
// the launcher publishes ("App", "GameSettings", "Game", "Saves", "Diag", one file each in
// fakes/), so that every component is tested alone.
//
// To add a test: put a tst_<what>.qml file with a TestCase into this folder; it runs with the
// others, no build change needed. Call Harness.reset() in init(), so that each test starts from
// the fakes' defaults, the theme's default inputs (neutral look, 1280 x 760) and the views'
// shared state (ViewState); drive the component through the fakes' properties and signals, and
// read a fake's `calls` to see which of its methods the component called.
// Harness.setLanguage("ru") loads the Russian catalogue.
// To wait until what the test changed is on screen, use Harness.waitForFrame(item), never
// TestCase.waitForRendering (see waitForFrame). Every other wait (tryCompare, tryVerify, a
// SignalSpy's wait) is bounded by Harness.timeout, never by a guessed figure of its own; and a
// check that something did not happen follows an event that must come first, never a wait.
// What a component needs of a published object and its fake lacks goes into that fake, as the
// real object has it.

#include "app/embeddedfont.h"
#include "app/interfacetypes.h"
#include "processmemory.h"
#include "waitbound.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>
#include <QtQuickTest>

#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#if defined(Q_OS_UNIX) && __has_include(<execinfo.h>)
#include <csignal>
#include <execinfo.h>
#include <unistd.h>
#define HARNESS_CRASH_REPORT 1
#endif

namespace {

const QStringList publishedObjects{QStringLiteral("App"), QStringLiteral("GameSettings"),
                                   QStringLiteral("Game"), QStringLiteral("Saves"), QStringLiteral("Diag")};

#ifdef HARNESS_CRASH_REPORT
// Qt Quick Test installs no crash handler of its own: without this, a crash in the render thread
// or between two rows leaves nothing in the log but the last row that passed.
void printStackAndDie(int signal)
{
    static const char header[] = "tst_qml: fatal signal, stack of the thread that received it:\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, header, sizeof header - 1);
    void *frames[64];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), STDERR_FILENO);
    ::raise(signal); // the handler was reset on entry: the default action ends the program
}

void installCrashReport()
{
    void *warmUp[1];
    ::backtrace(warmUp, 1); // loads the unwinder now rather than inside the handler
    struct sigaction action = {};
    action.sa_handler = printStackAndDie;
    action.sa_flags = SA_RESETHAND;
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::sigaction(signal, &action, nullptr);
}
#else
void installCrashReport() {}
#endif

} // namespace

class Harness : public QObject
{
    Q_OBJECT
    // The bound of every wait, in milliseconds (see waitbound.h).
    Q_PROPERTY(int timeout READ timeout CONSTANT)

public:
    explicit Harness(QQmlEngine *engine)
        : QObject(engine)
        , m_engine(engine)
    {
    }

    // Publishes fresh fakes in English and puts the theme's inputs back to their defaults;
    // bindings to the previous fakes follow the new ones. Called from each test's init(), it also
    // fails that test on any binding loop: a loop is a fault of the interface wherever it shows.
    Q_INVOKABLE bool reset()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop detected")));
        resetTheme();
        const QList<QObject *> previous = std::exchange(m_fakes, {});
        bool ok = true;
        for (const QString &name : publishedObjects) {
            QObject *fake = createFake(name);
            ok = ok && fake;
            m_engine->rootContext()->setContextProperty(name, fake);
            if (fake)
                m_fakes.append(fake);
        }
        for (QObject *fake : previous)
            fake->deleteLater();
        return setLanguage(QStringLiteral("en")) && ok;
    }

    // "en" loads the English catalogue (plural forms, the rest shows as its source), any other
    // language the Russian catalogue, as the launcher does.
    Q_INVOKABLE bool setLanguage(const QString &language)
    {
        const bool english = language == QLatin1String("en");
        QCoreApplication::removeTranslator(&m_translator);
        const bool ok = m_translator.load(english ? QStringLiteral(":/i18n/launcher_en.qm")
                                                  : QStringLiteral(":/i18n/launcher_ru.qm")) &&
                        QCoreApplication::installTranslator(&m_translator);
        if (QObject *app = m_engine->rootContext()->contextProperty(QStringLiteral("App")).value<QObject *>())
            app->setProperty("language", english ? QStringLiteral("en") : QStringLiteral("ru"));
        m_engine->retranslate();
        return ok;
    }

    int timeout() const { return TestSupport::kWaitBoundMs; }

    // Waits until a frame that was synchronised after this call has been shown in the item's
    // window, and asks for one; false after the bound or when the item has no window.
    // Qt 6.4's TestCase.waitForRendering waits with a signal spy on its stack, connected directly to
    // frameSwapped, which the threaded render loop emits on its own thread: the spy can be
    // destroyed while that thread still delivers the next frame's signal to it. Here both signals
    // are queued to a receiver on this thread, so nothing reaches it once the wait has ended.
    Q_INVOKABLE bool waitForFrame(QQuickItem *item)
    {
        QQuickWindow *window = item ? item->window() : nullptr;
        if (!window)
            return false;
        QObject receiver;
        bool synchronised = false;
        bool shown = false;
        connect(
            window, &QQuickWindow::afterSynchronizing, &receiver, [&] { synchronised = true; },
            Qt::QueuedConnection);
        connect(
            window, &QQuickWindow::frameSwapped, &receiver, [&] { shown = shown || synchronised; },
            Qt::QueuedConnection);
        window->update();
        return QTest::qWaitFor([&] { return shown; }, TestSupport::kWaitBoundMs);
    }

    // What the process holds in memory of its own now (its anonymous memory, after the heap has
    // given back what it can), in bytes; -1 where the system does not tell. Not the whole
    // proportional set size: its share of the mapped libraries grows whenever another program
    // that maps them ends, as parallel tests do, though this process holds nothing more.
    Q_INVOKABLE double memoryInUse() const
    {
#ifdef __GLIBC__
        ::malloc_trim(0); // freed heap that glibc merely keeps is not held by the interface
#endif
        const double kb = TestSupport::smapsRollupKb(QStringLiteral("self"), "Pss_Anon");
        return kb < 0 ? -1 : kb * 1024;
    }

private:
    // The theme and the views' shared state are QML files of the module, which qmlTypeId() does
    // not know; a small object of the module hands the engine's instances over.
    QObject *singleton(const char *name, QPointer<QObject> &kept)
    {
        if (!kept) {
            QQmlComponent component(m_engine);
            component.setData(QByteArray("import QtQml\nimport Launcher\nQtObject { property QtObject instance: ") +
                                  name + " }",
                              QUrl());
            const std::unique_ptr<QObject> holder(component.create());
            if (!holder)
                qWarning("%s", qPrintable(component.errorString()));
            else
                kept = holder->property("instance").value<QObject *>();
        }
        return kept;
    }

    static void setAll(QObject *instance, const QVariantMap &values)
    {
        if (!instance)
            return;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            instance->setProperty(qPrintable(it.key()), it.value());
    }

    void resetTheme()
    {
        setAll(singleton("Theme", m_theme),
               {{QStringLiteral("themeId"), QString()},
                {QStringLiteral("reduced"), false},
                {QStringLiteral("windowWidth"), 1280},
                {QStringLiteral("windowHeight"), 760},
                {QStringLiteral("backdrop"), QVariant::fromValue<QObject *>(nullptr)},
                {QStringLiteral("layoutTick"), 0},
                {QStringLiteral("softwareScene"), false}});
        // The count of open dialogs and the toasts' marks are kept by the items themselves.
        setAll(singleton("ViewState", m_viewState),
               {{QStringLiteral("overlay"), QVariant::fromValue<QObject *>(nullptr)},
                {QStringLiteral("settingsSection"), QString()},
                {QStringLiteral("settingsScroll"), 0},
                {QStringLiteral("keyboardFocus"), false}});
    }

    QObject *createFake(const QString &name)
    {
        const QString path = QStringLiteral(QUICK_TEST_SOURCE_DIR "/fakes/Fake%1.qml").arg(name);
        QQmlComponent component(m_engine, QUrl::fromLocalFile(path));
        QObject *fake = component.create();
        if (!fake) {
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        fake->setParent(this);
        return fake;
    }

    QQmlEngine *m_engine;
    QPointer<QObject> m_theme;
    QPointer<QObject> m_viewState;
    QList<QObject *> m_fakes;
    QTranslator m_translator;
};

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installCrashReport();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        Launcher::registerEmbeddedFont();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        Launcher::keepInterfaceTypes();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        auto *harness = new Harness(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("Harness"), harness);
        harness->reset();
    }
};

QUICK_TEST_MAIN_WITH_SETUP(launcher_qml, Setup)

#include "harness.moc"
