// Giving every text card of the current card game the format of the text card
// shown, or an automatic size card by card, then reading the card game afresh.

#include "app/App.h"

#include "app/EditorTexts.h"
#include "app/TextImport.h"
#include "app/TextReformat.h"
#include "window/CardGameReading.h"

#include "Fncts/DialogBox.h"
#include "Fncts/FracTexte.h"
#include "Fncts/Paths.h"
#include "platform/BeepService.h"

namespace bdxcreator {

namespace {

// An existing folder, itself and not a link.
bool isFolderItself(const QString& path)
{
    const QFileInfo item(path);
    return !path.isEmpty() && !item.isSymLink() && item.isDir();
}

} // namespace

void App::ReFormatCtext()
{
    if (m_windowHost && !m_windowHost->VrifCartesSauvees())
        return;
    QWidget* const parent = dialogParent();
    const ShownTextCard card = shownTextCard ? shownTextCard() : ShownTextCard();

    const QString question = Fncts::FracTexte(Localisation::Txt_ReFormatCtext(), 1) + osKeyName()
        + Fncts::FracTexte(Localisation::Txt_ReFormatCtext(), 2);
    if (Fncts::MyDialogBox(question, QString(), Localisation::Btn_ReFormat(), Localisation::Btn_Annuler(), QString(),
                           0, parent)
        != 1)
        return;
    ReformatFormat format;
    format.keys = heldFittingKeys(card.shown, card.title);

    const QString game = m_windowHost ? m_windowHost->NomJeuCour() : QString();
    const QString root = Fncts::IsNone(DossJeux) ? QString() : DossJeux.absoluteFilePath();
    const QString cards = cardFolderPath(root, game);
    if (!Fncts::PasNil_Existe_Alias(DossJeux, true) || game.isEmpty() || !isFolderItself(gameFolderPath(root, game))
        || !isFolderItself(cards)) {
        platform::beeper().beep();
        Fncts::MyDialogBox(Localisation::Txt_ErrOpeSurDossJeu(), QString(), Localisation::Btn_Ok(), QString(),
                           QString(), 1, parent);
        return;
    }

    // The first three rows of the cards list make no header, and no text card
    // shown means no header either.
    format.headerFromSettings = card.shown && card.pairRow;
    format.header = card.header();
    reformatTextCards(cards, format, SaveDialogContext{game, parent});

    // The leading "\" makes the rebuilt games list read the card game afresh.
    if (gameFolderHooks.setNomJeuCour)
        gameFolderHooks.setNomJeuCour(QStringLiteral("\\") + game);
    if (gameFolderHooks.FairePopJeux)
        gameFolderHooks.FairePopJeux(true);
}

} // namespace bdxcreator
