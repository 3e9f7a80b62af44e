#pragma once

// Small routines that build and place the programs' windows: designed text
// sizes, plain-text labels, a dialog's place over its owner window, and the
// accessors that make a window on first use and forget it once closed, and
// the closing of every window at the application's quit.

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <Qt>

class QLabel;
class QWidget;

namespace common {

// The font at a designed text size. The designed sizes are those of a 72-dpi
// screen: the same size in pixels keeps the texts inside their designed
// controls. The second form also sets or clears bold.
QFont sized(QFont font, int pixels);
QFont sized(QFont font, int pixels, bool bold);

// A label of plain text at its designed place, aligned as given; with pixels,
// its text at that designed size.
QLabel* makeLabel(QWidget* parent, const QString& text, QRect geometry, Qt::Alignment alignment);
QLabel* makeLabel(QWidget* parent, const QString& text, QRect geometry, Qt::Alignment alignment, int pixels);

// The left and top of a dialog placed over its owner window: 30 pixels below
// its top, centred on it but kept on a screen of screenWidth (the right edge
// first: a dialog wider than the screen keeps its right edge on it).
QPoint placeOver(const QRect& owner, int dialogWidth, int screenWidth);

// Puts dialog at placeOver(owner) on the main screen's width, by the two
// windows' own areas, so that a window manager's frames do not shift it.
void placeDialogOver(QWidget& dialog, const QWidget& owner);

// The application's quit: every other visible top-level window is asked to
// close, then main; false as soon as one refuses.
bool closeApplicationWindows(QWidget& main);
// True while closeApplicationWindows runs: a close request then comes from
// the application's quit.
bool closingForQuit();

// The window kept in `window`, made on first use over the host that hostOf()
// gives, with parentOf(host) as its parent; null while no host is installed.
// A window that is gone (closed and deleted) is made again on the next use.
template <class W, class HostOf, class ParentOf>
W* madeOnFirstUse(QPointer<W>& window, HostOf hostOf, ParentOf parentOf)
{
    if (!window) {
        auto* host = hostOf();
        if (host == nullptr)
            return nullptr;
        window = new W(*host, parentOf(*host));
    }
    return window;
}

// The same, owned by the host's main window.
template <class W, class HostOf>
W* madeOnFirstUse(QPointer<W>& window, HostOf hostOf)
{
    return madeOnFirstUse(window, hostOf, [](auto& host) { return host.mainWindow(); });
}

// Lets a closed window go: its accessor forgets it at once, so that the next
// use makes a new one, and the window is deleted when the event loop runs.
template <class W>
void letGo(QPointer<W>& window, W* closed)
{
    if (window == closed)
        window = nullptr;
    closed->deleteLater();
}

} // namespace common
