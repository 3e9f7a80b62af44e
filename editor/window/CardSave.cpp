#include "window/CardSave.h"

#include "window/CardFileWriter.h"
#include "window/PairShowing.h"
#include "ProtectedGames.h"
#include "app/EditorTexts.h"

#include "CardGameFormat.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Paths.h"
#include "MessageTexts.h"
#include "platform/DialogService.h"

#include <QDir>
#include <QPainter>

#include <algorithm>

namespace bdxcreator {

namespace {

constexpr int kDotsPerMeter72Dpi = 2835; // 72 / 0.0254, rounded

// An existing folder that is not a link.
bool isPlainFolder(const QString& path)
{
    return !path.isEmpty() && common::isFolderEntry(path);
}

QString keptExtension(const QFileInfo& item)
{
    return Fncts::PasNil_Existe_Alias(item, true) ? Fncts::Extension_f(item) : QStringLiteral(".");
}

// What one card of the save has prepared.
struct PreparedCard
{
    QString result;
    StagedCard staged;  // a written card
    int removal = -1;   // a cleared card whose file goes
};

// The names of the shown pair's files that could not be read and that this
// save would lose: a card written from what was not read, or a pair renamed
// or reordered away from its file.
QStringList unreadFilesAtStake(const SaveState& state)
{
    QStringList names;
    if (state.row <= 2)
        return names;
    const bool pairMoves = state.pairName != state.rowText || state.unordered != state.shownUnordered;
    for (const SaveCardState& card : state.cards) {
        if (!card.unreadFile.isEmpty() && (card.modified || pairMoves))
            names << QFileInfo(card.unreadFile).fileName();
    }
    return names;
}

} // namespace

QPoint cardPictureTopLeft(QSize pictureSize, QPoint centre)
{
    return {centre.x() - qRound(pictureSize.width() / 2.0), centre.y() - qRound(pictureSize.height() / 2.0)};
}

QImage savedCardPicture(QSize canvasSize, const QColor& background, const QImage& picture, QPoint centre)
{
    QImage image(canvasSize, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.setDotsPerMeterX(kDotsPerMeter72Dpi);
    image.setDotsPerMeterY(kDotsPerMeter72Dpi);
    image.fill(background);
    if (!picture.isNull()) {
        QPainter painter(&image);
        painter.drawImage(cardPictureTopLeft(picture.size(), centre), picture);
    }
    return image;
}

bool isSavablePairName(const QString& pairName)
{
    if (pairName.isEmpty() || pairName.startsWith(u'.') || pairName.startsWith(u'\\'))
        return false;
    // The rows of the notice, background and back show these captions, and
    // the reading of a game hides a pair of that name behind them.
    for (const QString& caption : {Localisation::Txt_Copyright(), Localisation::Txt_Fond(), Localisation::Txt_Dos()}) {
        if (common::sameName(pairName, caption))
            return false;
    }
    const QString fileName = pairName + QStringLiteral("-1.txt");
    if (!common::isCheckedComponent(fileName))
        return false;
    const std::optional<common::CardFileName> split = common::splitCardFileName(fileName);
    return split && split->pairName == pairName;
}

SaveOutcome ActSauvF(const SaveState& state, QWidget* parent, const common::SwapOps& ops)
{
    SaveOutcome outcome;
    const SaveDialogContext context{state.nomJeuCour, parent};

    // The target: an existing game folder (and "Cartes" for a pair), not a link.
    const QFileInfo dossJeux = state.dossJeux.isEmpty() ? QFileInfo() : QFileInfo(state.dossJeux);
    QString gameFolder;
    QString target;
    bool usable = state.row >= 0 && Fncts::PasNil_Existe_Alias(dossJeux, true) && !state.nomJeuCour.isEmpty()
        && !common::isReadOnlyGame(state.nomJeuCour);
    if (usable) {
        gameFolder = common::checkedChildPath(dossJeux.filePath(), state.nomJeuCour);
        usable = isPlainFolder(gameFolder);
    }
    if (usable) {
        target = state.row > 2 ? QDir(gameFolder).filePath(common::kCartesFolderName) : gameFolder;
        usable = isPlainFolder(target);
    }
    if (!usable) {
        Fncts::BeepNbT(1);
        if (common::isReadOnlyGame(state.nomJeuCour)) {
            Fncts::MyDialogBox(common::fillMarks(Localisation::Txt_PasJeuDefaut(), {state.nomJeuCour}), QString(),
                               Localisation::Btn_Ok(), QString(), QString(), 1, parent);
        } else {
            platform::dialogs().plainMessage(QStringLiteral("Error ! Please contact the authors.\n"
                                                            "ActSauvF, DossJeux doesn't exist or NomJeuCour is ''!"),
                                             parent);
        }
        outcome.refused = true;
        return outcome;
    }

    QString name;
    QString suffix1;
    QString suffix2;
    switch (state.row) {
    case 0: name = QStringLiteral("Copyright"); break;
    case 1: name = common::kFondStem; break;
    case 2: name = common::kDosStem; break;
    default:
        name = state.pairName;
        suffix1 = state.unordered ? QStringLiteral("-1") : QStringLiteral("-A");
        suffix2 = state.unordered ? QStringLiteral("-2") : QStringLiteral("-B");
        if (!isSavablePairName(name)) {
            Fncts::BeepNbT(1);
            Fncts::MyDialogBox(name + u'\n' + Localisation::Txt_FichNonConform(), QString(), Localisation::Btn_Ok(),
                               QString(), QString(), 1, parent);
            outcome.refused = true;
            return outcome;
        }
        break;
    }
    if (const QStringList unread = unreadFilesAtStake(state); !unread.isEmpty()) {
        alerteFichiersNonLus(unread, parent);
        outcome.refused = true;
        return outcome;
    }

    // Copies of the modified sounds first: a card's own file may be replaced
    // before its sound is written, or the two cards may have exchanged files.
    // They go in the game's folder, which the cleaning of a card game looks
    // at for them (the notice, background and back rows hold no sound).
    std::array<SoundCopy, 2> copies{
        PrepSauvSon(state.cards[0].elt, gameFolder, QStringLiteral("TampSon1"), state.cards[0].kind,
                    state.cards[0].modified, ops),
        PrepSauvSon(state.cards[1].elt, gameFolder, QStringLiteral("TampSon2"), state.cards[1].kind,
                    state.cards[1].modified, ops)};

    common::FileSwap swap(state.row > 2 ? common::CleanScope::CardFiles : common::CleanScope::CardGame, ops);
    const auto prepare = [&](size_t n, const QString& suffix, const QString& otherFileName) {
        const SaveCardState& card = state.cards[n];
        const CardTarget cardTarget{target, name, suffix};
        PreparedCard prepared;
        if (card.kind == QLatin1String("CarteTypeImg")) {
            prepared.staged = stageImg(swap, savedCardPicture(state.canvasSize, state.coulFondCanv, card.picture,
                                                              card.centre),
                                       cardTarget, card.typeName, context);
            prepared.result = prepared.staged.extension;
        } else if (card.kind == QLatin1String("CarteTypeTxt")) {
            prepared.staged = stageTxt(swap, card.textContent, cardTarget, card.typeName, context);
            prepared.result = prepared.staged.extension;
        } else if (card.kind == QLatin1String("CarteTypeSon")) {
            prepared.staged = stageSon(swap, copies[n].path, cardTarget, card.typeName, context);
            prepared.result = prepared.staged.extension;
        } else if (!Fncts::PasNil_Existe_Alias(card.former, true) || !liesIn(card.former, target)
                   || (!otherFileName.isEmpty() && card.former.fileName() == otherFileName)) {
            // A cleared card whose file is gone, lies elsewhere, or is the
            // other card's new file. A file opened into the card since (and
            // left empty) is never its file.
            prepared.result = QStringLiteral(".");
        } else {
            Fncts::BeepNbT(1);
            const qint16 answer = Fncts::MyDialogBox(
                common::fillMarks(Localisation::Txt_SurEffFich(), {card.former.fileName()}), QString(),
                Localisation::Btn_NePasSupp(), Localisation::Btn_Supp(), QString(), 0, parent);
            if (answer != 2)
                return prepared;
            if (common::isFolderEntry(card.former.filePath())) {
                Fncts::BeepNbT(1);
                Fncts::MyDialogBox(Localisation::Txt_Supress_Imposs(), QString(), Localisation::Btn_Ok(), QString(),
                                   QString(), 1, parent);
                return prepared;
            }
            prepared.removal = swap.add();
            swap.removeAfter(prepared.removal, card.former.filePath());
            prepared.result = QStringLiteral(".");
        }
        return prepared;
    };

    PreparedCard card1;
    if (state.cards[0].modified) {
        card1 = prepare(0, suffix1, QString());
        if (card1.result.isEmpty())
            return outcome;
    } else {
        card1.result = keptExtension(state.cards[0].former);
        if (card1.result.isEmpty())
            return outcome;
    }
    PreparedCard card2;
    if (state.cards[1].modified) {
        card2 = prepare(1, suffix2, name + suffix1 + card1.result);
        if (card2.result.isEmpty()) {
            outcome.result1 = card1.result; // prepared, never written
            return outcome;
        }
    } else {
        card2.result = keptExtension(state.cards[1].former);
        if (card2.result.isEmpty())
            card2.result = card1.result.left(1);
    }

    // Every question answered and every new file written: swap them in, all
    // or nothing. A failed commit leaves the folder as it was and is one
    // failed save: one message (for the step that failed), the flags stay set
    // and the folder is not read again.
    const std::vector<common::FileSwap::Status> status = swap.commit();
    const bool committed = std::all_of(status.cbegin(), status.cend(),
                                       [](common::FileSwap::Status s) { return s == common::FileSwap::Status::Done; });
    if (!committed) {
        for (const PreparedCard* card : {&card1, &card2}) {
            if (card->staged.entry >= 0) {
                finishStaged(card->staged, status.at(size_t(card->staged.entry)), context);
            } else if (card->removal >= 0 && status.at(size_t(card->removal)) != common::FileSwap::Status::Undone) {
                Fncts::BeepNbT(1);
                Fncts::MyDialogBox(Localisation::Txt_Supress_Imposs(), QString(), Localisation::Btn_Ok(), QString(),
                                   QString(), 1, parent);
            }
        }
        return outcome;
    }
    copies = {};
    outcome.result1 = card1.result;
    outcome.result2 = card2.result;

    if (state.cards[0].modified && !card1.result.isEmpty()) {
        VrifEffAncElt(state.cards[0].former, target, name, suffix1, suffix2, card1.result, card2.result, context);
    }
    if (state.cards[1].modified && !card2.result.isEmpty()) {
        VrifEffAncElt(state.cards[1].former, target, name, suffix2, suffix1, card2.result, card1.result, context);
    }
    outcome.clearFlags = true;
    outcome.reread = true;
    outcome.rowToSelect = state.row > 2 ? name : state.rowText;
    return outcome;
}

} // namespace bdxcreator
