/*
 * Holds the decisions behind loading a card, kept free of the window so that each depends on its
 * arguments alone, except decideDrop, which also looks at the dropped file on disk. The window
 * passes in its state and gets back a text, a picture, a colour, a file type or a drop decision to
 * act on.
 */
#include "window/CardLoading.h"

#include "app/ControlEnabling.h"
#include "app/FileTypes.h"

#include "CardGameFormat.h"
#include "Fncts/Paths.h"

#include <QPainter>

namespace bdxcreator {

namespace {

// 72 dots per inch in dots per metre.
constexpr int kDotsPerMetre72 = 2835;

} // namespace

QString cardKindText(const QString& extension)
{
    switch (common::cardKindOf(extension)) {
    case common::CardKind::Picture:
        return QLatin1String(kCarteTypeImg);
    case common::CardKind::Text:
        return QLatin1String(kCarteTypeTxt);
    case common::CardKind::Sound:
        return QLatin1String(kCarteTypeSon);
    case common::CardKind::None:
        break;
    }
    return {};
}

QString cardSizeText(QSize size)
{
    // isEmpty() is true as soon as one side is zero or less, so 0 by 142 also gives "0x0".
    if (size.isEmpty())
        return QStringLiteral("0x0");
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QImage cardPictureCopy(const QImage& picture, bool at72Dpi)
{
    if (picture.isNull())
        return {};
    QImage copy(picture.size(), QImage::Format_ARGB32_Premultiplied);
    // A QImage that cannot be allocated is null, and the caller then gets a null picture.
    if (copy.isNull())
        return {};
    // A new QImage holds undefined pixels, so it must be cleared before a partly transparent
    // picture is drawn over it.
    copy.fill(Qt::transparent);
    {
        // The inner block ends the painter before the copy is changed further and returned.
        QPainter painter(&copy);
        painter.drawImage(QPoint(0, 0), picture);
    }
    copy.setDotsPerMeterX(at72Dpi ? kDotsPerMetre72 : picture.dotsPerMeterX());
    copy.setDotsPerMeterY(at72Dpi ? kDotsPerMetre72 : picture.dotsPerMeterY());
    return copy;
}

QString cardTextOf(const QString& cardText)
{
    return cardText + QChar(13);
}

QColor loadedTextColour(const QColor& fileColour, const QColor& cardColour)
{
    if (fileColour.isValid() && fileColour.alpha() == 255)
        return fileColour;
    // Without a valid card colour the result is black with alpha 0.
    QColor off = cardColour.isValid() ? cardColour : QColor(0, 0, 0);
    off.setAlpha(0);
    return off;
}

const FileTypes::FileType& openFileTypeForRow(int row)
{
    if (row == 0)
        return FileTypes::QueText();
    if (row == 1 || row == 2)
        return FileTypes::ImgBdx();
    return FileTypes::TextImgSon();
}

DropDecision decideDrop(const DropContext& context, const QStringList& files,
                        const std::function<bool(const QString& extension, bool picturesOnly)>& extInFileType)
{
    DropDecision decision;
    if (!context.drapMenu || !context.gameCurrent) {
        // While a dialog or a turn runs, a beep is all.
        decision.beep = true;
        // A game that is not shown gets a message only while menus are enabled: create a game if
        // the root is usable, else choose the folder.
        if (context.drapMenu)
            decision.message = context.rootUsable ? DropMessage::CreerUnJeuC : DropMessage::DabSelDossCG;
        return decision;
    }
    if (!context.card1Empty) {
        decision.beep = true;
        decision.message = DropMessage::CarteDoitVide;
        return decision;
    }
    const bool picturesOnly = context.row == 1 || context.row == 2;

    bool accepted = false;
    QFileInfo item;
    // With no file or several, item stays empty and the drop is refused below.
    if (files.size() == 1) {
        item = QFileInfo(files.first());
        if (item.isSymLink())
            item = Fncts::GetTargetItem_f(item);
        // The link was followed once above, so an item that is still a link here led to another
        // link.
        accepted = !Fncts::IsNone(item) && !item.isSymLink() && !item.isDir()
            && extInFileType(Fncts::Extension_f(item), picturesOnly);
    }
    if (accepted) {
        decision.file = item;
        return decision;
    }
    decision.beep = true;
    decision.message = picturesOnly ? DropMessage::DropQueFichImgFdDos : DropMessage::DropQueFichImgTxtSon;
    return decision;
}

} // namespace bdxcreator
