#pragma once

// What the side windows beside the board (the card list, the chronometer and
// the best scores) share: their window kind, their close rule, their key
// forwarding, the host through which they reach the game's state, and the
// rules they apply as pure functions: the chronometer's placement, the game's
// time from the play clock and the card list's column widths.

#include <QFileInfo>
#include <QImage>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <Qt>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QEvent;
class QWidget;

namespace brindlex {

// Floating tool windows without a close box, minimise or maximise button.
inline constexpr Qt::WindowFlags kSideWindowFlags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Play clock.

// One consistent reading of the play clock, which the flip worker changes
// while the chronometer reads it. Ticks are sixtieths of a second.
struct PlayClockReading
{
    qint64 TicksPartie = 0;   // start of the game, moved on by every ended stop
    qint64 TicksAttPause = 0; // beginning of the stop in force
    int NoAttPause = 0;       // stops in force; 0 while the clock runs
};

// The game's time in seconds at tick `now`, without the clock stops: while a
// stop is in force, the time as it stood when the stop began.
double tempsPartie(const PlayClockReading& clock, qint64 now);

// The host: the game's state that the side windows read and change.

// The main window and the application object, as the card list and the
// chronometer see them. The program installs one host at start-up
// (setSideHost); tests install their own. Main thread only, except
// PlayClock(), which the host reads under its own guard.
class SideHost
{
public:
    virtual ~SideHost() = default;

    // The main window; the side windows belong to it and the chronometer
    // follows it. May be null in tests.
    virtual QWidget* mainWindow() const = 0;

    // Play.
    virtual bool InitDistrib() const = 0;
    virtual bool Paused() const = 0;
    virtual bool Start() const = 0;
    virtual void setMouseIn(bool mouseIn) = 0;
    virtual bool Triche() const = 0;
    virtual void setTriche(bool triche) = 0;
    virtual qint16 NbCartes() const = 0;
    // The thumbnail of card `index` of the deal (0 to 31); null when none.
    virtual QImage Vignette(int index) const = 0;
    // Asks for the card of a board cell to be turned (MouseIn set before).
    virtual void InverserCarte(qint16 colonne, qint16 rangee) = 0;
    // The board's keyboard entry.
    virtual void ToucheAppuyee(const QString& key) = 0;

    // The play clock as one consistent reading, and the game's time.
    virtual PlayClockReading PlayClock() const = 0;
    virtual void setTpsChrono(double seconds) = 0;
    virtual bool TicTacOn() const = 0;
    virtual void setTicTacOn(bool on) = 0;

    // Starts the main window's quit timer as a single shot.
    virtual void startTimerQuit() = 0;

    // The application object.
    virtual bool InitProg() const = 0;
    virtual bool DrapOkQuit() const = 0;
    virtual bool DrapBdxSupCt() const = 0;
    virtual QString PathJeuCourant() const = 0;
    virtual QFileInfo DossierJeux() const = 0;

    // The menu item that shows the card list; null when there is none.
    virtual QAction* FenetreControle() const = 0;
};

// The installed host, or null before start-up has installed one.
SideHost* sideHost();
void setSideHost(SideHost* host);

// Close rule and key forwarding.

enum class SideCloseAction {
    Close,     // the quit has been prepared: empty the pop-up menus, let it close
    StartQuit, // a quit not yet prepared: refuse, start the main window's quit timer
    Hide,      // the window manager's close: hide, and uncheck the menu item
    Ignore,    // the window manager's close of a window that is never hidden
};

// What a side window does with a close request. fromWindowManager: the close
// comes from the window system (the program itself closes a side window only
// when it quits). hidesOnClose: the window can be hidden by the user (card
// list, best scores); the chronometer cannot.
SideCloseAction sideCloseAction(bool drapOkQuit, bool fromWindowManager, bool hidesOnClose);

// The side windows' key handler: a key with a text goes, unchanged, to the
// board's keyboard entry; a key without one (a modifier alone) goes nowhere.
// The key is consumed in both cases: the answer is always true.
bool sideKeyDown(const QString& keyText, const std::function<void(const QString&)>& toucheAppuyee);

// A side window's raw event: a key press goes through sideKeyDown before any
// control sees it and is consumed (true); any other event is left to the
// window (false).
bool sideKeyEvent(QEvent* event, const std::function<void(const QString&)>& toucheAppuyee);

// Carries out the close rule for a side window: a prepared quit empties its
// pop-up menus and lets it close; an unprepared one starts the main window's
// quit timer; the window manager's close calls hide (which also unchecks the
// window's menu item) when the window hides on close. True: the close is
// refused.
bool sideCancelClose(QWidget* window, bool drapOkQuit, bool fromWindowManager, bool hidesOnClose,
                     const std::function<void()>& startTimerQuit, const std::function<void()>& hide);

// Chronometer placement.

// The chronometer's offset from the main window, as last remembered, and the
// main window's size then. One set for the program, all 0 at start.
struct ChronoOffsets
{
    int DecX = 0;
    int DecY = 0;
    int LargMem = 0;
    int HautMem = 0;
};

struct ChronoPlace
{
    QPoint place;          // the chronometer's new left and top
    bool move = false;     // the window is to go there
};

// The chronometer's place. main and own: the two windows' places now; screen:
// the main screen's size. follow: the main window has moved, the chronometer
// keeps its offset; otherwise reset sends it to its default place (right
// edges aligned, its top 28 pixels below the main window), else it stays
// where it is. The place is then kept on the screen (left at least 0, top at
// least 38, right and bottom edges inside), and the offsets are remembered
// when not following or when the screen limits changed the place.
// mainFrame and ownFrame: the window frames around the two windows' contents,
// which a window manager adds. The default place aligns the frames' right
// edges and puts the chronometer's top 28 pixels below the main window's
// frame, and never less than its own title bar's height below it.
ChronoPlace placeChrono(const QRect& main, const QRect& own, const QSize& screen, ChronoOffsets& offsets,
                        bool follow, bool reset, const QMargins& mainFrame = {}, const QMargins& ownFrame = {});

// Card list column widths.

// One entry of a list's width text: pixels ("60"), a percentage of the
// list's width ("60%") or the width left over ("*").
struct ColumnWidth
{
    enum class Kind { Pixels, Percent, Rest };
    Kind kind = Kind::Rest;
    int value = 0;

    friend bool operator==(const ColumnWidth&, const ColumnWidth&) = default;
};

// The entries of a width text, one per ","-separated field; a field that is
// none of the three forms (or negative) gives no entry, so that the column
// keeps its width.
std::vector<std::optional<ColumnWidth>> parseColumnWidths(const QString& text);

// The width text of the entries, which parseColumnWidths reads back as they are.
QString columnWidthsText(const std::vector<ColumnWidth>& widths);

// The widths in pixels over a list `total` pixels wide: pixels as given,
// percentages of total (rounded down), the rest shared out among the "*"
// entries (the first ones take the odd pixels); then each is held within its
// column's minimum and maximum (an entry beyond the limits' size has none).
std::vector<int> resolveColumnWidths(const std::vector<ColumnWidth>& widths, int total,
                                     const std::vector<int>& minimums, const std::vector<int>& maximums);

} // namespace brindlex
