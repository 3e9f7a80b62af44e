/*
 * Shows the running time of the game and switches the ticking sound, with the game's state kept in
 * the host. At each tick the timer's handler computes the elapsed time, stores it in the host and
 * rewrites the label only when the whole second has changed. Moves take two paths into
 * RePosFenetr: a caller asks for a placement, or the window's own move event does. m_placing
 * separates the second path from moves that RePosFenetr makes itself, and m_offsets carries the
 * position relative to the main window between calls.
 */
#include "windows/WinChrono.h"

#include "app/Ressources.h"
#include "board/OverlayLabel.h"
#include "windows/WindowKit.h"

#include "Fncts/Placement.h"
#include "Localisation.h"
#include "TimeText.h"
#include "platform/KeyService.h"
#include "platform/ScreenService.h"
#include "platform/Ticks.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace brindlex {

namespace {

constexpr int kWidth = 174;
constexpr int kHeight = 28;
// The tick's period: the label changes at most this long after a new second.
constexpr int kTimerChronoMs = 200;

// A label of black text in the given font.
QLabel* makeBlackLabel(QWidget* parent, const QString& text, QRect geometry, Qt::Alignment alignment, QFont font)
{
    QLabel* label = makeLabel(parent, text, geometry, alignment | Qt::AlignVCenter);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

} // namespace

WinChrono::WinChrono(SideHost& host, QWidget* parent)
    : QWidget(parent, kSideWindowFlags)
    , m_host(host)
{
    Layout();
    CreateControls();
    Event_Open();
}

WinChrono::~WinChrono() = default;

void WinChrono::Layout()
{
    setWindowTitle(Localisation::Chrono_Title());
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xC2, 0xC2, 0xC2));
    setPalette(palette);
}

void WinChrono::CreateControls()
{
    m_timerChrono = new QTimer(this);
    m_timerChrono->setObjectName(QStringLiteral("TimerChrono"));
    m_timerChrono->setInterval(kTimerChronoMs);
    m_timerChrono->setSingleShot(false);
    // Only connected here, not started: the label stays at zero until the timer is started from
    // outside this class.
    connect(m_timerChrono, &QTimer::timeout, this, &WinChrono::TimerChrono_Action);

    m_staticText1 = makeBlackLabel(this, Localisation::Chrono_StaticText1_Text(), {8, 8, 73, 12}, Qt::AlignHCenter,
                                   sized(font(), 10, false));
    m_staticText1->setObjectName(QStringLiteral("StaticText1"));

    m_checkBoxTicTac = new QCheckBox(this);
    m_checkBoxTicTac->setObjectName(QStringLiteral("CheckBoxTicTac"));
    m_checkBoxTicTac->setGeometry(145, 4, 20, 20);
    m_checkBoxTicTac->setFont(sized(m_checkBoxTicTac->font(), 10, false));
    // Keys go to the window, which hands them to the board.
    m_checkBoxTicTac->setFocusPolicy(Qt::NoFocus);
    // Set before the connection below, so that this first value does not reach the handler and
    // write to the host.
    m_checkBoxTicTac->setChecked(true);
    connect(m_checkBoxTicTac, &QCheckBox::toggled, this, &WinChrono::CheckBoxTicTac_Action);

    m_staticTextChrono = makeBlackLabel(this, QStringLiteral("00:00:00"), {85, 7, 55, 14}, Qt::AlignLeft,
                                        sized(font(), 11, true));
    m_staticTextChrono->setObjectName(QStringLiteral("StaticTextChrono"));

    brindlex::LabBlockUI::install(this);
}

void WinChrono::Event_Open()
{
    Fncts::DecPosCtrl(this);
    // The box is already checked and connected: a host with the ticking on causes no signal, while
    // one with it off runs CheckBoxTicTac_Action, which writes the same false back and stops the
    // sound.
    m_checkBoxTicTac->setChecked(m_host.TicTacOn());
    // Matches the "00:00:00" written by CreateControls, so the label is first rewritten at second
    // 1.
    TpsMem = 0;
    brindlex::LabBlockUI::LabBlockUI_Open(LabBlockUI(0));
}

