#include "fakegame.h"
#include "waitbound.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>

namespace TestSupport {

bool installFakeGame(const QString &exePath)
{
    if (QFileInfo::exists(exePath))
        return true;
    // Copied beside and renamed: a program file still open for writing somewhere (a child
    // forked meanwhile inherits the descriptor) cannot be started ("text file busy").
    const QString partial = exePath + QStringLiteral(".partial");
    QFile::remove(partial);
    return QFile::copy(QStringLiteral(LAUNCHER_FAKEGAME_PATH), partial) &&
           QFile::setPermissions(partial, QFile::permissions(partial) | QFile::ExeOwner) &&
           QFile::rename(partial, exePath);
}

FakeGame::FakeGame(const QString &exePath, const QList<QPair<QString, QString>> &environment)
{
    if (!installFakeGame(exePath)) {
        QTest::qFail(qPrintable(QStringLiteral("cannot put the fake game at %1").arg(exePath)), __FILE__,
                     __LINE__);
        return;
    }
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : environment)
        variables.insert(name, value);
    m_process.setProcessEnvironment(variables);
    m_process.start(exePath, {});
    if (m_process.waitForStarted(TestSupport::kWaitBoundMs))
        m_pid = m_process.processId();
    else
        QTest::qFail(
            qPrintable(QStringLiteral("the fake game did not start: %1").arg(m_process.errorString())),
            __FILE__, __LINE__);
}

FakeGame::~FakeGame()
{
    if (!isRunning())
        return;
    stop();
    QTest::qFail("a fake game was left running", __FILE__, __LINE__);
}

bool FakeGame::waitForFinished(int milliseconds)
{
    return m_process.waitForFinished(milliseconds);
}

void FakeGame::stop()
{
    if (!isRunning())
        return;
    m_process.kill();
    m_process.waitForFinished(TestSupport::kWaitBoundMs);
}

} // namespace TestSupport
