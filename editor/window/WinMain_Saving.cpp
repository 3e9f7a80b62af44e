// Saving the shown pair or item, the games popup's commands and the deletion
// of the current card game: the window hands its state to the card saving and
// the popup's handler, and applies what they decide.

#include "window/WinMain.h"

#include "window/CardSave.h"
#include "window/GameDeletion.h"
#include "window/GamesPopupCommands.h"

#include "app/App.h"

#include "Fncts/Paths.h"

#include <QCheckBox>
#include <QTextEdit>
#include <QTimer>

namespace bdxcreator {

// The window and the application object as the games popup's handler sees them.
class WinMainGamesPopupHost final : public GamesPopupHost
{
public:
    explicit WinMainGamesPopupHost(WinMain& window)
        : m_w(window)
    {
    }

    QWidget* parentWindow() override { return &m_w; }
    bool initProg() const override { return app()->initProg; }
    void setInitProg(bool on) override { app()->initProg = on; }
    QString nomJeuCour() const override { return m_w.NomJeuCour; }
    void setNomJeuCour(const QString& name) override { m_w.NomJeuCour = name; }
    int memPopJInd() const override { return m_w.MemPopJInd; }
    void setMemPopJInd(int row) override { m_w.MemPopJInd = qint16(row); }
    int popupIndex() const override { return m_w.PopupJeux()->ListIndex(); }
    int popupCount() const override { return m_w.PopupJeux()->ListCount(); }
    QString popupText(int row) const override { return m_w.PopupJeux()->List(row); }
    void selectPopupRow(int row) override { m_w.PopupJeux()->setListIndex(row); }
    bool gamesFolderUsable() const override { return Fncts::PasNil_Existe_Alias(app()->DossJeux, true); }
    bool VrifCartesSauvees() override { return m_w.VrifCartesSauvees(); }
    void FairePopCartes(bool usable, bool newGame, const QString& row) override
    {
        m_w.FairePopCartes(usable, newGame, row);
    }
    void setThrPt1(const QString& request) override { app()->ThrPt1 = request; }
    void showWinNomDossJeu() override { app()->ShowWinNomDossJeu(); }
    // After a refusal the handler reads the card game again as it selects
    // its row again.
    void SupprimJeuCcour() override { m_w.SupprimJeuCcour(); }
    void EnableMenuBoutons() override { m_w.appEnableMenuBoutons(); }
    void armTimerAct(int periodMs) override
    {
        m_w.TimerAct()->setInterval(periodMs);
        m_w.TimerAct()->setSingleShot(true);
        m_w.TimerAct()->start();
    }

private:
    WinMain& m_w;
};

void WinMain::PopupJeux_Change()
{
    WinMainGamesPopupHost host(*this);
    bdxcreator::PopupJeux_Change(host);
}

bool WinMain::SupprimJeuCcour()
{
    // The card game read is the one meant: a folder found in its place is not
    // removed. With none kept for the current name (a reading that found no
    // entry, or of another name), the card game is read first, so that the
    // question is about what the window then shows.
    if (!NomJeuCour.isEmpty() && (m_nomJeuLu != NomJeuCour || !m_jeuLu))
        relireJeuCour();
    const QString dossJeux = Fncts::IsNone(app()->DossJeux) ? QString() : app()->DossJeux.filePath();
    const std::optional<EntryIdentity> read = m_nomJeuLu == NomJeuCour ? m_jeuLu : std::nullopt;
    const GameDeletion deletion = bdxcreator::SupprimJeuCcour(dossJeux, NomJeuCour, read, MemPopJInd,
                                                              m_PopupJeux->List(MemPopJInd - 1), this,
                                                              m_hooks.deleteEntry, m_hooks.mountPoint);
    NomJeuCour = deletion.nomJeuCour;
    return deletion.refused;
}

void WinMain::relireJeuCour()
{
    FairePopCartes(Fncts::PasNil_Existe_Alias(app()->DossJeux, true), false, QString());
}

void WinMain::ActSauvF()
{
    // Editing ends first, so the text as edited is saved, and even when the
    // save is then refused.
    if (m_BevButtEditTxt->isChecked()) {
        m_BevButtEditTxt->setChecked(false);
        finEditionTexte();
    }
    const SaveOutcome outcome = bdxcreator::ActSauvF(etatSauvegarde(), this, m_hooks.saveOps);
    if (outcome.clearFlags) {
        DrapSauverCart1 = false;
        DrapSauverCart2 = false;
    }
    if (outcome.reread)
        FairePopCartes(true, false, outcome.rowToSelect);
    appEnableMenuBoutons();
}

void WinMain::finEditionTexte()
{
    ActBevButEdTxt(false, false);
}

SaveState WinMain::etatSauvegarde() const
{
    SaveState state;
    state.dossJeux = Fncts::IsNone(app()->DossJeux) ? QString() : app()->DossJeux.filePath();
    state.nomJeuCour = NomJeuCour;
    state.row = m_PopupCartes->ListIndex();
    state.rowText = m_PopupCartes->Text();
    state.pairName = m_TxtFieldNomC->text();
    state.unordered = !RdButtOrdo(0) || RdButtOrdo(0)->isChecked();
    state.shownUnordered = !PopOrdo.value(state.row);
    state.coulFondCanv = CoulFondCanv;
    state.canvasSize = m_CanvC1->size();

    SaveCardState& card1 = state.cards[0];
    card1.modified = DrapSauverCart1;
    card1.kind = TypCart1;
    card1.elt = C1_Elt;
    card1.former = m_fichAncien1;
    card1.picture = ImgCarte1;
    card1.centre = QPoint(Canv1X, Canv1Y);
    card1.typeName = m_PopMenuTypFichC1->Text();
    card1.unreadFile = m_fichNonLu1;
    if (TypCart1 == QLatin1String("CarteTypeTxt")) {
        card1.textContent = FaireFtext(texteTxtAreaC1(), EdTailleTextCart1, m_BevButtCentrTxt->isChecked(),
                                       m_ChBoxPrLgTitr->isChecked(), CoulTextCart1);
    }

    SaveCardState& card2 = state.cards[1];
    card2.modified = DrapSauverCart2;
    card2.kind = TypCart2;
    card2.elt = C2_Elt;
    card2.former = m_fichAncien2;
    card2.picture = ImgCarte2;
    card2.centre = QPoint(Canv2X, Canv2Y);
    card2.typeName = m_PopMenuTypFichC2->Text();
    card2.unreadFile = m_fichNonLu2;
    if (TypCart2 == QLatin1String("CarteTypeTxt"))
        card2.textContent = FaireFtext(TexteC2, EdTailleTextCart2, DrapCentrText2, DrapPrLgTitr2, CoulTextCart2);
    return state;
}

} // namespace bdxcreator
