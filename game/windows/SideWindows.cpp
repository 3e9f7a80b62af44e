/*
 * Supplies the side windows' shared rules for closing, keys, the play clock, the chronometer's
 * place and column widths. Most work is done on plain arguments; the state kept here is the host
 * pointer, while the chronometer's offsets belong to the caller and are updated by placeChrono. A
 * close request is first decided by sideCloseAction, then carried out by sideCancelClose. Column
 * widths go from text through parseColumnWidths to entries, and resolveColumnWidths turns complete
 * entries into pixels.
 */
#include "windows/SideWindows.h"

#include "Fncts/Small.h"

#include <QKeyEvent>
#include <QStringList>

#include <algorithm>

namespace brindlex {

namespace {

SideHost* g_host = nullptr;

// The chronometer keeps its top this far below the screen's top edge, clear
// of the desktop's menu bar.
constexpr int kMinTop = 38;
// Its default top: this far below the main window's bottom edge.
constexpr int kGapBelowMain = 28;
// No column is wider than the widest window.
constexpr qint64 kMaxColumnWidth = 32000;

} // namespace

double tempsPartie(const PlayClockReading& clock, qint64 now)
{
    // The difference of the two tick counts first, then the division as reals.
    const qint64 ticks = clock.NoAttPause == 0 ? now - clock.TicksPartie : clock.TicksAttPause - clock.TicksPartie;
    return static_cast<double>(ticks) / 60.0;
}

SideHost* sideHost()
{
    return g_host;
}

void setSideHost(SideHost* host)
{
    g_host = host;
}

SideCloseAction sideCloseAction(bool drapOkQuit, bool fromWindowManager, bool hidesOnClose)
{
    // The order matters: a prepared quit closes the window whoever asks, and hidesOnClose counts
    // only for a close from the window manager.
    if (drapOkQuit)
        return SideCloseAction::Close;
    if (!fromWindowManager)
        return SideCloseAction::StartQuit;
    return hidesOnClose ? SideCloseAction::Hide : SideCloseAction::Ignore;
}

bool sideKeyDown(const QString& keyText, const std::function<void(const QString&)>& toucheAppuyee)
{
    // An empty std::function would throw when called, hence the test.
    if (!keyText.isEmpty() && toucheAppuyee)
        toucheAppuyee(keyText);
    return true;
}

bool sideKeyEvent(QEvent* event, const std::function<void(const QString&)>& toucheAppuyee)
{
    // The type test must precede the cast below: a KeyPress event is a QKeyEvent, which other
    // events need not be.
    if (event->type() != QEvent::KeyPress)
        return false;
    sideKeyDown(static_cast<const QKeyEvent*>(event)->text(), toucheAppuyee);
    event->accept();
    return true;
}

bool sideCancelClose(QWidget* window, bool drapOkQuit, bool fromWindowManager, bool hidesOnClose,
                     const std::function<void()>& startTimerQuit, const std::function<void()>& hide)
{
    switch (sideCloseAction(drapOkQuit, fromWindowManager, hidesOnClose)) {
    case SideCloseAction::Close:
        Fncts::WAcrashWinClose(window);
        // False lets the close go on; the other cases return true and refuse it.
        return false;
    case SideCloseAction::StartQuit:
        if (startTimerQuit)
            startTimerQuit();
        return true;
    case SideCloseAction::Hide:
        if (hide)
            hide();
        return true;
    case SideCloseAction::Ignore:
        return true;
    }
    return true;
}

ChronoPlace placeChrono(const QRect& main, const QRect& own, const QSize& screen, ChronoOffsets& offsets,
                        bool follow, bool reset, const QMargins& mainFrame, const QMargins& ownFrame)
{
    bool remember = false;
    bool move = false;
    int x = own.x();
    int y = own.y();
    if (!follow) {
        remember = true;
        if (reset) {
            move = true;
            // Without frames, a main window at 100, 800 wide, and a chronometer 200 wide give x =
            // 700. A title bar of 40 pixels replaces the gap of 28, so that it does not cover the
            // main window.
            x = main.x() + main.width() + mainFrame.right() - own.width() - ownFrame.right();
            y = main.y() + main.height() + mainFrame.bottom() + std::max(kGapBelowMain, ownFrame.top());
        }
    } else {
        move = true;
        x = main.x() + offsets.DecX;
        y = main.y() + offsets.DecY;
        // In the right (lower) half of the main window, keep the distance to
        // its right (bottom) edge when its size has changed since.
        if (own.x() > main.x() + offsets.LargMem / 2.0)
            x += main.width() - offsets.LargMem;
        if (own.y() > main.y() + offsets.HautMem / 2.0)
            y += main.height() - offsets.HautMem;
    }

    // A correction sets move even when the caller asked for none, so a chronometer left off the
    // screen is brought back.
    if (x < 0) {
        x = 0;
        remember = move = true;
    } else if (x + own.width() > screen.width()) {
        x = screen.width() - own.width();
        remember = move = true;
    }
    if (y < kMinTop) {
        y = kMinTop;
        remember = move = true;
    } else if (y + own.height() > screen.height()) {
        y = screen.height() - own.height();
        remember = move = true;
    }

    // Plain following leaves the offsets alone, so later size corrections start from the same
    // remembered size. After a correction at the screen's edge, the corrected place becomes the
    // new offset.
    if (remember) {
        offsets.DecX = x - main.x();
        offsets.DecY = y - main.y();
        offsets.LargMem = main.width();
        offsets.HautMem = main.height();
    }
    return ChronoPlace{QPoint(x, y), move};
}

std::vector<std::optional<ColumnWidth>> parseColumnWidths(const QString& text)
{
    std::vector<std::optional<ColumnWidth>> widths;
    // Splitting an empty text would give one empty field, and so one entry instead of none.
    if (text.isEmpty())
        return widths;
    const QStringList fields = text.split(QLatin1Char(','));
    widths.reserve(fields.size());
    for (const QString& raw : fields) {
        const QString field = raw.trimmed();
        std::optional<ColumnWidth> width;
        if (field == QLatin1String("*")) {
            width = ColumnWidth{ColumnWidth::Kind::Rest, 0};
        } else {
            const bool percent = field.endsWith(QLatin1Char('%'));
            bool ok = false;
            // A lone "%", a word or a number too large for int fails here. The empty entry is
            // still pushed, so that indexes keep matching columns: "60,,*" gives three entries,
            // the second empty.
            const int value = (percent ? field.chopped(1) : field).toInt(&ok);
            if (ok && value >= 0)
                width = ColumnWidth{percent ? ColumnWidth::Kind::Percent : ColumnWidth::Kind::Pixels, value};
        }
        widths.push_back(width);
    }
    return widths;
}

QString columnWidthsText(const std::vector<ColumnWidth>& widths)
{
    QStringList fields;
    for (const ColumnWidth& width : widths) {
        switch (width.kind) {
        case ColumnWidth::Kind::Pixels:
            fields << QString::number(width.value);
            break;
        case ColumnWidth::Kind::Percent:
            fields << QString::number(width.value) + QLatin1Char('%');
            break;
        case ColumnWidth::Kind::Rest:
            fields << QStringLiteral("*");
            break;
        }
    }
    return fields.join(QLatin1Char(','));
}

std::vector<int> resolveColumnWidths(const std::vector<ColumnWidth>& widths, int total,
                                     const std::vector<int>& minimums, const std::vector<int>& maximums)
{
    std::vector<int> pixels(widths.size(), 0);
    qint64 used = 0;
    int restCount = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        switch (widths[i].kind) {
        case ColumnWidth::Kind::Pixels:
            pixels[i] = static_cast<int>(std::min<qint64>(widths[i].value, kMaxColumnWidth));
            break;
        case ColumnWidth::Kind::Percent:
            // The product is made in qint64, as total times a large percentage could overflow an
            // int.
            pixels[i] = static_cast<int>(std::min(qint64(total) * widths[i].value / 100, kMaxColumnWidth));
            break;
        case ColumnWidth::Kind::Rest:
            ++restCount;
            continue;
        }
        used += pixels[i];
    }
    if (restCount > 0) {
        // Fixed columns wider than the list leave 0 for the rest, not a negative width.
        const qint64 rest = std::max<qint64>(0, qint64(total) - used);
        // The limit is one lower here because an odd pixel may be added below. For "60,20%,*,*"
        // over 501 pixels, 60 + 100 are used and 341 remain: a share of 170 and one odd pixel,
        // hence 171 and 170.
        const qint64 share = std::min(rest / restCount, kMaxColumnWidth - 1);
        qint64 odd = rest % restCount;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (widths[i].kind != ColumnWidth::Kind::Rest)
                continue;
            pixels[i] = static_cast<int>(share + (odd > 0 ? 1 : 0));
            if (odd > 0)
                --odd;
        }
    }
    // The minimum is applied last, so it wins over a smaller maximum. Pixels gained or lost here
    // are not shared out again, so the sum may differ from total.
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i < maximums.size())
            pixels[i] = std::min(pixels[i], maximums[i]);
        if (i < minimums.size())
            pixels[i] = std::max(pixels[i], minimums[i]);
    }
    return pixels;
}

} // namespace brindlex
