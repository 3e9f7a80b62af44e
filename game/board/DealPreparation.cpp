/*
 * Turns a validated pair list into what a deal shows: chosen cards with their cells, composed
 * faces and thumbnails, and the card back and background. chooseDeal settles which card goes
 * where, and prepareCard then takes each DealtCard, reads its file by kind and layers picture,
 * frame and mask into a face that is shrunk for the thumbnail. The functions share nothing but
 * constant tables, so they work only on their arguments and the files named in them, and can run
 * on the loading thread.
 */
#include "board/DealPreparation.h"

#include "TextCardRenderer.h"

#include "Fncts/Paths.h"
#include "GameRef.h"

#include <QPainter>

#include <algorithm>

namespace brindlex {

namespace {

// Cells are numbered row * 8 + column from 0, so 10 is row 1, column 2. The first 12 entries cover
// columns 1 to 6 of rows 1 and 2, which centres a 12-card deal.
constexpr std::array<int, 32> kFewCards{10, 11, 12, 13, 21, 20, 19, 18, 17, 9, 14, 22, 30, 29, 28, 27,
                                        26, 25, 24, 16, 8,  0,  1,  2,  3,  4,  5,  6,  7,  15, 23, 31};
// The first 16 entries cover columns 2 to 5 of the four rows, the next 8 add columns 1 and 6, and
// the last 8 the outer columns, so deals of 16, 24 and 32 cards are full centred blocks. Keep
// these group boundaries when changing the order.
constexpr std::array<int, 32> kManyCards{10, 11, 12, 13, 21, 20, 19, 18, 2, 3, 4,  5,  29, 28, 27, 26,
                                         25, 17, 9,  1,  6,  14, 22, 30, 24, 16, 8, 0, 7,  15, 23, 31};

const QRect kCardRect(0, 0, 100, 142);

// A cleared face with a white outline along its edges.
QImage resetFace()
{
    QImage face(kCardSize, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setPen(Qt::white);
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so
    // it is shrunk by 1 to keep them inside the image.
    painter.drawRect(kCardRect.adjusted(0, 0, -1, -1));
    return face;
}

void drawOver(QImage& face, const QImage& picture)
{
    if (picture.isNull())
        return;
    QPainter painter(&face);
    // Source and target are the same rectangle, so nothing is scaled: a larger picture is cropped
    // and a smaller one covers only the top-left part.
    painter.drawImage(kCardRect, picture, kCardRect);
}

} // namespace

const std::array<int, 32>& placementTable(int nbCartes)
{
    return nbCartes < 16 ? kFewCards : kManyCards;
}

std::vector<DealtCard> chooseDeal(const std::vector<CardFile>& pairList, int nbCartes, const RandomDraw& random)
{
    // An odd request is rounded down so that no card lacks its partner: 13 gives 12. The list size
    // is the upper limit, and an empty list gives an empty deal.
    const int count = qBound(0, nbCartes - nbCartes % 2, static_cast<int>(pairList.size()));
    std::vector<CardFile> remaining(pairList.begin(), pairList.begin() + count);
    const std::array<int, 32>& table = placementTable(nbCartes);
    std::vector<DealtCard> deal;
    deal.reserve(count);
    for (int k = 0; k < count; ++k) {
        const int last = count - 1 - k;
        // remaining shrinks by one each turn, so last is always its final index. Erasing the drawn
        // card is what keeps it from being dealt twice.
        const int r = qBound(0, random(0, last), last);
        DealtCard dealt;
        dealt.dealIndex = k;
        dealt.cell = table.at(k);
        dealt.column = dealt.cell % kColumns;
        dealt.row = dealt.cell / kColumns;
        dealt.card = remaining.at(r);
        remaining.erase(remaining.begin() + r);
        deal.push_back(std::move(dealt));
    }
    return deal;
}

DealKinds dealKinds(const std::vector<DealtCard>& deal)
{
    DealKinds kinds;
    for (const DealtCard& dealt : deal) {
        // The flags only accumulate, so a mixed deal sets several kinds at once, and a card of
        // kind None sets no kind flag.
        kinds.AvecImage |= dealt.card.kind == common::CardKind::Picture;
        kinds.AvecTexte |= dealt.card.kind == common::CardKind::Text;
        kinds.AvecSon |= dealt.card.kind == common::CardKind::Sound;
        kinds.DansOrdre |= common::isOrderedSuffix(dealt.card.suffix);
    }
    return kinds;
}

QImage applyMask(const QImage& face, const QImage& mask)
{
    // Unpremultiplied pixels let the alpha change alone; premultiplied colours would have to be
    // scaled with it.
    QImage out = face.convertToFormat(QImage::Format_ARGB32);
    // A null mask leaves the alpha as it was instead of counting as fully transparent.
    if (!mask.isNull()) {
        const QImage grey = mask.convertToFormat(QImage::Format_RGB32);
        const int width = out.width();
        const int height = out.height();
        // Outside the mask counts as transparent.
        const int maskWidth = std::min(grey.width(), width);
        for (int y = 0; y < height; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            const QRgb* greyLine = y < grey.height() ? reinterpret_cast<const QRgb*>(grey.constScanLine(y)) : nullptr;
            const int masked = greyLine ? maskWidth : 0;
            for (int x = 0; x < masked; ++x) {
                // Grey 55 gives opacity 200, so a pixel of alpha 255 ends at 200 and one of alpha
                // 128 at 100 (128 * 200 / 255, rounded down).
                const int opacity = 255 - qGray(greyLine[x]);
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x]) * opacity / 255);
            }
            for (int x = masked; x < width; ++x)
                line[x] &= RGB_MASK;
        }
    }
    // In place: the picture is not shared.
    out.convertTo(QImage::Format_ARGB32_Premultiplied);
    return out;
}

