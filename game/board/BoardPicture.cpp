/*
 * Keeps the board and background images behind one mutex and brings them up to date lazily.
 * Methods that touch either image call takeBuffers first, which waits for the buffers made on the
 * pool thread and then applies any pending colour. Drawing callbacks run while the lock is held,
 * so they must not call back into the same object: the mutex is not recursive.
 */
#include "board/BoardPicture.h"

#include "board/CardGameFolder.h"

#include <QMutexLocker>
#include <QPainter>
#include <QThreadPool>

#include <cstring>

namespace brindlex {

namespace {

QImage blankBoard()
{
    QImage image(kBoardSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Makes target a copy of source that nobody else shares. The target's own
// buffer is written over when it fits and is not shared: a fresh board-sized
// buffer costs more to map than the copy.
void copyInto(QImage& target, const QImage& source)
{
    if (target.isDetached() && target.size() == source.size() && target.format() == source.format()
        && target.bytesPerLine() == source.bytesPerLine()) {
        // The equal bytesPerLine tested above is what allows one block copy; bits() does not
        // detach here because nobody shares the target.
        std::memcpy(target.bits(), source.constBits(), std::size_t(source.sizeInBytes()));
        return;
    }
    target = source.copy();
}

} // namespace

BoardPicture::BoardPicture()
{
    // The task is shared because a packaged_task cannot be copied, while the pool's function must
    // be. The lambda captures only the task and not this, so the object may be destroyed before it
    // runs.
    auto task = std::make_shared<std::packaged_task<Buffers()>>([] { return Buffers{blankBoard(), blankBoard()}; });
    m_buffers = task->get_future();
    QThreadPool::globalInstance()->start([task] { (*task)(); });
}

void BoardPicture::takeBuffers() const
{
    // get() blocks until the pool thread is done and leaves the future invalid, so this wait
    // happens once.
    if (m_buffers.valid()) {
        Buffers buffers = m_buffers.get();
        m_board = std::move(buffers.board);
        m_fond = std::move(buffers.fond);
    }
    // The colour is applied before the caller's own drawing and then cleared; left pending, it
    // would wipe that drawing at the next access.
    if (m_blank) {
        m_fond.fill(*m_blank);
        m_board.fill(*m_blank);
        m_blank.reset();
    }
}

void BoardPicture::fillBlank(const QColor& colour)
{
    QMutexLocker lock(&m_mutex);
    m_blank = colour;
}

void BoardPicture::drawBoard(const std::function<void(QImage&)>& draw)
{
    QMutexLocker lock(&m_mutex);
    takeBuffers();
    draw(m_board);
}

void BoardPicture::drawFond(const std::function<void(QImage&)>& draw)
{
    QMutexLocker lock(&m_mutex);
    takeBuffers();
    draw(m_fond);
}

void BoardPicture::setFondAndBoard(const QImage& fond)
{
    // Converted before locking, to keep the lock short. When the format already matches, the
    // result still shares its pixels with fond, hence the copy below.
    const QImage board = fond.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QMutexLocker lock(&m_mutex);
    // Needed even though both images are replaced: it uses up a pending blank colour that would
    // otherwise cover the new background later.
    takeBuffers();
    m_fond = fond;
    // A copy of its own: the board is drawn on, the background must stay as it is.
    copyInto(m_board, board);
}

void BoardPicture::composeFondAndBoard(const std::function<void(QImage&)>& compose)
{
    QMutexLocker lock(&m_mutex);
    takeBuffers();
    compose(m_fond);
    copyInto(m_board, m_fond.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QImage BoardPicture::TampFdImg() const
{
    QMutexLocker lock(&m_mutex);
    takeBuffers();
    return m_board;
}

QImage BoardPicture::Fond() const
{
    QMutexLocker lock(&m_mutex);
    takeBuffers();
    return m_fond;
}

void BoardPicture::setBarBoxProgress(const QImage& bar)
{
    QMutexLocker lock(&m_mutex);
    m_bar = bar;
}

QImage BoardPicture::BarBoxProgress() const
{
    QMutexLocker lock(&m_mutex);
    return m_bar;
}

QPoint BoardPicture::barPosition(const QSize& board, const QSize& bar)
{
    // Centred across, and below the middle by a quarter of the bar's height plus 20: a 400 x 80
    // bar on 832 x 600 stands at 216, 300.
    return {(board.width() - bar.width()) / 2, (board.height() - bar.height()) / 2 + bar.height() / 4 + 20};
}

void BoardPicture::paint(QPainter& painter) const
{
    QImage board;
    QImage bar;
    {
        // Board and bar are taken under one lock so that they belong together; the drawing itself
        // happens after it is released, and workers need not wait for it.
        QMutexLocker lock(&m_mutex);
        takeBuffers();
        board = m_board;
        bar = m_bar;
    }
    painter.drawImage(QPoint(0, 0), board);
    if (!bar.isNull())
        painter.drawImage(barPosition(board.size(), bar.size()), bar);
}

} // namespace brindlex
