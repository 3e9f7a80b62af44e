#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>

namespace platform {
class WorkerThread;
}

namespace brindlex {

class RequestHost;

// The request slot through which the game's workers (loading, dealing, flip)
// get user-interface work done, and its server on the main thread.
//
// A worker posts with post(): the slot is written and the worker suspends
// itself, or for the end requests 8, 14 and 15 ends its run. Its suspension
// (or its end) wakes the server on the main thread at once, through a queued
// call. The server, TimerThr_Action, waits while a message box of
// Fncts::MyDialogBox is open, a flip request is being taken or a worker is
// running: it then starts the timer TimerThr and looks again when it fires
// (at once for a few firings while the poster is still suspending, else every
// 50 ms). Then it performs the request through the RequestHost, stops the
// timer and calls ResumThread, except after the end requests.
//
// The slot needs no lock: a worker writes it only before it suspends or ends
// and reads it only once resumed, and the server reads it only while no
// worker runs. The main window owns one instance and gives it its three
// workers.
class ThreadRequests : public QObject
{
    Q_OBJECT
public:
    explicit ThreadRequests(RequestHost& host, QObject* parent = nullptr);
    ~ThreadRequests() override;

    // The three workers whose states the server reads (null counts as not
    // running) and whose suspensions and ends wake it. Main thread, before
    // any of them starts.
    void setWorkers(platform::WorkerThread* flip, platform::WorkerThread* loading, platform::WorkerThread* dealing);

    // The slot: the code, three numbers, three texts. ThrPn1 holds the answer
    // of a dialog request (1 action, 2 cancel, 3 alternate, 0 none) once the
    // poster is resumed.
    qint16 ThrNo = 0;
    qint16 ThrPn1 = -1;
    qint16 ThrPn2 = -1;
    qint16 ThrPn3 = -1;
    QString ThrPt1;
    QString ThrPt2;
    QString ThrPt3;

    // Stores all seven fields; nothing else. Arguments left out are -1 or empty.
    void SetThrParam(qint16 code, qint16 pn1 = -1, qint16 pn2 = -1, qint16 pn3 = -1, const QString& pt1 = {},
                     const QString& pt2 = {}, const QString& pt3 = {});

    // On the worker `self` (one of the three): SetThrParam and, except for the
    // end requests, suspension until the request was served. Returns false
    // when a stop request woke the worker instead.
    bool post(platform::WorkerThread& self, qint16 code, qint16 pn1 = -1, qint16 pn2 = -1, qint16 pn3 = -1,
              const QString& pt1 = {}, const QString& pt2 = {}, const QString& pt3 = {});

    static bool isEndCode(qint16 code) { return code == 8 || code == 14 || code == 15; }

    // The server's timer: running only while the server waits for the way to
    // clear (1 ms while a poster is still suspending, else 50 ms).
    QTimer& TimerThr() { return m_timer; }

    // The server: on the wake of a posted request and on every firing of the
    // timer.
    void TimerThr_Action();

    // Resumes the waiting worker: the flip thread when suspended or sleeping,
    // else the loading thread when suspended, else the dealing thread when
    // suspended; else an internal-error box.
    void ResumThread();

private:
    void watch(platform::WorkerThread* worker);
    void wake(platform::WorkerThread* poster);
    int stateOf(const platform::WorkerThread* thread) const;
    bool mustWait() const;
    void perform();
    void dialogRequest(QWidget* parent);
    void beepRule() const;
    QString unknownCodeText() const;

    RequestHost& m_host;
    QTimer m_timer;
    platform::WorkerThread* m_flip = nullptr;
    platform::WorkerThread* m_loading = nullptr;
    platform::WorkerThread* m_dealing = nullptr;
    bool m_serving = false; // a request is being performed (a modal box may run events)
    // A request was posted and not yet performed: a wake serves it. Other
    // suspensions and ends of the workers wake nothing.
    std::atomic<bool> m_posted{false};
    // Immediate re-checks left while a poster is still suspending.
    static constexpr int kShortRetries = 16;
    int m_shortRetries = 0;
};

} // namespace brindlex
