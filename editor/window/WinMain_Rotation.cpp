#include "window/WinMain.h"

#include "app/App.h"
#include "app/PictureTools.h"

#include "Fncts/Flags.h"
#include "platform/DialogService.h"
#include "platform/Timings.h"
#include "platform/WorkerThread.h"

#include <QProgressBar>
#include <QSlider>
#include <QTimer>

#include <utility>

// Card 1's picture mirrored on the main thread, and turned on the worker
// thread: the start, the worker's body, the hand-back of its result and the
// end of the turn on the main thread.

namespace bdxcreator {

namespace {

// The progress bar follows the worker's counter at this period; the end of
// a turn is taken up after the short one.
constexpr int kPeriodeProgressionMs = 100;
constexpr int kPeriodeFinMs = 10;

QString erreurRotation(const char* where, int kind)
{
    return QStringLiteral("Error ! Please contact the authors, %1\nCetRotat should be 1, 2 or 3 and is %2 !")
        .arg(QLatin1String(where))
        .arg(kind);
}

} // namespace

void WinMain::PushButtSymAxeV_Action()
{
    miroirImg(false);
}

void WinMain::PushButtSymAxeH_Action()
{
    miroirImg(true);
}

void WinMain::miroirImg(bool topBottom)
{
    if (!app()->initProg || ImgOrg1.isNull())
        return;
    if (!DrapSauverCart1) {
        DrapSauverCart1 = true;
        appEnableMenuBoutons();
    }
    ImgOrg1 = Fncts::FlipImg(ImgOrg1, topBottom);
    FaireImgEch(false, false);
}

void WinMain::PushButtRotD_Action()
{
    if (app()->initProg && !ImgOrg1.isNull())
        PivotImgA(1);
}

void WinMain::PushButtRotC_Action()
{
    if (app()->initProg && !ImgOrg1.isNull())
        PivotImgA(2);
}

void WinMain::PushButtRotG_Action()
{
    if (app()->initProg && !ImgOrg1.isNull())
        PivotImgA(3);
}

void WinMain::PivotImgA(qint8 CetRotat)
{
    App* a = app();
    // The menus and the card tools stay off until the end of the turn.
    Fncts::DrapMenu = false;
    appEnableMenuBoutons();
    // A cancel key pressed before the turn does not count.
    Fncts::ArretUrg = false;
    if (CetRotat == 1 || CetRotat == 3)
        m_ProgBarCalcul->setMaximum(ImgOrg1.width());
    else if (CetRotat == 2)
        m_ProgBarCalcul->setMaximum(ImgOrg1.height());
    else
        platform::dialogs().plainMessage(erreurRotation("PivotImgA", CetRotat), this);
    a->ThrPt1 = QStringLiteral("PivotImg-Encours");
    a->ThrPn1 = CetRotat;
    Fncts::FnctsPivImgNbre = 0;
    m_ProgBarCalcul->setMinimum(0);
    m_ProgBarCalcul->setValue(0);
    m_ProgBarCalcul->setVisible(true);

    // The worker reads these only; they are set before it starts.
    m_pivotSource = ImgOrg1;
    m_pivotKind = CetRotat;
    m_pivotResult = QImage();
    m_TimerAct->stop();
    m_TimerAct->setInterval(kPeriodeProgressionMs);
    m_TimerAct->setSingleShot(false);
    m_TimerAct->start();
    m_ThreadPivotImg->Start();
}

void WinMain::ThreadPivotImg_Run()
{
    // The worker only turns its copy of the picture: the main thread takes
    // the result, the timer and the window back when the result arrives.
    QImage result;
    try {
        result = m_pivotRoutine ? m_pivotRoutine(m_pivotSource, m_pivotKind, true)
                                : Fncts::PivotImg(m_pivotSource, m_pivotKind, true);
    } catch (...) {
        // No picture: the turn ends as a cancelled one.
        result = QImage();
    }
    QMetaObject::invokeMethod(this, [this, result] { finPivotImgRecue(result); }, Qt::QueuedConnection);
}

void WinMain::finPivotImgRecue(const QImage& result)
{
    // The repeating timer stops first, so that no progress follows the end.
    m_TimerAct->stop();
    // The worker's body has nothing left to do but return.
    m_ThreadPivotImg->wait(platform::timings::kThreadJoinTimeoutMs);
    m_pivotResult = result;
    m_pivotSource = QImage();
    app()->ThrPt1 = QStringLiteral("PivotImg-Fin");
    m_TimerAct->setInterval(kPeriodeFinMs);
    m_TimerAct->setSingleShot(true);
    m_TimerAct->start();
}

void WinMain::PivotImgB()
{
    App* a = app();
    const qint16 kind = a->ThrPn1;
    // The end goes by the result: a cancel key pressed after the picture was
    // made keeps the turn, so that the source, the sliders and the shown
    // picture agree.
    QImage result = std::exchange(m_pivotResult, QImage());
    if (!result.isNull()) {
        ImgOrg1 = std::move(result);
        DrapSauverCart1 = true;
        if (kind == 1 || kind == 3) {
            a->initProg = false;
            const int largeur = m_SliderWc1->value();
            m_SliderWc1->setValue(m_SliderHc1->value());
            m_SliderHc1->setValue(largeur);
            a->initProg = true;
        } else if (kind != 2) {
            platform::dialogs().plainMessage(erreurRotation("PivotImgB", kind), this);
        }
        FaireImgEch(false, false);
    }
    a->ThrPt1 = QString();
    a->ThrPn1 = -1;
    m_ProgBarCalcul->setVisible(false);
    Fncts::ArretUrg = false;
    Fncts::DrapMenu = true;
    appEnableMenuBoutons();
}

void WinMain::arreterPivotImg()
{
    if (!m_ThreadPivotImg->isRunning())
        return;
    Fncts::ArretUrg = true;
    m_ThreadPivotImg->finish(platform::timings::kThreadJoinTimeoutMs);
}

} // namespace bdxcreator
