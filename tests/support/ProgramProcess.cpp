/*
 * Holds both ends of a conversation between a test and a program it runs as a child process. On
 * the test's side, ProgramProcess writes numbered orders to the child's input and polls its
 * gathered output for the lines that answer them. In the child, Orders reads those lines from the
 * event loop, carries them out one at a time and replies through tell(). The number ties a reply
 * to its order. For a timed end, the child tells its waits and closes, then the test calls
 * waitForEnd(), and only then do the close times hold values.
 */
#include "ProgramProcess.h"

#include "PlatformDoubles.h"
#include "SoundServer.h"
#include "TestSupport.h"

#include "ui/WinInfos.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <deque>

#include <unistd.h>

namespace testsupport {

ProgramProcess::ProgramProcess(const QStringList& arguments, const QString& soundServer, LeakCheck leakCheck,
                               const QString& program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kTestSoundServer), soundServer);
    // Appended to the options already set, so that those still reach the child.
    if (leakCheck == LeakCheck::Skipped)
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    m_process.setProcessEnvironment(environment);
    // Errors go straight to the test's own error output, so told() holds only standard output.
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
    // Output is gathered and never consumed, so each search also sees lines told before it began.
    m_told += m_process.readAllStandardOutput();
    return m_told;
}

int ProgramProcess::order(const QByteArray& verb, const QByteArray& argument)
{
    // Counted even when the process is not running: nothing is written then, and done() for that
    // number returns false. A first order "busy" goes out as "busy 1", a second with an argument
    // as "deal 2 3". A line break in the argument would split the order.
    ++m_orders;
    if (m_process.state() == QProcess::Running)
        m_process.write(verb + ' ' + QByteArray::number(m_orders) + (argument.isEmpty() ? QByteArray() : ' ' + argument)
                        + '\n');
    return m_orders;
}

bool ProgramProcess::done(int number, int timeoutMs)
{
    // The line break before and the space or line break after keep order 1 from matching "done
    // 12". A line break is put before the whole output too, so that its first line can match.
    const QByteArray done = "\ndone " + QByteArray::number(number);
    const QByteArray failed = "\nfailed " + QByteArray::number(number) + ' ';
    // Told on a line of its own, with an answer or not.
    const auto carried = [&] {
        const QByteArray lines = '\n' + told();
        return lines.contains(done + '\n') || lines.contains(done + ' ');
    };
    waitUntil([&] { return carried() || ('\n' + told()).contains(failed) || m_process.state() == QProcess::NotRunning; },
              timeoutMs);
    // Looked at once more, since the wait also ends on a failure, on the process's end or at the
    // timeout.
    return carried();
}

qint64 ProgramProcess::answer(int number, int timeoutMs)
{
    // An order done without an answer has no space after its number, so the prefix is not found
    // and the result is -1.
    return done(number, timeoutMs) ? toldNumber('\n' + told(), "\ndone " + QByteArray::number(number) + ' ') : -1;
}

bool ProgramProcess::waitFor(const QByteArray& line, int timeoutMs)
{
    // Matches any part of the output, including what was told before this call.
    waitUntil([&] { return told().contains(line) || m_process.state() == QProcess::NotRunning; }, timeoutMs);
    return told().contains(line);
}

bool ProgramProcess::waitForEnd(int timeoutMs)
{
    // Kept now, because QProcess gives 0 once the process has ended.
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
    // Nanoseconds to whole milliseconds: 170000000 gives 170. Without a first reading there is
    // nothing to subtract from, hence -1.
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
    // Output to a pipe is buffered in blocks; unflushed, the line could reach the test long after
    // the step it tells of.
    std::fflush(stdout);
}

