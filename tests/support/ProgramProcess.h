#pragma once

// One of the programs run as its own process, as a user starts it: the test
// program started again with arguments that make it run the program's own
// start (App::run), steered from within by a startup function of the test's
// that tells each step on a line of its output, and that may take the
// test's orders, a line each on its input (takeOrders()). It plays to the
// sound server whose address the test gives (to none without one), with the
// leak check of the sanitizers left out unless the test asks for it (it
// would count as the program's wait at its end; the programs' own tests
// check their code for leaks), and it ends with the test, even one killed.

#include "MainThreadWaits.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace testsupport {

// The main thread's wait on something other than its events, from the close
// of a program's window to the process's end: the game waits 170 to 470 ms,
// quiet or busy (its workers' ends, its players' and the sound server
// connection's), the editor 15 to 200 ms; one that waits on a sound file or
// a sound server that never answers waits 15 to 30 s. Where the sound server
// hangs, the bound is on the stall (MainThreadWaits.h), the wait for the
// server: up to 0.5 s, the media framework's thread held by it; a busy disk
// or machine stretched the whole wait past 2 s.
inline constexpr qint64 kCloseWaitBoundMs = 2000;
// The longest such wait from a program's start to its close, what holds a
// click or the window's first frame: 1 to 10 ms on a quiet machine, up to
// 170 ms on a busy one (its workers' locks); one that waits for a sound
// server that never answers, 18 to 30 s. Where the server hangs, the bound
// is on the stall.
inline constexpr qint64 kPlayWaitBoundMs = 2000;
// A bound on the time from the close to the end that no load reaches: loaded
// runs end in up to 12 s, most of it the process's own work.
inline constexpr int kCloseBoundMs = 60000;
// A bound on a program's step that a test orders (a deal, a window shown),
// far above what a busy machine takes.
inline constexpr int kOrderBoundMs = 60000;

// Whether the sanitizers look for leaks as the program ends: a leak then
// ends it with a failure's code.
enum class LeakCheck { Skipped, AtTheEnd };

class ProgramProcess
{
public:
    // Starts the test program with arguments (or program, another name of
    // it); started() tells whether it did.
    explicit ProgramProcess(const QStringList& arguments, const QString& soundServer = QString(),
                            LeakCheck leakCheck = LeakCheck::Skipped, const QString& program = QString());
    // Kills it when it still runs.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool started() const { return m_started; }
    // Waits until it told line, or ended; whether it told it.
    bool waitFor(const QByteArray& line, int timeoutMs);
    // What it told so far.
    QByteArray told();

    // Hands it an order (takeOrders()): a verb, and what the verb takes;
    // never waits. The order's number.
    int order(const QByteArray& verb, const QByteArray& argument = QByteArray());
    // Waits until it has carried out the order of that number, at most
    // timeoutMs; whether it did (else it may have told why not).
    bool done(int number, int timeoutMs = kOrderBoundMs);
    // Waits until it has carried out the order of that number: the number
    // it answered, -1 without one.
    qint64 answer(int number, int timeoutMs = kOrderBoundMs);

    // From now, its close: waits until it ends, at most timeoutMs, watching
    // its main thread; whether it ended.
    bool waitForEnd(int timeoutMs);
    // From the close to its end: the time, and how long its main thread
    // waited on something other than its events (neither running nor ready
    // to run: a busy machine does not stretch it), and of that wait, its
    // stall (MainThreadWaits.h: a busy disk does not stretch it either).
    qint64 sinceCloseMs() const { return m_sinceCloseMs; }
    qint64 closeWaitMs() const { return m_closeWaitMs; }
    qint64 closeStallMs() const { return m_closeStallMs; }

    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_told;
    bool m_started = false;
    int m_orders = 0;
    qint64 m_sinceCloseMs = -1;
    qint64 m_closeWaitMs = -1;
    qint64 m_closeStallMs = -1;
};

// In the test program's main(), when the test started it as the program:
// the program's own start (run, its App::run), as the program's main() makes
// it; its exit code.
int runProgram(char* programPath, int (*run)(int, char**));
// In the program's process: a line of its output, for the test.
void tell(const QByteArray& line);
// In the program's process: one of the test's orders, a line "VERB N" and
// what the verb takes, if anything.
struct Order
{
    QByteArray verb;
    QByteArray number;
    QByteArray argument;

    // Tells the test that it was carried out (with a number where it
    // answers one: "done N 12"), or why not ("failed N why"); true, the
    // order being over.
    bool done(const QByteArray& answer = QByteArray()) const;
    bool failed(const QByteArray& why) const;
};
// In the program's process, from its start: tells "ready" once ready()
// holds (looked at every 10 ms); the test's orders (ProgramProcess::order())
// are handed to carry in turn on its main thread as they come. carry tells
// whether the order is over; one that is not (the program was not ready for
// it, or its step goes on) is handed again 10 ms later, those after it
// waiting their turn. Three orders are carried here: from "busy" until
// "rest", the main thread is kept busy as a loaded machine keeps it
// (BusyMainThread); "beeps" answers how many times the program beeped
// since its start (counted, not sounded).
void takeOrders(std::function<bool()> ready, std::function<bool(const Order&)> carry);
// In the program's process: whether the about window of a first start is
// the modal window now; it is closed as a user does once it shows.
bool closeFirstStartAbout();
// In the program's process: tells its main thread's longest wait and stall
// so far ("waited N ms", "stalled N ms") and "closing", and closes window as
// a user does.
void closeTellingWaits(QWidget& window, const MainThreadWaits& waits);

// In the test, where the sound server never answers or hangs: why the
// stalls of the program's main thread pass their bounds, the longest before
// its close (as closeTellingWaits() told it) or the one after it
// (waitForEnd()), empty when neither does. Tells both on the test's output.
QString stallsPastBounds(ProgramProcess& program);

// The number that told holds after prefix ("waited " 12 " ms"), -1 when it
// holds none.
qint64 toldNumber(const QByteArray& told, const QByteArray& prefix);

} // namespace testsupport