brindlex::LabBlockUI* WinChrono::LabBlockUI(int index) const
{
    return brindlex::LabBlockUI::member(this, index);
}

void WinChrono::TimerChrono_Action()
{
    const double tps = tempsPartie(m_host.PlayClock(), platform::ticksNow());
    // Stored before the early return below, so the host gets the exact time at each tick, even
    // when the label does not change.
    m_host.setTpsChrono(tps);
    // With ticks at 61.8, 62.0 and 62.2 seconds, the first gives 61 and leaves a label already at
    // 61, the second gives 62 and rewrites it, and the third returns early.
    const double seconds = std::floor(tps);
    if (static_cast<double>(TpsMem) == seconds)
        return;
    m_staticTextChrono->setText(common::chronoText(tps));
    TpsMem = static_cast<qint64>(seconds);
}

void WinChrono::CheckBoxTicTac_Action()
{
    // May be null, hence the test before each use; the host's setting is changed either way.
    const platform::SoundRef ticTac = TicTac();
    if (m_checkBoxTicTac->isChecked()) {
        m_host.setTicTacOn(true);
        // Otherwise the play starts the loop when a game starts or resumes.
        if (m_host.Start() && !m_host.Paused() && ticTac)
            ticTac->playLooping();
    } else {
        m_host.setTicTacOn(false);
        if (ticTac)
            ticTac->stop();
    }
}

void WinChrono::RePosFenetr(bool follow, bool reset)
{
    const QWidget* main = m_host.mainWindow();
    if (main == nullptr)
        return;
    // The frames a window manager adds; none before the windows are shown.
    const auto cadre = [](const QWidget& w) {
        const QRect dedans = w.geometry();
        const QRect dehors = w.frameGeometry();
        // A window whose content starts at x 108 in a frame starting at x 100 has a left margin of
        // 8. The right and bottom differences are taken the other way round, so that they come out
        // positive too.
        return QMargins(dedans.left() - dehors.left(), dedans.top() - dehors.top(),
                        dehors.right() - dedans.right(), dehors.bottom() - dedans.bottom());
    };
    const ChronoPlace place = placeChrono(main->geometry(), geometry(), platform::screen().size(), m_offsets,
                                          follow, reset, cadre(*main), cadre(*this));
    // Compared first, so that a window already in place is not given a needless move.
    if (place.move && place.place != geometry().topLeft()) {
        // Moving raises a moved event of its own, which must not place again.
        m_placing = true;
        setGeometry(QRect(place.place, size()));
        m_placing = false;
    }
}

void WinChrono::Event_Moved()
{
    // During start-up the preferences place the window themselves.
    if (!m_host.InitProg() || m_placing)
        return;
    // follow is false because this window moved, not the main one. Holding Alt during the move
    // asks for the default place instead of the new one.
    RePosFenetr(false, platform::keys().modifiers().testFlag(Qt::AltModifier));
}

bool WinChrono::event(QEvent* event)
{
    // A key event that sideKeyEvent reports as handled stops here; the others get the usual widget
    // treatment.
    if (sideKeyEvent(event, [this](const QString& text) { m_host.ToucheAppuyee(text); }))
        return true;
    return QWidget::event(event);
}

void WinChrono::closeEvent(QCloseEvent* event)
{
    // The chronometer is never hidden by the user.
    event->setAccepted(!sideCancelClose(this, m_host.DrapOkQuit(), event->spontaneous(), false,
                                        [this] { m_host.startTimerQuit(); }, {}));
}

void WinChrono::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    Event_Moved();
}

WinChrono* winChrono()
{
    // The main window owns the chronometer and deletes it; the QPointer then reads as null instead
    // of dangling.
    static QPointer<WinChrono> window;
    return madeOnFirstUse(window, &sideHost);
}

} // namespace brindlex
