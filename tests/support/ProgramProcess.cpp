#include "ProgramProcess.h"

#include "SoundServer.h"
#include "TestSupport.h"

#include "ui/WinInfos.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QWidget>

#include <cstdio>

namespace testsupport {

ProgramProcess::ProgramProcess(const QStringList& arguments, const QString& soundServer, LeakCheck leakCheck,
                               const QString& program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kTestSoundServer), soundServer);
    if (leakCheck == LeakCheck::Skipped)
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithTest(m_process);
    m_process.start(program.isEmpty() ? QCoreApplication::applicationFilePath() : program, arguments);
    m_started = m_process.waitForStarted(kWaitBoundMs);
}

ProgramProcess::~ProgramProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kWaitBoundMs);
    }
}

QByteArray ProgramProcess::told()
{
    m_told += m_process.readAllStandardOutput();
    return m_told;
}

bool ProgramProcess::waitFor(const QByteArray& line, int timeoutMs)
{
    waitUntil([&] { return told().contains(line) || m_process.state() == QProcess::NotRunning; }, timeoutMs);
    return told().contains(line);
}

bool ProgramProcess::waitForEnd(int timeoutMs)
{
    const qint64 pid = m_process.processId();
    const ProcessStalls stalls(pid);
    const std::optional<ThreadTimes> atClose = mainThreadTimes(pid);
    ThreadTimes last = atClose.value_or(ThreadTimes {});
    QElapsedTimer since;
    since.start();
    // Its main thread's times are read until it is gone: the last reading
    // comes a few milliseconds before its end at most.
    const bool ended = waitUntil(
        [&] {
            if (const std::optional<ThreadTimes> now = mainThreadTimes(pid))
                last = *now;
            return m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    m_sinceCloseMs = since.elapsed();
    m_closeWaitMs = atClose ? last.waitedSinceNs(*atClose) / 1000000 : -1;
    m_closeStallMs = atClose ? stalls.stalledMs() : -1;
    told();
    return ended;
}

int runProgram(char* programPath, int (*run)(int, char**))
{
    // The test's own arguments stay the test's.
    char* arguments[] = {programPath, nullptr};
    return run(1, arguments);
}

void tell(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

bool closeFirstStartAbout()
{
    auto* about = qobject_cast<common::WinInfos*>(QApplication::activeModalWidget());
    if (about == nullptr)
        return false;
    if (about->isVisible())
        about->BoutonOk()->click();
    return true;
}

void closeTellingWaits(QWidget& window, const MainThreadWaits& waits)
{
    tell("waited " + QByteArray::number(waits.longestWaitMs()) + " ms");
    tell("stalled " + QByteArray::number(waits.longestStallMs()) + " ms");
    tell("closing");
    window.close();
}

QString stallsPastBounds(ProgramProcess& program)
{
    const QByteArray told = program.told();
    const qint64 before = toldNumber(told, "stalled ");
    qInfo("its main thread stalled %lld ms at most before the close (waited %lld), %lld ms after it (waited %lld); "
          "it ended %lld ms after its close",
          before, toldNumber(told, "waited "), program.closeStallMs(), program.closeWaitMs(), program.sinceCloseMs());
    if (before < 0 || before > kPlayWaitBoundMs)
        return QStringLiteral("its main thread stalled %1 ms before the close").arg(before);
    if (program.closeStallMs() < 0 || program.closeStallMs() > kCloseWaitBoundMs)
        return QStringLiteral("its main thread stalled %1 ms after the close").arg(program.closeStallMs());
    return QString();
}

qint64 toldNumber(const QByteArray& told, const QByteArray& prefix)
{
    const qsizetype at = told.indexOf(prefix);
    if (at < 0)
        return -1;
    const qsizetype from = at + prefix.size();
    qsizetype end = from;
    while (end < told.size() && told.at(end) >= '0' && told.at(end) <= '9')
        ++end;
    bool ok = false;
    const qint64 number = told.mid(from, end - from).toLongLong(&ok);
    return ok ? number : -1;
}

} // namespace testsupport
