#include "board/BoardPicture.h"

#include "board/CardGameFolder.h"

#include <QMutexLocker>
#include <QPainter>

namespace brindlex {

namespace {

QImage blankBoard()
{
    QImage image(kBoardSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

BoardPicture::BoardPicture()
    : m_board(blankBoard())
    , m_fond(blankBoard())
{
}

void BoardPicture::drawBoard(const std::function<void(QImage&)>& draw)
{
    QMutexLocker lock(&m_mutex);
    draw(m_board);
}

void BoardPicture::drawFond(const std::function<void(QImage&)>& draw)
{
    QMutexLocker lock(&m_mutex);
    draw(m_fond);
}

void BoardPicture::setFondAndBoard(const QImage& fond)
{
    QImage board = fond.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A deep copy: the board is drawn on, the background must stay as it is.
    board.detach();
    QMutexLocker lock(&m_mutex);
    m_fond = fond;
    m_board = std::move(board);
}

QImage BoardPicture::TampFdImg() const
{
    QMutexLocker lock(&m_mutex);
    return m_board;
}

QImage BoardPicture::Fond() const
{
    QMutexLocker lock(&m_mutex);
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
    return {(board.width() - bar.width()) / 2, (board.height() - bar.height()) / 2 + bar.height() / 4 + 20};
}

void BoardPicture::paint(QPainter& painter) const
{
    QImage board;
    QImage bar;
    {
        QMutexLocker lock(&m_mutex);
        board = m_board;
        bar = m_bar;
    }
    painter.drawImage(QPoint(0, 0), board);
    if (!bar.isNull())
        painter.drawImage(barPosition(board.size(), bar.size()), bar);
}

} // namespace brindlex
