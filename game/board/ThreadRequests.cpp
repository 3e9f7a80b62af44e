#include "board/ThreadRequests.h"

#include "board/RequestHost.h"

#include "Fncts/DialogBox.h"
#include "Fncts/Flags.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/Timings.h"
#include "platform/WorkerThread.h"

#include <QStringList>

namespace brindlex {

namespace {

QString trueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

ThreadRequests::ThreadRequests(RequestHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(platform::timings::kServerFirstMs);
    connect(&m_timer, &QTimer::timeout, this, &ThreadRequests::TimerThr_Action);
}

ThreadRequests::~ThreadRequests() = default;

void ThreadRequests::setWorkers(platform::WorkerThread* flip, platform::WorkerThread* loading,
                                platform::WorkerThread* dealing)
{
    for (platform::WorkerThread* old : {m_flip, m_loading, m_dealing})
        if (old)
            disconnect(old, nullptr, this, nullptr);
    m_flip = flip;
    m_loading = loading;
    m_dealing = dealing;
    for (platform::WorkerThread* worker : {m_flip, m_loading, m_dealing})
        watch(worker);
}

void ThreadRequests::watch(platform::WorkerThread* worker)
{
    if (!worker)
        return;
    // A poster suspends right after writing the slot, or ends its run right
    // after an end request: either is the moment to serve, on the main thread.
    connect(worker, &platform::WorkerThread::suspended, this, [this, worker] { wake(worker); },
            Qt::QueuedConnection);
    connect(worker, &QThread::finished, this, [this, worker] { wake(worker); }, Qt::QueuedConnection);
}

void ThreadRequests::wake(platform::WorkerThread* poster)
{
    // A suspension or an end that posted nothing has nothing to serve.
    if (!m_posted.load())
        return;
    // The poster announces its suspension as it enters it: once it is
    // through, its state reads suspended.
    poster->settle();
    // Through the server's wait rule, like a firing.
    TimerThr_Action();
}

void ThreadRequests::SetThrParam(qint16 code, qint16 pn1, qint16 pn2, qint16 pn3, const QString& pt1,
                                 const QString& pt2, const QString& pt3)
{
    ThrNo = code;
    ThrPn1 = pn1;
    ThrPn2 = pn2;
    ThrPn3 = pn3;
    ThrPt1 = pt1;
    ThrPt2 = pt2;
    ThrPt3 = pt3;
}

bool ThreadRequests::post(platform::WorkerThread& self, qint16 code, qint16 pn1, qint16 pn2, qint16 pn3,
                          const QString& pt1, const QString& pt2, const QString& pt3)
{
    SetThrParam(code, pn1, pn2, pn3, pt1, pt2, pt3);
    m_posted = true;
    // The suspension below, or for an end request the end of the run, wakes
    // the server on the main thread (see watch()); its timer runs only while
    // the server has to wait.
    if (isEndCode(code))
        return true;
    return self.Suspend();
}

int ThreadRequests::stateOf(const platform::WorkerThread* thread) const
{
    return thread ? thread->State() : platform::WorkerThread::NotRunning;
}

bool ThreadRequests::mustWait() const
{
    return m_serving || Fncts::DrapDiagBox || m_host.ClicEnCours() || stateOf(m_flip) == platform::WorkerThread::Running
        || stateOf(m_loading) == platform::WorkerThread::Running
        || stateOf(m_dealing) == platform::WorkerThread::Running;
}

void ThreadRequests::TimerThr_Action()
{
    if (mustWait()) {
        // A worker still running may be a poster about to suspend (a firing
        // can come before its wake): for a frame's worth of firings it is
        // looked at again at once, so that an animation step does not wait a
        // whole poll. Dialogs, clicks and longer work wait the poll.
        const bool posterSuspending = !m_serving && !Fncts::DrapDiagBox && !m_host.ClicEnCours();
        int interval = platform::timings::kServerPollMs;
        if (posterSuspending && m_shortRetries < kShortRetries) {
            ++m_shortRetries;
            interval = platform::timings::kServerFirstMs;
        }
        if (m_timer.interval() != interval)
            m_timer.setInterval(interval);
        m_timer.setSingleShot(true);
        m_timer.start();
        return;
    }
    m_shortRetries = 0;
    // Served now, whether woken or fired: no firing is left for this request.
    if (m_timer.interval() != platform::timings::kServerFirstMs)
        m_timer.setInterval(platform::timings::kServerFirstMs);
    m_timer.stop();
    m_posted = false;
    // The resumption follows the request performed: a worker started by an end
    // request may post (and overwrite the slot) before this returns; its
    // wake serves it once this has returned.
    const qint16 performed = ThrNo;
    m_serving = true;
    perform();
    m_serving = false;
    if (!isEndCode(performed))
        ResumThread();
}

void ThreadRequests::beepRule() const
{
    if (ThrPn1 == 1)
        platform::beeper().beep();
    else if (ThrPn1 == 2)
        Fncts::BeepNbT(3);
}

void ThreadRequests::dialogRequest(QWidget* parent)
{
    beepRule();
    ThrPn1 = Fncts::MyDialogBox(ThrPt1, QString(), ThrPt2, ThrPt3, QString(), ThrPn2, parent);
}

void ThreadRequests::perform()
{
    switch (ThrNo) {
    case 0:
        beepRule();
        platform::dialogs().plainMessage(ThrPt1, m_host.mainWindow());
        break;
    case 1:
        dialogRequest(nullptr);
        break;
    case 2:
        dialogRequest(m_host.mainWindow());
        break;
    case 3:
        m_host.invalidateBoard();
        break;
    case 4:
        m_host.invalidateBoard(QRect(ThrPn1, ThrPn2, 100, 142));
        break;
    case 5:
        if (!m_host.InitProg())
            m_host.showWindowsAtStart();
        m_host.AfficherLogo(ThrPt1 == QLatin1String("True"));
        m_host.invalidateBoard();
        break;
    case 6:
        m_host.deselectCardRow(ThrPn1);
        m_host.deselectCardRow(ThrPn2);
        break;
    case 7:
        m_host.removeCardRow(ThrPn1);
        m_host.removeCardRow(ThrPn2);
        break;
    case 8:
        if (ThrPt1 == QLatin1String("AffWRgPr"))
            m_host.AffWRgPr();
        m_host.setInvEnCours(false);
        m_host.FinAffInvCarte();
        if (!m_host.Start())
            m_host.FinPartie(Fncts::DrapMenu);
        break;
    case 9:
        m_host.setMainTitle(ThrPt1);
        break;
    case 10:
        m_host.setAboutGameMenuText(ThrPt1);
        break;
    case 11:
        m_host.showMainWindow();
        break;
    case 12:
        m_host.setCardListStatus(ThrPt1);
        break;
    case 13:
        m_host.addCardRow(ThrPt1);
        m_host.fillCardRow(ThrPn3, ThrPt2, m_host.Vignette(ThrPn3), QString::number(ThrPn1),
                           QString::number(ThrPn2));
        break;
    case 14:
        m_host.FinChgtPlateau(ThrPt1 == QLatin1String("True"), ThrPt2, ThrPt3);
        break;
    case 15:
        m_host.FinAffPlateau();
        break;
    default:
        platform::dialogs().plainMessage(unknownCodeText(), m_host.mainWindow());
        break;
    }
}

QString ThreadRequests::unknownCodeText() const
{
    const QStringList lines{
        QStringLiteral("Error ! Please contact the authors, TimerThr"),
        QStringLiteral("ThrNo ") + QString::number(ThrNo) + QStringLiteral(" , Which Case ?"),
        u'\'' + ThrPt1 + u'\'',
        QStringLiteral(" "),
        QStringLiteral("InvEnCours = ") + trueFalse(m_host.InvEnCours()),
        QStringLiteral("DrapDiagBox = ") + trueFalse(Fncts::DrapDiagBox),
        QStringLiteral("ClicEnCours = ") + trueFalse(m_host.ClicEnCours()),
        QStringLiteral("ThreadAffInvCarte.State = ") + QString::number(stateOf(m_flip)),
        QStringLiteral("ThreadChgPlateau.State = ") + QString::number(stateOf(m_loading)),
        QStringLiteral("ThreadAffPlateau.State = ") + QString::number(stateOf(m_dealing)),
    };
    return lines.join(u'\n');
}

void ThreadRequests::ResumThread()
{
    using platform::WorkerThread;
    const int flip = stateOf(m_flip);
    if (flip == WorkerThread::Suspended || flip == WorkerThread::Sleeping) {
        m_flip->Resume();
    } else if (stateOf(m_loading) == WorkerThread::Suspended) {
        m_loading->Resume();
    } else if (stateOf(m_dealing) == WorkerThread::Suspended) {
        m_dealing->Resume();
    } else {
        const QStringList lines{
            QStringLiteral("Error ! Please contact the authors, TimerThr"),
            QStringLiteral("ResumThread, Which Thread is running ?"),
            QStringLiteral("ThreadAffInvCarte.State = ") + QString::number(stateOf(m_flip)),
            QStringLiteral("ThreadChgPlateau.State = ") + QString::number(stateOf(m_loading)),
            QStringLiteral("ThreadAffPlateau.State = ") + QString::number(stateOf(m_dealing)),
        };
        platform::dialogs().plainMessage(lines.join(u'\n'), m_host.mainWindow());
    }
}

} // namespace brindlex