namespace {

// The orders read from the input, carried in turn (takeOrders()).
class Orders final : public QObject
{
public:
    // Needs the application object, which owns it. The input is watched from here on, so orders
    // may be carried before "ready" is told.
    Orders(std::function<bool()> ready, std::function<bool(const Order&)> carry)
        : QObject(qApp)
        , m_carry(std::move(carry))
        , m_input(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        m_again.setSingleShot(true);
        m_again.setInterval(10);
        connect(&m_again, &QTimer::timeout, this, [this] { carryOut(); });
        connect(&m_input, &QSocketNotifier::activated, this, [this] { read(); });
        m_ready.setInterval(10);
        connect(&m_ready, &QTimer::timeout, this, [this, ready = std::move(ready)] {
            if (!ready())
                return;
            m_ready.stop();
            tell("ready");
        });
        m_ready.start();
    }

private:
    void read()
    {
        char bytes[4096];
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        // At its end the input stays readable and the notifier would fire without pause, so it is
        // switched off. An interrupted or empty read leaves it on.
        if (count <= 0) {
            // The input's end: no order comes any more.
            if (count == 0 || (errno != EINTR && errno != EAGAIN))
                m_input.setEnabled(false);
            return;
        }
        m_pending.append(bytes, count);
        // One read may hold several orders or part of one. From "deal 2 3\nbu" comes verb "deal",
        // number "2" and argument "3", while "bu" waits for its line's end. The argument is all
        // that follows the second space, further spaces included.
        for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0;) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            const qsizetype verbEnd = line.indexOf(' ');
            const qsizetype numberEnd = line.indexOf(' ', verbEnd + 1);
            Order order;
            order.verb = line.left(verbEnd);
            order.number = line.mid(verbEnd + 1, numberEnd < 0 ? -1 : numberEnd - verbEnd - 1);
            if (numberEnd >= 0)
                order.argument = line.mid(numberEnd + 1);
            m_orders.push_back(order);
        }
        carryOut();
    }

    void carryOut()
    {
        // An order that handles events meanwhile hands no other.
        if (m_carrying)
            return;
        // Orders that arrive while carry handles events are only queued; the loop below reaches
        // them afterwards.
        m_carrying = true;
        while (!m_orders.empty()) {
            const Order order = m_orders.front();
            if (order.verb == "busy") {
                m_busy.emplace();
                order.done();
            } else if (order.verb == "rest") {
                m_busy.reset();
                order.done();
            } else if (order.verb == "beeps") {
                order.done(QByteArray::number(m_beeper.count.load()));
            } else if (!m_carry(order)) {
                // The order stays at the front and keeps its turn. New input also calls
                // carryOut(), so carry can be handed the same order again before the timer fires
                // and must bear repeats.
                m_again.start();
                break;
            }
            m_orders.pop_front();
        }
        m_carrying = false;
    }

    std::function<bool(const Order&)> m_carry;
    QSocketNotifier m_input;
    QTimer m_again;
    QTimer m_ready;
    // Installs itself as the program's beeper when Orders is made; the count for "beeps" runs from
    // then.
    CountingBeeper m_beeper;
    QByteArray m_pending; // what came after the last whole line
    std::deque<Order> m_orders;
    std::optional<BusyMainThread> m_busy;
    bool m_carrying = false;
};

} // namespace

// Returns true so that a carry function can end with return order.done().
bool Order::done(const QByteArray& answer) const
{
    tell("done " + number + (answer.isEmpty() ? QByteArray() : ' ' + answer));
    return true;
}

bool Order::failed(const QByteArray& why) const
{
    // The order counts as over and is not tried again; for another try, carry returns false
    // instead.
    tell("failed " + number + ' ' + why);
    return true;
}

void takeOrders(std::function<bool()> ready, std::function<bool(const Order&)> carry)
{
    new Orders(std::move(ready), std::move(carry));
}

bool closeFirstStartAbout()
{
    auto* about = qobject_cast<common::WinInfos*>(QApplication::activeModalWidget());
    if (about == nullptr)
        return false;
    // A window that is modal but not yet shown is left for a later call. The result is true either
    // way, so a caller can repeat until it is false.
    if (about->isVisible())
        about->BoutonOk()->click();
    return true;
}

void closeTellingWaits(QWidget& window, const MainThreadWaits& waits)
{
    // Told before the close, while the program is sure to be running.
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
    // A missing "stalled" line gives -1 and counts as past the bound, as does a close that
    // waitForEnd() has not measured. A stall of exactly 2000 ms still passes.
    if (before < 0 || before > kPlayWaitBoundMs)
        return QStringLiteral("its main thread stalled %1 ms before the close").arg(before);
    if (program.closeStallMs() < 0 || program.closeStallMs() > kCloseWaitBoundMs)
        return QStringLiteral("its main thread stalled %1 ms after the close").arg(program.closeStallMs());
    return QString();
}

qint64 toldNumber(const QByteArray& told, const QByteArray& prefix)
{
    // Only the first match counts. In "waited 12 ms" with prefix "waited ", the digits run from 7
    // up to 9 and give 12. No digits, a minus sign or a number too large for qint64 gives -1.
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
