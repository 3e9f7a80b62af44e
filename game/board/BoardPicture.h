#pragma once

#include <QImage>
#include <QMutex>
#include <QPoint>

#include <QColor>

#include <functional>
#include <future>
#include <optional>

class QPainter;

namespace brindlex {

// The board's off-screen pictures, shared by the workers that draw them and the
// main thread that paints them: the board picture TampFdImg (832 x 600), the
// background Fond in the same coordinates, and the loading progress bar
// BarBoxProgress (none outside a load). Every access takes one lock, so the
// painter always sees a whole picture; a snapshot is a cheap shared copy.
// The two board-sized buffers are made blank on a pool thread when the object
// is made (fresh memory is slow to map), and taken over at the first access,
// so that the start of the program does not wait for them.
class BoardPicture
{
public:
    BoardPicture();

    // Draws into the board picture (or the background) under the lock.
    void drawBoard(const std::function<void(QImage& board)>& draw);
    void drawFond(const std::function<void(QImage& fond)>& draw);

    // Both pictures become one colour, drawn when they are first used (the
    // buffers may still be in the making).
    void fillBlank(const QColor& colour);

    // Replaces the background and makes the board picture a copy of it.
    void setFondAndBoard(const QImage& fond);
    // The same with a background drawn in place by compose, under the lock:
    // both buffers are reused when nobody else holds them.
    void composeFondAndBoard(const std::function<void(QImage& fond)>& compose);

    QImage TampFdImg() const;
    QImage Fond() const;

    // The progress bar; a null image for none.
    void setBarBoxProgress(const QImage& bar);
    QImage BarBoxProgress() const;

    // Where the bar stands on a board of the given size.
    static QPoint barPosition(const QSize& board, const QSize& bar);

    // Paints the board picture at 0, 0, then the bar over it, as one whole.
    void paint(QPainter& painter) const;

private:
    struct Buffers
    {
        QImage board;
        QImage fond;
    };
    // Under the lock: takes over the buffers once they are ready, and draws
    // a pending blank colour.
    void takeBuffers() const;

    mutable QMutex m_mutex;
    mutable std::future<Buffers> m_buffers;
    mutable std::optional<QColor> m_blank;
    mutable QImage m_board;
    mutable QImage m_fond;
    QImage m_bar;
};

} // namespace brindlex
