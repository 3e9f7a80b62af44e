/*
 * Fills the games popup and the cards popup from the disk and loads the pair of cards behind the
 * chosen row. FairePopCartes leaves three lists indexed by popup row, and PopupCartes_Change looks
 * up each card's file through them, so rows and lists must be replaced together. The disk listings
 * go through runOffMainThread, and the widgets are filled after it. Before another pair is shown
 * VrifCartesSauvees has to agree, and the flags DrapSauverCart1 and DrapSauverCart2 carry the
 * unsaved state between these methods. Several methods hand their work to a function in m_hooks
 * when one is set.
 */
#include "window/WinMain.h"

#include "app/App.h"
#include "app/ControlEnabling.h"
#include "app/EditorTexts.h"
#include "window/CardGameReading.h"
#include "window/ControlEventsOff.h"
#include "window/GamesList.h"
#include "window/PairShowing.h"
#include "window/StoreDialogs.h"

#include "FolderOps.h"
#include "Fncts/Paths.h"

#include <QImageReader>
#include <QLabel>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTextCharFormat>
#include <QTextEdit>

// The current card game in the window: the games popup, the reading of the
// game's folder into the cards popup, showing the chosen row, and the
// unsaved-cards question.

namespace bdxcreator {

namespace {

// The games list's rows; its separators are shown, counted and never chosen.
void addGamesRows(PopupMenu* popup, const GamesList& list)
{
    // Null when the popup's model is of another kind: the rows are still added, but no separator
    // is disabled.
    auto* model = qobject_cast<QStandardItemModel*>(popup->model());
    for (qsizetype row = 0; row < list.rows.size(); ++row) {
        popup->AddRow(list.rows.at(row));
        if (!list.separatorRows.contains(row))
            continue;
        if (QStandardItem* item = model ? model->item(popup->ListCount() - 1) : nullptr)
            item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    }
}

// The last dot decides and stays in the result, in lower case: "Chat.PNG" gives ".png". A name
// without a dot, or whose only dot comes first as in ".png", counts as having no extension.
QString extensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot).toLower();
}

} // namespace

QString WinMain::racineJeux() const
{
    const QFileInfo& root = app()->DossJeux;
    return root.filePath().isEmpty() ? QString() : root.absoluteFilePath();
}

void WinMain::FairePopJeux(bool rootUsable)
{
    if (m_hooks.FairePopJeux) {
        m_hooks.FairePopJeux(rootUsable);
        return;
    }
    std::vector<ListedItem> entries;
    if (rootUsable) {
        const QString root = racineJeux();
        // The lambda fills the local list by reference, so this relies on the call returning only
        // when the lambda is done.
        common::runOffMainThread([&] {
            entries = listGamesRoot(root);
            return true;
        });
    }
    const GamesList list = buildGamesList(rootUsable, entries, NomJeuCour);
    // The old rows go before the message: it is shown over an empty list.
    m_PopupJeux->DeleteAllRows();
    tellGamesListMessage(list.message, this);
    addGamesRows(m_PopupJeux, list);
    m_PopupJeux->setListIndex(int(list.selectedRow));
}

void WinMain::FairePopCartes(bool rootUsable, bool alerts, const QString& rowToSelect)
{
    // Forgotten before the hook is tried, so the last game's name and identity do not stay when a
    // hook does the work.
    m_nomJeuLu.clear();
    m_jeuLu.reset();
    if (m_hooks.FairePopCartes) {
        m_hooks.FairePopCartes(rootUsable, alerts, rowToSelect);
        return;
    }
    DrapAlrtTaillImg = true;
    m_LabNbCartes->setText(Localisation::Txt_Attente());

    const QString root = racineJeux();
    const QString game = NomJeuCour;
    // Without a usable root or a chosen game the listing stays empty, yet the reading below still
    // runs and supplies the rows and the label texts.
    CardGameListing listing;
    if (rootUsable && !game.isEmpty() && !root.isEmpty()) {
        common::runOffMainThread([&] {
            listing = listCardGame(root, game);
            return true;
        });
    }
    ReadingRequest request;
    request.gameName = game;
    request.rootUsable = rootUsable;
    request.alerts = alerts;
    request.rowToSelect = rowToSelect;
    request.liveEvents = app()->initProg;
    m_nomJeuLu = game;
    m_jeuLu = listing.identity;
    const CardGameReading reading = readCardGame(listing, request, readingAlert(this));

    PopC1ext = reading.PopC1ext;
    PopC2ext = reading.PopC2ext;
    PopOrdo = reading.PopOrdo;
    m_PopupCartes->DeleteAllRows();
    for (const QString& row : reading.rows)
        m_PopupCartes->AddRow(row);

    if (!root.isEmpty())
        offerDeletions(reading, root, game, readingDeletionDialogs(this));

    m_LabNbCartes->setText(reading.countsText);
    m_LabScore->setText(reading.scoreText);
    // Has to come last: the popup's Change leads to PopupCartes_Change, which looks the row up in
    // PopC1ext, PopC2ext and PopOrdo.
    m_PopupCartes->setListIndex(int(reading.selectedRow));
}

