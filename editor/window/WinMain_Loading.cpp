#include "window/WinMain.h"

#include "app/App.h"
#include "app/EditorTexts.h"
#include "app/Ressources.h"
#include "window/CardLoading.h"
#include "window/ControlEventsOff.h"
#include "window/PictureScale.h"

#include "CardGameFormat.h"
#include "FolderOps.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Dialogs.h"
#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "ReadFile.h"
#include "platform/BeepService.h"

#include <QCheckBox>
#include <QSlider>
#include <QTextEdit>

#include <optional>

// Loading a file into a card: the one routine that fills a card from a file,
// the Open command of card 1 and the drop onto card 1.

namespace bdxcreator {

namespace {

// A picture file decoded off the main thread, and the card's two copies of
// it (none when it cannot be read or copied). fileSize is the picture's own
// size, as its file gives it: the copies of a large one are reduced.
struct PictureCopies
{
    QImage source;
    QImage shown;
    QSize fileSize;
};

PictureCopies readPictureCopies(const QString& path)
{
    PictureCopies copies;
    if (path.isEmpty())
        return copies;
    common::runOffMainThread([&] {
        const common::PictureFile picture = common::readPictureCovering(path, kPictureArea);
        copies.source = cardPictureCopy(picture.image, true);
        copies.shown = cardPictureCopy(picture.image, true);
        copies.fileSize = picture.size;
        if (copies.source.isNull() || copies.shown.isNull())
            copies = PictureCopies();
        return true;
    });
    return copies;
}

// A text card's file read off the main thread: nothing when it cannot be
// read or is not UTF-8 (a rewrite from its decoded text would change it), the
// empty text for no file.
std::optional<QString> readTextCard(const QString& path)
{
    std::optional<QString> text = QString();
    if (path.isEmpty())
        return text;
    common::runOffMainThread([&] {
        text = common::readTextCardFile(path, common::InvalidUtf8::Refused);
        return true;
    });
    return text;
}

QString dropMessageText(DropMessage message)
{
    switch (message) {
    case DropMessage::CreerUnJeuC:
        return Localisation::Txt_CreerUnJeuC();
    case DropMessage::DabSelDossCG:
        return Localisation::Txt_DabSelDossCG();
    case DropMessage::CarteDoitVide:
        return Localisation::Txt_CarteDoitVide();
    case DropMessage::DropQueFichImgFdDos:
        return Localisation::Txt_DropQueFichImgFdDos();
    case DropMessage::DropQueFichImgTxtSon:
        return Localisation::Txt_DropQueFichImgTxtSon();
    case DropMessage::None:
        break;
    }
    return {};
}

} // namespace

QString WinMain::CreerCarte(bool card1, const QFileInfo& item, const QString& extension)
{
    if (card1) {
        const ControlEventsOff off;
        m_SliderWc1->setValue(kScaleOne);
        m_SliderHc1->setValue(kScaleOne);
        // A slider already at 100 % raises no change: its field would stay
        // empty under the first picture.
        m_TxtFieldSlidWc1->setText(scalePercentText(kScaleOne));
        m_TxtFieldSlidHc1->setText(scalePercentText(kScaleOne));
    } else {
        SliderWc2 = kScaleOne;
        SliderHc2 = kScaleOne;
    }

    QString ext = extension;
    QString kind = cardKindText(ext);
    const QString path = Fncts::IsNone(item) ? QString() : item.absoluteFilePath();
    // Each card owns its two pictures; the shipped face is copied, never shared.
    PictureCopies pictures;
    QString text;
    // A file that cannot be read or decoded leaves the card empty.
    bool unread = false;
    if (kind == QLatin1String(kCarteTypeImg)) {
        pictures = readPictureCopies(path);
        if (pictures.source.isNull()) {
            ext.clear();
            unread = !path.isEmpty();
        }
    } else if (kind == QLatin1String(kCarteTypeTxt)) {
        const std::optional<QString> fileText = readTextCard(path);
        unread = !fileText;
        qint16 size = 0;
        bool centred = false;
        bool titleLine = true;
        QColor colour;
        QString firstLine;
        QString rest;
        const QImage card =
            FaireCtext(size, centred, titleLine, colour, firstLine, rest, fileText.value_or(QString()));
        pictures = { cardPictureCopy(card, false), cardPictureCopy(card, false), QSize() };
        // The text as read, every line of it: the title and body split for
        // drawing would fold an empty line after the title.
        text = cardTextOf(common::parseTextCard(fileText.value_or(QString())).cardText);
        if (card1) {
            {
                const ControlEventsOff off;
                m_BevButtCentrTxt->setChecked(centred);
                EdTailleTextCart1 = size;
                CoulTextCart1 = loadedTextColour(colour, CoulTextCart1);
                m_ChBoxCoulText->setChecked(CoulTextCart1.alpha() == 255);
                m_ChBoxPrLgTitr->setChecked(titleLine);
            }
            m_CanvSelColText->update();
            m_EdFieldTaillTxtC1->setText(EdTailleTextCart1 == 0 ? QString() : QString::number(EdTailleTextCart1));
        } else {
            DrapCentrText2 = centred;
            EdTailleTextCart2 = size;
            CoulTextCart2 = loadedTextColour(colour, CoulTextCart2);
            DrapPrLgTitr2 = titleLine;
        }
    } else if (kind == QLatin1String(kCarteTypeSon)) {
        // The sound itself is not opened here: a damaged file is still a sound card.
        if (const common::PictureRef face = _x_CarteSon())
            pictures = { cardPictureCopy(*face, false), cardPictureCopy(*face, false), QSize() };
    } else {
        ext.clear();
    }
    if (pictures.source.isNull() || pictures.shown.isNull()) {
        kind.clear();
        pictures = PictureCopies();
    }
    (card1 ? m_fichNonLu1 : m_fichNonLu2) = unread ? path : QString();
    (card1 ? ImgOrg1 : ImgOrg2) = pictures.source;
    (card1 ? ImgCarte1 : ImgCarte2) = pictures.shown;
    // A picture file is judged by its own size, not that of a reduced copy.
    const QString sizeText = cardSizeText(pictures.fileSize.isValid() ? pictures.fileSize : pictures.shown.size());

    if (card1) {
        CentrImg(true, true);
    } else {
        Canv2X = qint16(centreCoordinate(m_CanvC2->width()));
        Canv2Y = qint16(centreCoordinate(m_CanvC2->height()));
    }

    if (card1) {
        const ControlEventsOff off;
        m_TxtAreaC1->setPlainText(text);
    } else {
        TexteC2 = text;
    }
    (card1 ? TypCart1 : TypCart2) = kind;
    if (card1)
        m_CanvFocus->setFocus();
    FairePopTypeFichC(card1, ext);
    return sizeText;
}

void WinMain::ActOuvrF(const QFileInfo& file)
{
    const int row = m_PopupCartes->ListIndex();
    QFileInfo chosen = file;
    if (Fncts::IsNone(chosen)) {
        chosen = Fncts::MyDialogLoad(C1_Elt, Localisation::Txt_SelectFichier(), openFileTypeForRow(row).dialogFilter(),
                                     nullptr);
        if (Fncts::IsNone(chosen))
            return;
    }
    DrapSauverCart1 = true;
    C1_Elt = Fncts::MemeItem(chosen);
    const QString extension = Fncts::Extension_f(chosen);

    {
        const ControlEventsOff off;
        // A pair with no card files yet is named after its first file.
        if (row > 2 && m_TxtFieldNomC->text().startsWith(QLatin1Char('\\'))) {
            const QString name = chosen.fileName().chopped(extension.size());
            if (!name.isEmpty() && !nomPaireRefuse(name))
                m_TxtFieldNomC->setText(name);
        }
    }

    CreerCarte(true, chosen, extension);

    m_CanvC1->update();
    m_PopMenuTypFichC1->repaint();
    Fncts::Pause(30, false);

    if (m_PopMenuTypFichC1->ListCount() > 0 && m_PopMenuTypFichC1->ListIndex() != 0) {
        const ControlEventsOff off;
        m_PopMenuTypFichC1->setListIndex(0);
    }
    appEnableMenuBoutons();
}

bool WinMain::CanvC1_DropObject(const QStringList& files)
{
    // Judged now, so that the source learns whether the drop was taken, and
    // answered once the drop event is over: a message box opened inside it
    // would hold the drag's source until it closes.
    const DropDecision decision = jugerDepot(files);
    QMetaObject::invokeMethod(this, [this, decision] { DeposerFichiers(decision); }, Qt::QueuedConnection);
    return !Fncts::IsNone(decision.file);
}

DropDecision WinMain::jugerDepot(const QStringList& files) const
{
    App* a = app();
    DropContext context;
    context.drapMenu = Fncts::DrapMenu;
    context.gameCurrent = !NomJeuCour.isEmpty();
    context.rootUsable = Fncts::PasNil_Existe_Alias(a->DossJeux, true);
    context.card1Empty = TypCart1.isEmpty();
    context.row = m_PopupCartes->ListIndex();
    return decideDrop(context, files, [a](const QString& extension, bool picturesOnly) {
        return a->ExtInFileType(extension, picturesOnly);
    });
}

void WinMain::DeposerFichiers(const DropDecision& decision)
{
    if (!Fncts::IsNone(decision.file)) {
        ActOuvrF(decision.file);
        return;
    }
    if (decision.beep)
        platform::beeper().beep();
    if (decision.message != DropMessage::None)
        Fncts::MyDialogBox(dropMessageText(decision.message), QString(), Localisation::Btn_Ok(), QString(), QString(), 0,
                           this);
}

} // namespace bdxcreator