QImage composeCardBack(const QImage& picture, const CardPictures& pictures)
{
    QImage back = resetFace();
    drawOver(back, picture);
    drawOver(back, pictures.cadre);
    return applyMask(back, pictures.masque);
}

QImage composeBackground(const QImage& picture)
{
    QImage background;
    composeBackground(background, picture);
    return background;
}

void composeBackground(QImage& background, const QImage& picture)
{
    // A background of the right size and format is kept and cleared; one of another size or
    // format, a null one included, is replaced.
    if (background.size() != kBoardSize || background.format() != QImage::Format_ARGB32_Premultiplied)
        background = QImage(kBoardSize, QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::transparent);
    QPainter painter(&background);
    painter.setPen(Qt::white);
    painter.drawRect(QRect(QPoint(0, 0), kBoardSize).adjusted(0, 0, -1, -1));
    if (!picture.isNull()) {
        // The outline stays only when there is no picture. Here it is wiped first, so a picture
        // smaller than the board is surrounded by transparency.
        background.fill(Qt::transparent);
        painter.drawImage(QPoint(0, 0), picture, QRect(QPoint(0, 0), kBoardSize));
    }
}

PreparedCard prepareCard(const DealtCard& dealt, const CardPictures& pictures, int defaultTextSize)
{
    PreparedCard prepared;
    QImage face = resetFace();
    const CardFile& card = dealt.card;
    switch (card.kind) {
    case common::CardKind::Picture: {
        // Only the top-left card-sized area is shown: nothing more is decoded.
        const common::PictureFile picture = readPictureCorner(card.path, kCardSize);
        if (picture.image.isNull()) {
            // An early return leaves face and thumbnail null, so the caller has to test failed
            // before using them.
            prepared.failed = true;
            return prepared;
        }
        prepared.sizeWarning = picture.size != kCardSize;
        drawOver(face, picture.image);
        drawOver(face, pictures.cadre);
        face = applyMask(face, pictures.masque);
        break;
    }
    case common::CardKind::Text: {
        const std::optional<QString> text = common::readTextCardFile(card.path);
        if (!text) {
            prepared.failed = true;
            return prepared;
        }
        qint16 size = 0;
        bool centred = false;
        bool titleLine = true;
        QColor colour;
        QString title;
        QString body;
        const QImage picture = common::FaireCtext(size, centred, titleLine, colour, title, body,
                                          *text, pictures.blanche, defaultTextSize);
        prepared.listText = title + body;
        drawOver(face, picture);
        drawOver(face, pictures.cadre);
        face = applyMask(face, pictures.masque);
        break;
    }
    case common::CardKind::Sound: {
        // A sound that cannot be read at once is no error: the caller gives
        // the card silence. It is read here, on the loading worker, and the
        // clip plays what was read.
        const QFileInfo entry(card.path);
        const QFileInfo target = entry.isSymLink() ? Fncts::GetTargetItem_f(entry) : entry;
        // The extension tested is that of the link's target, not of the link. When it has no
        // decoder, sound stays empty and the card still gets its face.
        if (!common::hasNoDecoder(Fncts::Extension_f(target)))
            prepared.sound = platform::readSound(target.absoluteFilePath());
        drawOver(face, pictures.son);
        drawOver(face, pictures.cadre);
        face = applyMask(face, pictures.masque);
        break;
    }
    case common::CardKind::None:
        // The face stays the bare white outline, without frame or mask, and a thumbnail is still
        // made from it.
        prepared.noKind = true;
        break;
    }
    prepared.face = face;

    QImage thumbnail(kThumbnailSize, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::transparent);
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target is 20 x 28.4, the 1.42 ratio of a 100 x 142 face, so the picture is not
    // distorted; the last 0.4 pixel falls outside the 28-pixel thumbnail.
    painter.drawImage(QRectF(0, 0, kThumbnailSize.width(), kThumbnailSize.width() * 1.42), face, QRectF(kCardRect));
    painter.end();
    prepared.thumbnail = thumbnail;
    return prepared;
}

QString noKindErrorText(const QString& fileName)
{
    return QStringLiteral("Error !\nPlease contact the authors.\n \nThe file in incriminate is : [") + fileName
        + QStringLiteral("].");
}

} // namespace brindlex