void WinMain::PopupCartes_Change()
{
    App* a = app();
    if (!a->initProg) {
        MemPopCInd = qint16(m_PopupCartes->ListIndex());
        return;
    }
    if (m_hooks.PopupCartes_Change) {
        m_hooks.PopupCartes_Change();
        return;
    }
    if (!VrifCartesSauvees()) {
        {
            // The popup already shows the new row. It goes back to the remembered one with events
            // off, or this method would run again and repeat the question.
            const ControlEventsOff off;
            m_PopupCartes->setListIndex(MemPopCInd);
        }
        m_CanvFocus->setFocus();
        return;
    }
    m_CanvFocus->setFocus();
    m_cartesOubliees = false;
    TypCart1.clear();
    TypCart2.clear();
    m_fichNonLu1.clear();
    m_fichNonLu2.clear();
    ReDimCanv();

    const int row = m_PopupCartes->ListIndex();
    MemPopCInd = qint16(row);
    const QString text = m_PopupCartes->List(row);

    // Row -1, nothing chosen, and a row past the list both count as not ordered.
    const bool ordered = row >= 0 && row < PopOrdo.size() && PopOrdo.at(row);
    RowFiles files;
    const QString root = Fncts::PasNil_Existe_Alias(a->DossJeux, true) ? racineJeux() : QString();
    if (row >= 0 && !root.isEmpty() && !NomJeuCour.isEmpty())
        files = rowFiles(row, text, PopC1ext.value(row), PopC2ext.value(row), ordered);
    const QString path1 = root.isEmpty() ? QString() : cardFilePath(root, NomJeuCour, files.card1);
    const QString path2 = root.isEmpty() ? QString() : cardFilePath(root, NomJeuCour, files.card2);

    {
        const ControlEventsOff off;
        m_TxtFieldNomC->setText(text);
    }

    C1_Elt = path1.isEmpty() ? QFileInfo() : QFileInfo(path1);
    const QString ext1 = extensionOf(path1);
    if (row == 0) {
        CreerCopyR(C1_Elt, ext1);
        DrapSauverCart1 = false;
    } else {
        // A card that misfits counts as unsaved as soon as it is loaded, before the user changes
        // anything.
        DrapSauverCart1 = card1Misfits(row, CreerCarte(true, C1_Elt, ext1));
    }
    C2_Elt = path2.isEmpty() ? QFileInfo() : QFileInfo(path2);
    DrapSauverCart2 = card2Misfits(row, CreerCarte(false, C2_Elt, extensionOf(path2)));
    m_fichAncien1 = C1_Elt;
    m_fichAncien2 = C2_Elt;
    m_carteEffacee1 = false;
    m_carteEffacee2 = false;

    {
        const ControlEventsOff off;
        if (QRadioButton* button = RdButtOrdo(ordered ? 1 : 0))
            button->setChecked(true);
    }

    // Both flags were just set by the loading, so here they mean a misfit. A false answer keeps
    // the warning away until FairePopCartes sets DrapAlrtTaillImg again.
    if (DrapAlrtTaillImg && (DrapSauverCart1 || DrapSauverCart2))
        DrapAlrtTaillImg = sizeWarningStaysOn(this);

    m_CanvC1->update();
    m_CanvC2->update();
    appEnableMenuBoutons();
    if (row == 0) {
        QTextCursor cursor = m_TxtAreaC1->textCursor();
        cursor.setPosition(0);
        m_TxtAreaC1->setTextCursor(cursor);
    }
    // Said over the pair as shown, its unread cards empty.
    if (row > 2 && (!m_fichNonLu1.isEmpty() || !m_fichNonLu2.isEmpty())) {
        QStringList unread;
        for (const QString& path : {m_fichNonLu1, m_fichNonLu2}) {
            if (!path.isEmpty())
                unread << QFileInfo(path).fileName();
        }
        alerteFichiersNonLus(unread, this);
    }
    m_CanvFocus->setFocus();
}

void WinMain::CreerCopyR(const QFileInfo& item, const QString& extension)
{
    QString text;
    if (extension.isEmpty()) {
        TypCart1.clear();
    } else {
        text = readNoticeArea(item.absoluteFilePath());
        TypCart1 = QLatin1String(kCarteTypeTxt);
    }
    ImgOrg1 = QImage();
    ImgCarte1 = QImage();
    {
        const ControlEventsOff off;
        // setPlainText keeps the cursor's character format: a text card's
        // pixel size and title weight would carry over to the notice.
        m_TxtAreaC1->setCurrentCharFormat(QTextCharFormat());
        m_TxtAreaC1->setPlainText(text);
    }
    m_CanvFocus->setFocus();
    // Disabling a widget that has the focus makes Qt take the focus from it, and enabling it does
    // not give it back; PopupCartes_Change sets it again at its end.
    m_CanvFocus->setEnabled(false);
    m_CanvFocus->setEnabled(true);
    FairePopTypeFichC(true, extension);
}

// Returns true when the caller may replace the cards: nothing was unsaved, or the user agreed to
// drop them. Text editing is ended first, even if the user then keeps the cards.
bool WinMain::VrifCartesSauvees()
{
    if (m_hooks.VrifCartesSauvees)
        return m_hooks.VrifCartesSauvees();
    if (m_BevButtEditTxt->isChecked()) {
        m_BevButtEditTxt->setChecked(false);
        ActBevButEdTxt(false, false);
    }
    if (!DrapSauverCart1 && !DrapSauverCart2)
        return true;
    if (!dropUnsavedCards(this))
        return false;
    DrapSauverCart1 = false;
    DrapSauverCart2 = false;
    // The dropped cards are still on screen; PopupCartes_Change clears this mark once it goes on
    // to load a row.
    m_cartesOubliees = true;
    // Save follows the flags at once, while the caller's command runs.
    appEnableMenuBoutons();
    return true;
}

} // namespace bdxcreator
