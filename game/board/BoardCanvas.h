#pragma once

// The board canvas: it paints the board picture (with the loading bar and
// the pause box) and turns a press and release on one card into a flip
// request. The handlers are kept apart from the widget so that the main
// window's own canvas can call them too.

#include <QWidget>

class QPainter;

namespace brindlex {

class PlayHost;
class PlayRules;

class CanvPlatHandlers
{
public:
    CanvPlatHandlers(PlayHost& host, PlayRules& rules);

    // Every press is taken (true), so that its release follows.
    bool CanvPlat_MouseDown(int x, int y);
    void CanvPlat_MouseUp(int x, int y);
    void CanvPlat_MouseMove(int x, int y);
    // The whole board; the painter clips to the area to repaint.
    void CanvPlat_Paint(QPainter& painter, const QSize& canvasSize);

private:
    // The card test of a point on the board: the deal is over, no pause, the
    // cell holds a card and the mask is white there.
    bool carteJouable(int x, int y) const;

    PlayHost& m_host;
    PlayRules& m_rules;
};

// The canvas widget, at 0, 0 with its window's size; no background erasing.
class PlateauCanvas : public QWidget
{
    Q_OBJECT
public:
    PlateauCanvas(CanvPlatHandlers& handlers, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    CanvPlatHandlers& m_handlers;
};

} // namespace brindlex
