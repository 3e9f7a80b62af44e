/*
 * Paints the key letters of the cells and the application logo straight into the pixels of the
 * board picture. A letter is built as a small badge whose alpha comes from a separate grey mask,
 * then blended onto the board. Hiding either one copies the same rectangle back from the
 * background picture, so nothing underneath has to be saved; a card cell then gets its card back
 * drawn again.
 */
#include "board/KeyLettersLogo.h"

#include "board/BoardGeometry.h"
#include "board/BoardPicture.h"
#include "board/PlayHost.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace brindlex {

namespace {

constexpr int kBadgeL = 80;
constexpr int kBadgeH = 120;

} // namespace

QFont policeTouches()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(44);
    font.setBold(false);
    return font;
}

void AfficherLaTouche(QImage& board, const QString& lettre, int x, int y, const QFont& font)
{
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(lettre);
    const int h = metrics.boundingRect(QRect(0, 0, 60, 10000), Qt::TextWordWrap, lettre).height();
    // drawText takes the baseline, not the top: a letter 20 wide and 52 high starts at x 30 with
    // its baseline at y 74, inside the square that spans 10 to 70 across and 30 to 90 down.
    const QPointF place(40.0 - w / 2.0, 100.0 - h / 2.0);

    // The mask: white transparent, grey 50 for the square, black for the letter.
    QImage masque(kBadgeL, kBadgeH, QImage::Format_Grayscale8);
    masque.fill(Qt::white);
    {
        QPainter p(&masque);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(50, 50, 50));
        p.drawRoundedRect(QRectF(10, 30, 60, 60), 10, 10);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(place, lettre);
    }
    QImage badge(kBadgeL, kBadgeH, QImage::Format_ARGB32);
    badge.fill(Qt::white);
    {
        QPainter p(&badge);
        p.setFont(font);
        p.setPen(QColor(20, 20, 20));
        p.drawText(place, lettre);
    }
    for (int by = 0; by < kBadgeH; ++by) {
        const uchar* m = masque.constScanLine(by);
        auto* line = reinterpret_cast<QRgb*>(badge.scanLine(by));
        // The mask is inverted into alpha: white 255 gives 0, the square's 50 gives 205, the black
        // letter 255. The badge's white fill therefore vanishes outside the square.
        for (int bx = 0; bx < kBadgeL; ++bx)
            line[bx] = qRgba(qRed(line[bx]), qGreen(line[bx]), qBlue(line[bx]), 255 - m[bx]);
    }
    QPainter p(&board);
    p.drawImage(QPoint(x, y), badge);
}

KeyLettersLogo::KeyLettersLogo(PlayHost& host)
    : m_host(host)
{
}

void KeyLettersLogo::AfficherTouches()
{
    const PlaySettings reglages = m_host.reglages();
    const bool voir = reglages.VoirTouches;
    const QStringList lettres = m_host.CharTouches();
    const QImage verso = m_host.CarteVerso();
    PlayState& etat = m_host.etat();
    const QImage fond = m_host.plateau().Fond();
    const QFont police = policeTouches();
    m_host.plateau().drawBoard([&](QImage& board) {
        for (int i = 0; i < geometrie::kNbCases; ++i) {
            const int c = i % 8;
            const int r = i / 8;
            if (etat.caseVide(c, r) || etat.recto(c, r))
                continue;
            const QRect cell = geometrie::rectCase(c, r, reglages.Px, reglages.Py);
            if (voir) {
                // value() yields an empty string past the end of the list, so a short list gives a
                // badge without a letter.
                AfficherLaTouche(board, lettres.value(i), cell.x() + 9, cell.y() + 10, police);
            } else {
                QPainter p(&board);
                // Source mode replaces the pixels, which wipes the letter; the card back then goes
                // on with SourceOver, so the background shows wherever its alpha lets it through.
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.drawImage(cell.topLeft(), fond, cell);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                p.drawImage(cell.topLeft(), verso);
            }
        }
    });
    m_host.invalidateBoard();
}

QRect KeyLettersLogo::carreLogo(int largeur, int hauteur)
{
    // On an 800 by 600 board the square starts at (336, 160), so its centre lies 76 pixels above
    // the board's.
    return QRect(int(largeur / 2.0 - 64), int(hauteur / 2.0 - 140), 128, 128);
}

void KeyLettersLogo::AfficherLogo(bool show)
{
    BoardPicture& plateau = m_host.plateau();
    const QImage fond = plateau.Fond();
    const QImage icone = show ? m_host.IconApp_128() : QImage();
    plateau.drawBoard([&](QImage& board) {
        const QRect carre = carreLogo(board.width(), board.height());
        QPainter p(&board);
        if (show) {
            p.drawImage(carre.topLeft(), icone);
        } else {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(carre.topLeft(), fond, carre);
        }
    });
}

} // namespace brindlex
