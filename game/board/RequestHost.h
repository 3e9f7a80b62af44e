#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

namespace brindlex {

// What the worker-request server (board/ThreadRequests.h) needs of the main
// window to perform each request code. The main window implements it; tests
// give their own. Every call comes on the main thread, while the worker that
// posted the request is suspended or has ended.
class RequestHost
{
public:
    virtual ~RequestHost() = default;

    // State the server reads.
    virtual bool ClicEnCours() const = 0; // a flip request is being taken
    virtual bool InvEnCours() const = 0;  // a flip runs
    virtual bool Start() const = 0;       // a game runs
    virtual bool InitProg() const = 0;    // start-up finished
    // Parent of the dialogs of codes 0 and 2; may be null.
    virtual QWidget* mainWindow() const = 0;

    // 3 and 4: the board canvas repaints, without erasing, whole or a rectangle.
    virtual void invalidateBoard() = 0;
    virtual void invalidateBoard(const QRect& rect) = 0;

    // 5: the card list if its menu item is checked, the scores window if its
    // item is checked, then the chronometer and the main window are shown.
    virtual void showWindowsAtStart() = 0;
    // 5: the logo drawn on the board picture (true) or taken off (false).
    virtual void AfficherLogo(bool show) = 0;

    // 6 and 7: card-list rows by index.
    virtual void deselectCardRow(int row) = 0;
    virtual void removeCardRow(int row) = 0;

    // 8: the end of a flip.
    virtual void AffWRgPr() = 0;
    virtual void setInvEnCours(bool running) = 0;
    virtual void FinAffInvCarte() = 0;
    virtual void FinPartie(bool verify) = 0;

    // 9, 10, 11, 12.
    virtual void setMainTitle(const QString& title) = 0;
    virtual void setAboutGameMenuText(const QString& text) = 0;
    virtual void showMainWindow() = 0;
    virtual void setCardListStatus(const QString& text) = 0;

    // 13: a row appended with its name in column 0, then row `row` filled:
    // column 1 the text, its picture, columns 2 and 3 the cell's column and row.
    virtual void addCardRow(const QString& name) = 0;
    virtual void fillCardRow(int row, const QString& text, const QImage& thumbnail, const QString& column,
                             const QString& cellRow) = 0;
    // The thumbnail of a deal index (Vignette).
    virtual QImage Vignette(int index) const = 0;

    // 14 and 15: the ends of a load and of a deal.
    virtual void FinChgtPlateau(bool loaded, const QString& gameName, const QString& previousScoresFile) = 0;
    virtual void FinAffPlateau() = 0;
};

} // namespace brindlex
