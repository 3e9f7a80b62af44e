/*
 * Decides what a change of the games popup's selection does. A game row records itself as the row
 * to return to and calls FairePopCartes; a command row runs its dialog or deletion, then the
 * current name is compared with the one remembered before it: a difference posts a rebuild of the
 * list, none brings the selection back. Since selectPopupRow calls the handler again before it
 * returns, initProg is cleared around the selections that must only be recorded.
 */
#include "window/GamesPopupCommands.h"

#include "window/GameDeletion.h"
#include "app/EditorTexts.h"

#include "Fncts/Flags.h"
#include "platform/DialogService.h"

namespace bdxcreator {

namespace {

const QString kWhere = QStringLiteral("Please contact the authors.\nPopupJeux.Change\n");

// A current name never begins with a backslash; one that does is reported
// and loses that character.
void nameGuard(GamesPopupHost& host)
{
    const QString name = host.nomJeuCour();
    if (!name.startsWith(u'\\'))
        return;
    platform::dialogs().plainMessage(kWhere + QStringLiteral("NomJeuCour shouldn't be '") + name + u'\'',
                                     host.parentWindow());
    host.setNomJeuCour(name.mid(1));
}

// Only reports a mismatch: the command still runs, chosen by its position and not by its text.
void captionCheck(GamesPopupHost& host, int index, GamesRow row)
{
    const QString text = host.popupText(index);
    const QString caption = gamesRowCaption(row);
    if (text != caption)
        platform::dialogs().plainMessage(kWhere + text + QStringLiteral(" ≠ ") + caption, host.parentWindow());
}

} // namespace

// With 3 games count is 10: index 2 is below 3 and is a Game, index 3 leaves 7 and is a Separator,
// index 9 leaves 1 and is Rebuild. An index equal to count leaves 0, hence Invalid. The
// placeholder row of a list without games counts as a Game here.
GamesRow gamesRowAt(int index, int count)
{
    if (index < 0)
        return GamesRow::Invalid;
    if (index < count - 7)
        return GamesRow::Game;
    switch (count - index) {
    case 7:
    case 2: return GamesRow::Separator;
    case 6: return GamesRow::New;
    case 5: return GamesRow::Duplicate;
    case 4: return GamesRow::Rename;
    case 3: return GamesRow::Delete;
    case 1: return GamesRow::Rebuild;
    default: return GamesRow::Invalid;
    }
}

QString gamesRowCaption(GamesRow row)
{
    switch (row) {
    case GamesRow::New: return Localisation::Btn_NouvJeuC();
    case GamesRow::Duplicate: return Localisation::Btn_DupliqJeuC();
    case GamesRow::Rename: return Localisation::Btn_RenomJeuC();
    case GamesRow::Delete: return Localisation::Btn_SuppJeuC();
    case GamesRow::Rebuild: return Localisation::Btn_RefaireMenuJ();
    case GamesRow::Game:
    case GamesRow::Separator:
    case GamesRow::Invalid: break;
    }
    return {};
}

void PopupJeux_Change(GamesPopupHost& host)
{
    // While initProg is false a change only records the row, with no question and no loading; the
    // selections below rely on it.
    if (!host.initProg()) {
        nameGuard(host);
        host.setMemPopJInd(host.popupIndex());
        return;
    }
    if (gamesRowAt(host.popupIndex(), host.popupCount()) == GamesRow::Separator) {
        // A separator is no choice: back to the row left, asking nothing.
        host.setInitProg(false);
        host.selectPopupRow(host.memPopJInd());
        host.setInitProg(true);
        return;
    }
    if (!host.VrifCartesSauvees()) {
        // Back to the row the user left; that selection only records it.
        nameGuard(host);
        host.setInitProg(false);
        host.selectPopupRow(host.memPopJInd());
        host.setInitProg(true);
        return;
    }
    const int index = host.popupIndex();
    const int count = host.popupCount();
    const GamesRow row = gamesRowAt(index, count);

    if (row == GamesRow::Game) {
        host.setMemPopJInd(index);
        const QString text = host.popupText(index);
        bool newGame = false;
        // The placeholder row: no game is current, and newGame stays false.
        if (text.startsWith(QStringLiteral("\\\\"))) {
            host.setNomJeuCour(QString());
        } else if (text != host.nomJeuCour()) {
            newGame = true;
            host.setNomJeuCour(text);
        }
        host.FairePopCartes(host.gamesFolderUsable(), newGame, QString());
        return;
    }

    // Must come before the name is remembered, or the loss of the backslash would look like a
    // change and post a rebuild.
    nameGuard(host);
    QString remembered = host.nomJeuCour();
    const QString current = remembered;
    if (row != GamesRow::Invalid)
        captionCheck(host, index, row);
    switch (row) {
    // ThrPt1 carries the request: a mark (+, d or r), a tab, then a name. It must be set before
    // the modal dialog opens, which reads it.
    case GamesRow::New:
        host.setThrPt1(QStringLiteral("+\t") + Localisation::Txt_MonNouvJeu());
        host.showWinNomDossJeu();
        break;
    case GamesRow::Duplicate:
        host.setThrPt1(QStringLiteral("d\t") + current + Localisation::Txt_Bis());
        host.showWinNomDossJeu();
        break;
    case GamesRow::Rename:
        if (!refuseProtectedGame(current, false, host.parentWindow())) {
            host.setThrPt1(QStringLiteral("r\t") + current);
            host.showWinNomDossJeu();
        }
        break;
    case GamesRow::Delete:
        if (!refuseProtectedGame(current, true, host.parentWindow()))
            host.SupprimJeuCcour();
        break;
    case GamesRow::Rebuild:
        // No name holds a backslash: the rebuild is always posted.
        remembered = QStringLiteral("\\");
        break;
    case GamesRow::Invalid:
        platform::dialogs().plainMessage(kWhere + QStringLiteral("Me.ListIndex = ") + QString::number(index)
                                             + QStringLiteral("\nMe.ListCount = ") + QString::number(count),
                                         host.parentWindow());
        break;
    case GamesRow::Game:
    case GamesRow::Separator:
        break;
    }

    // Also true when a deletion left an empty name, or a name with the reload marker for a partly
    // removed folder.
    if (host.nomJeuCour() != remembered) {
        // The list is rebuilt by the action timer, once this handler is over.
        Fncts::DrapMenu = false;
        // Left false on return: from here on, changes of the selection are only recorded until
        // initProg is set again.
        host.setInitProg(false);
        host.EnableMenuBoutons();
        host.setThrPt1(QStringLiteral("FairePopMjeux"));
        host.armTimerAct(10);
    } else if (host.memPopJInd() != index) {
        // Back to the row left; a command row would only run again.
        host.selectPopupRow(host.memPopJInd());
    }
}

} // namespace bdxcreator
