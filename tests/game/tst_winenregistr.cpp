/*
 * Tests the dialog that ends a game: it takes a name for the scores, lets the player choose the
 * next card game and number of cards, and hands the result to the host. Most tests set the host's
 * fields, show the scores, fetch the dialog, answer it, and read the outcome from the host's
 * table, its menu items and the scores file. The dialog, the scores window and the menu flag are
 * reached through globals, so init and cleanup rebuild the host and the test doubles around each
 * test. The last tests call VerifierScore, which ranks a time and shows the dialog itself.
 */
#include "ScoresTestHost.h"
#include "PlatformDoubles.h"

#include "windows/ScoresDisplay.h"
#include "windows/WinEnregistr.h"
#include "windows/WinScores.h"
#include "windows/WindowKit.h"

#include "Fncts/Flags.h"
#include "Localisation.h"
#include "MessageTexts.h"
#include "ModalCloser.h"
#include "TimeText.h"
#include "platform/Ticks.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

using brindlex::ScoresTable;
using brindlex::WinEnregistr;

namespace {

// Entry i has the name "Ni" and a time of 10 + i seconds, already in order: entry 3 is "N3" with
// 00:00:13'00 and 0000013.00. The ranking tests rely on these times. Places from count on keep
// their default content.
ScoresTable namedTable(int count)
{
    ScoresTable t;
    for (int i = 0; i < count; ++i) {
        t.MNom[i] = QStringLiteral("N%1").arg(i);
        t.MChrono[i] = QStringLiteral("00:00:%1'00").arg(10 + i);
        t.MScore[i] = QStringLiteral("00000%1.00").arg(10 + i);
    }
    return t;
}

// Runs step once the dialog shows modally.
void whenShown(std::function<void(WinEnregistr&)> step)
{
    // The timer outlives this function, so it is made on the heap. With an interval of 0 it fires
    // on each pass of the event loop, the dialog's own modal loop included, which is how the step
    // gets to run while the caller is blocked.
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        WinEnregistr* dialog = brindlex::winEnregistr();
        // The pointer can be null until a dialog exists, and a dialog can exist before it is
        // shown; in both cases the timer simply tries again.
        if (dialog != nullptr && dialog->isVisible()) {
            // Stopped before the step, which may let events run and would otherwise be entered a
            // second time. deleteLater is needed because the timer is still inside its own signal.
            timer->stop();
            timer->deleteLater();
            const testsupport::ModalCloser closer(dialog);
            step(*dialog);
        }
    });
    timer->start();
}

QStringList rows(const QComboBox& popup)
{
    QStringList texts;
    for (int i = 0; i < popup.count(); ++i)
        texts << popup.itemText(i);
    return texts;
}

// One mark for each menu entry, the separator included, so the positions match the rows given to
// setGamesMenu: four entries give four marks.
QList<bool> checks(const testsupport::ScoresTestHost& host)
{
    QList<bool> marks;
    for (const auto& item : host.gameItems)
        marks << item->isChecked();
    return marks;
}

} // namespace

// Data that must be new for each test sits behind pointers, remade in init and dropped in cleanup.
// The temporary folder and the speed last for the whole run.
class TstWinEnregistr : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    // Held by pointer so that its scope begins in initTestCase and ends in cleanupTestCase instead
    // of following the life of the test object.
    std::unique_ptr<platform::ScopedSpeed> m_speed;
    std::unique_ptr<testsupport::ScoresTestHost> m_host;
    std::unique_ptr<testsupport::CountingBeeper> m_beeper;
    std::unique_ptr<testsupport::ScriptedDialogs> m_dialogs;

    QString jeux() const { return m_tmp.filePath(QStringLiteral("DurazEdezi")); }
    QString pref() const { return m_tmp.filePath(QStringLiteral("Prefs")); }
    // Asks for the current dialog at each call instead of keeping it, since an answered dialog is
    // destroyed and the next use makes another. Do not hold the reference across an answer and a
    // return to the event loop.
    WinEnregistr& dialog() { return *brindlex::winEnregistr(); }
    // Reads the name column of the scores list as displayed, not the host's table. This is what
    // lets the tests tell a name that is only previewed from one that is recorded. The row must
    // exist.
    QString previewName(int row) const
    {
        return brindlex::winScores()->ListeScores()->topLevelItem(row)->text(1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_speed = std::make_unique<platform::ScopedSpeed>(0.0);
    }
    void init()
    {
        // Tests delete game folders and write scores files, so both folders are removed and built
        // again. A file left by one test would spoil the checks that no scores file was written.
        QDir(jeux()).removeRecursively();
        QDir(pref()).removeRecursively();
        // "Perso & Co" is created on disk but left out of the menu below; it serves the tests
        // where the current game has no menu entry.
        for (const char* game : {"Classic", "Fruits & Légumes", "Ani#Chats", "Perso & Co"})
            QVERIFY(QDir().mkpath(QDir(jeux()).filePath(QString::fromUtf8(game))));
        QVERIFY(QDir().mkpath(pref()));
        // This flag is global and the open dialog holds it false. It is set again here so that a
        // test that stopped halfway does not block the next one.
        Fncts::DrapMenu = true;
        m_beeper = std::make_unique<testsupport::CountingBeeper>();
        m_dialogs = std::make_unique<testsupport::ScriptedDialogs>();
        m_host = std::make_unique<testsupport::ScoresTestHost>();
        m_host->dossierPref = QFileInfo(pref());
        m_host->dossierJeux = QFileInfo(jeux());
        m_host->dossJeuCourant = QFileInfo(QDir(jeux()).filePath(QStringLiteral("Classic")));
        m_host->pathJeuCourant = QStringLiteral("\\DurazEdezi\\Classic");
        // The texts are written as menus need them, where "&&" shows one "&". The last argument is
        // the entry ticked at the start, here "Classic"; the tests pass -1 for none.
        m_host->setGamesMenu({QStringLiteral("Classic"), QStringLiteral("Fruits && Légumes"), QStringLiteral("-"),
                              QStringLiteral("Ani#Chats")},
                             0);
        // The four choices stand for 12, 16, 24 and 32 cards in that order, so index 1 ticks 16
        // cards.
        m_host->optSmNbC[1].setChecked(true);
    }
    void cleanup()
    {
        // The host goes first, while the dialog and beep doubles are still in place for whatever
        // its destruction sets off.
        m_host.reset();
        m_dialogs.reset();
        m_beeper.reset();
    }
    void cleanupTestCase() { m_speed.reset(); }

    void verifTexte_removesLineEndsTabsAndNulAndCutsByCharacters_data();
    void verifTexte_removesLineEndsTabsAndNulAndCutsByCharacters();
    void opening_fillsTheChoicesAndHoldsBackWhatItMust();
    void opening_addsTheCurrentGameWhenTheMenuLacksIt();
    void nameRule_cleansWithOneBeepAndPreviewsTheName_data();
    void nameRule_cleansWithOneBeepAndPreviewsTheName();
    void answer_recordsTheNameAtItsPlace_data();
    void answer_recordsTheNameAtItsPlace();
    void answer_emptyNameAsksFirst();
    void answer_appliesTheNextDeal_data();
    void answer_appliesTheNextDeal();
    void answer_missingFolderAppliesNothing_data();
    void answer_missingFolderAppliesNothing();
    void answer_gamesFolderMissingStillRecordsTheScore();
    void loadMode_choosesWithoutNameOrScores();
    void placement_keepsTheDialogOnScreen_data();
    void placement_keepsTheDialogOnScreen();
    void verifierScore_ranksShowsTheDialogAndDealsAgain_data();
    void verifierScore_ranksShowsTheDialogAndDealsAgain();
    void verifierScore_automaticDealingOnlyDealsAgain();
};

void TstWinEnregistr::verifTexte_removesLineEndsTabsAndNulAndCutsByCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    const QString forty = QString(40, u'a');
    // The unwanted characters are dropped and not replaced by blanks, so the letters on each side
    // join up. The backslash and the accented letter stay.
    QTest::newRow("line ends, tabs and NUL") << QStringLiteral("An\r\na\tZo") + QChar(0) + QStringLiteral("ë\\")
                                            << QStringLiteral("AnaZoë\\");
    QTest::newRow("blanks stay") << QStringLiteral("  ") << QStringLiteral("  ");
    QTest::newRow("40 characters stay") << forty << forty;
    QTest::newRow("41 characters") << forty + u'b' << forty;
    // The emoji takes two UTF-16 units, so this text has 40 characters in 41 units before the "x".
    // A cut by units would keep half of the emoji; a cut by characters keeps it whole and drops
    // the "x".
    QTest::newRow("a character outside the basic plane counts once")
        << QString(39, u'a') + QStringLiteral("😀x") << QString(39, u'a') + QStringLiteral("😀");
    // The 40 letters fill the limit and the emoji is character 41. It must go entirely, as keeping
    // one of its two units would leave an invalid string.
    QTest::newRow("never half a character") << QString(40, u'a') + QStringLiteral("😀") << forty;
}

void TstWinEnregistr::verifTexte_removesLineEndsTabsAndNulAndCutsByCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QCOMPARE(brindlex::VerifTexte(text, 40), cleaned);
}

void TstWinEnregistr::opening_fillsTheChoicesAndHoldsBackWhatItMust()
{
    m_host->setGamesMenu({QStringLiteral("Classic"), QStringLiteral("Fruits && Légumes"), QStringLiteral("-"),
                          QStringLiteral("Ani#Chats")},
                         1);
    // The host is fully set before the dialog is fetched, because the lists, the name and the
    // preview are filled from it at the opening.
    m_host->nbCartes = 24;
    m_host->rang = 3;
    m_host->nomRecord = QStringLiteral("Zoë");
    m_host->table = namedTable(20);
    brindlex::winScores()->AfficherScores(false);

    WinEnregistr& d = dialog();
    // The "&&" of the menu is read back as a single "&", and the separator keeps a row of its own.
    // Rows in this list therefore have the same numbers as entries in the menu.
    QCOMPARE(rows(*d.PopupJeux()), (QStringList{QStringLiteral("Classic"), QStringLiteral("Fruits & Légumes"),
                                                QStringLiteral("-"), QStringLiteral("Ani#Chats")}));
    QCOMPARE(d.PopupJeux()->currentIndex(), 1);
    QCOMPARE(rows(*d.PopupDistrib()), (QStringList{Localisation::Menu_12Cartes(), Localisation::Menu_16Cartes(),
                                                   Localisation::Menu_24Cartes(), Localisation::Menu_32Cartes()}));
    QCOMPARE(d.PopupDistrib()->currentIndex(), 2);
    QVERIFY(d.Txt_F_Nom()->isEnabled());
    QCOMPARE(d.Txt_F_Nom()->text(), QStringLiteral("Zoë"));
    // The proposed name is selected as a whole, so that typing replaces it at once.
    QCOMPARE(d.Txt_F_Nom()->selectedText(), QStringLiteral("Zoë"));
    // The name already appears at place 4, index 3, before any answer. The table itself is not
    // changed until the answer.
    QCOMPARE(previewName(3), QStringLiteral("Zoë"));
    QVERIFY(d.DrapMovableModal);
    // While the dialog waits, the menus, the card list and the scores' reset button are all held
    // back, so nothing else can change the game or the table it is about to write to. The answer
    // gives them back.
    QVERIFY(!Fncts::DrapMenu);
    QVERIFY(!m_host->listeCartesEnabled);
    QVERIFY(!brindlex::winScores()->BoutonReset()->isEnabled());
    QCOMPARE(m_beeper->count.load(), 0);
    QCOMPARE(d.size(), QSize(553, 308));
}

void TstWinEnregistr::opening_addsTheCurrentGameWhenTheMenuLacksIt()
{
    // With no entry ticked, the current game is added after a separator of its own: two menu rows,
    // "-" at row 2 and the game at row 3, which becomes the selected row.
    m_host->setGamesMenu({QStringLiteral("Classic"), QStringLiteral("Ani#Chats")}, -1);
    m_host->pathJeuCourant = QStringLiteral("\\DurazEdezi\\Perso & Co");
    // 20 is none of the four numbers offered, so no row is selected instead of a wrong one.
    m_host->nbCartes = 20;
    // A negative rang means that the time earned no place. The name is still displayed but cannot
    // be edited.
    m_host->rang = -1;
    m_host->nomRecord = QStringLiteral("Ana");
    m_host->table = namedTable(20);
    brindlex::winScores()->AfficherScores(true);

    WinEnregistr& d = dialog();
    QCOMPARE(rows(*d.PopupJeux()), (QStringList{QStringLiteral("Classic"), QStringLiteral("Ani#Chats"),
                                                QStringLiteral("-"), QStringLiteral("Perso & Co")}));
    QCOMPARE(d.PopupJeux()->currentIndex(), 3);
    QCOMPARE(d.PopupDistrib()->currentIndex(), -1);
    QVERIFY(!d.Txt_F_Nom()->isEnabled());
    QCOMPARE(d.Txt_F_Nom()->text(), QStringLiteral("Ana"));
    QCOMPARE(previewName(0), QStringLiteral("N0")); // nothing to record: the list is not touched
}

void TstWinEnregistr::nameRule_cleansWithOneBeepAndPreviewsTheName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("beeps");
    // A line end and a tab are both removed, yet one beep is expected: it counts changes to the
    // field, not characters. Writing the cleaned text back must not beep again.
    QTest::newRow("pasted lines") << QStringLiteral("Ana\nB\teth") << QStringLiteral("AnaBeth") << 1;
    QTest::newRow("41 characters") << QString(41, u'x') << QString(40, u'x') << 1;
    QTest::newRow("40 characters") << QString(40, u'x') << QString(40, u'x') << 0;
}

void TstWinEnregistr::nameRule_cleansWithOneBeepAndPreviewsTheName()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(int, beeps);
    m_host->rang = 5;
    brindlex::winScores()->AfficherScores(false);
    // Setting the text triggers the same check as typing or pasting. The field is corrected on the
    // spot, and the preview shows the corrected text and not what was entered.
    dialog().Txt_F_Nom()->setText(typed);
    QCOMPARE(dialog().Txt_F_Nom()->text(), kept);
    QCOMPARE(m_beeper->count.load(), beeps);
    QCOMPARE(previewName(5), kept);
}

void TstWinEnregistr::answer_recordsTheNameAtItsPlace_data()
{
    QTest::addColumn<int>("rang");
    QTest::addColumn<QString>("last");
    // A score at the first place pushes all the others down by one. The table has 20 places, so
    // "N19" drops out and "N18" becomes the last.
    QTest::newRow("place 1") << 0 << QStringLiteral("N18");
    // At the last place there is nothing below to push: the new name replaces "N19" and the places
    // above do not move.
    QTest::newRow("place 20") << 19 << QStringLiteral("Zoë & Ana");
}

void TstWinEnregistr::answer_recordsTheNameAtItsPlace()
{
    QFETCH(int, rang);
    QFETCH(QString, last);
    m_host->table = namedTable(20);
    m_host->rang = qint16(rang);
    // 83.25 seconds are 1 minute, 23 seconds and 25 hundredths, hence 00:01:23'25 for the time and
    // 0000083.25, padded with zeros, for the score.
    m_host->tpsChrono = 83.25;
    brindlex::winScores()->AfficherScores(false);
    // A guarded pointer, because the answer leads to the dialog's destruction. It becomes null by
    // itself, which the last line of the test waits for.
    QPointer<WinEnregistr> d = &dialog();
    d->Txt_F_Nom()->setText(QStringLiteral("Zoë & Ana"));
    d->BoutonOui()->click();

    const ScoresTable& t = m_host->table;
    QCOMPARE(t.MNom[rang], QStringLiteral("Zoë & Ana"));
    QCOMPARE(t.MChrono[rang], QStringLiteral("00:01:23'25"));
    QCOMPARE(t.MScore[rang], QStringLiteral("0000083.25"));
    QCOMPARE(t.MNom[19], last);
    if (rang > 0)
        QCOMPARE(t.MNom[rang - 1], QStringLiteral("N%1").arg(rang - 1));
    else
        QCOMPARE(t.MNom[1], QStringLiteral("N0"));
    ScoresTable onDisk;
    QCOMPARE(brindlex::ScoresFile::Read(m_host->scoresFilePath(), onDisk), brindlex::ScoresFile::ReadResult::Ok);
    // The file must hold the same table as the host, so the recording is written at once and read
    // back here on its own.
    QVERIFY(onDisk == t);
    // The place is kept after the recording, so the new entry remains selected in the scores list.
    QCOMPARE(m_host->rang, qint16(rang));
    QVERIFY(brindlex::winScores()->ListeScores()->topLevelItem(rang)->isSelected());
    QCOMPARE(previewName(rang), QStringLiteral("Zoë & Ana"));
    QVERIFY(m_host->reponseAlerte);
    QCOMPARE(m_host->nomRecord, QStringLiteral("Zoë & Ana"));
    QVERIFY(Fncts::DrapMenu);
    QVERIFY(m_host->listeCartesEnabled);
    QVERIFY(brindlex::winScores()->BoutonReset()->isEnabled());
    QTRY_VERIFY(d.isNull()); // the next use makes a new dialog
}

void TstWinEnregistr::answer_emptyNameAsksFirst()
{
    m_host->table = namedTable(20);
    m_host->rang = 2;
    m_host->tpsChrono = 11.0;
    m_host->nomRecord = QStringLiteral("Ana");
    brindlex::winScores()->AfficherScores(false);
    WinEnregistr& d = dialog();
    d.Txt_F_Nom()->clear();

    // Answer 2 is the button that goes back to enter a name. The dialog must stay open and the
    // menus stay blocked, with nothing written.
    m_dialogs->answers = {2};
    d.ClicButt(true);
    QCOMPARE(m_beeper->count.load(), 1);
    QCOMPARE(m_dialogs->boxes.size(), size_t(1));
    QCOMPARE(m_dialogs->boxes[0].request.message, Localisation::Txt_EntrezVotreNom());
    QCOMPARE(m_dialogs->boxes[0].request.actionCaption, Localisation::Btn_Continuer());
    QCOMPARE(m_dialogs->boxes[0].request.cancelCaption, Localisation::Btn_EntrerNom());
    QVERIFY(d.DrapMovableModal); // still waiting for a name
    QVERIFY(!Fncts::DrapMenu);

    // Answer 1 goes on without a name. The score is given up: no place, no name kept, the table
    // unchanged and no file, but the rest of the answer still counts and reponseAlerte is true.
    m_dialogs->answers = {1};
    d.ClicButt(true);
    QVERIFY(m_host->table == namedTable(20));
    QVERIFY(!QFile::exists(m_host->scoresFilePath()));
    QCOMPARE(m_host->rang, qint16(-1));
    QVERIFY(m_host->nomRecord.isEmpty());
    QCOMPARE(previewName(2), QStringLiteral("N2")); // the preview is gone
    QVERIFY(brindlex::winScores()->ListeScores()->selectedItems().isEmpty());
    QVERIFY(m_host->reponseAlerte);
}

void TstWinEnregistr::answer_appliesTheNextDeal_data()
{
    QTest::addColumn<int>("gameRow");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QList<bool>>("marks");

    QTest::newRow("another game of the menu") << 1 << QStringLiteral("Fruits & Légumes")
                                              << QStringLiteral("\\DurazEdezi\\Fruits & Légumes")
                                              << QList<bool>{false, true, false, false};
    // The menu has rows 0 to 3; the dialog adds a separator at row 4 and the current game at row
    // 5. As this game has no menu entry, no item is ticked afterwards.
    QTest::newRow("the current game's own row") << 5 << QStringLiteral("Perso & Co")
                                                << QStringLiteral("\\DurazEdezi\\Perso & Co")
                                                << QList<bool>{false, false, false, false};
    // Row 4 is the separator that was added along with the current game. Unlike the separator of
    // the menu itself, choosing it means the current game.
    QTest::newRow("the row before the current game") << 4 << QStringLiteral("Perso & Co")
                                                     << QStringLiteral("\\DurazEdezi\\Perso & Co")
                                                     << QList<bool>{false, false, false, false};
}

void TstWinEnregistr::answer_appliesTheNextDeal()
{
    QFETCH(int, gameRow);
    QFETCH(QString, folder);
    QFETCH(QString, reference);
    QFETCH(QList<bool>, marks);

    // The current game is not in the menu: it has its own rows at the end.
    m_host->setGamesMenu({QStringLiteral("Classic"), QStringLiteral("Fruits && Légumes"), QStringLiteral("-"),
                          QStringLiteral("Ani#Chats")},
                         -1);
    m_host->dossJeuCourant = QFileInfo(QDir(jeux()).filePath(QStringLiteral("Perso & Co")));
    m_host->pathJeuCourant = QStringLiteral("\\DurazEdezi\\Perso & Co");
    // Set to true beforehand so that the false expected after the answer must come from the
    // dialog.
    m_host->reponseAlerte = true;
    WinEnregistr& d = dialog();
    d.PopupJeux()->setCurrentIndex(gameRow);
    d.PopupDistrib()->setCurrentIndex(0);
    // Declining to deal now does not discard the choices: the card game and the number of cards
    // are applied to the host in the same way, and just the reply differs.
    d.BoutonNon()->click();

    QVERIFY(!m_host->reponseAlerte);
    QCOMPARE(m_host->nbCartes, qint16(12));
    QVERIFY(m_host->optSmNbC[0].isChecked());
    QVERIFY(!m_host->optSmNbC[1].isChecked());
    QCOMPARE(checks(*m_host), marks);
    // The folder and the reference change together; the reference holds the plain name with a
    // single "&", as on disk.
    QCOMPARE(m_host->dossJeuCourant.absoluteFilePath(), QDir(jeux()).filePath(folder));
    QCOMPARE(m_host->pathJeuCourant, reference);
    QVERIFY(m_dialogs->boxes.empty());
    QVERIFY(!QFile::exists(m_host->scoresFilePath()));
}

void TstWinEnregistr::answer_missingFolderAppliesNothing_data()
{
    QTest::addColumn<int>("gameRow");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("named");
    QTest::newRow("chosen game removed") << 1 << QStringLiteral("Fruits & Légumes") << QStringLiteral("Fruits & Légumes");
    // The separator of the menu can be selected but names no game. No folder needs removing for
    // this row, and the message quotes the "-" itself.
    QTest::newRow("a separator row") << 2 << QString() << QStringLiteral("-");
}

void TstWinEnregistr::answer_missingFolderAppliesNothing()
{
    QFETCH(int, gameRow);
    QFETCH(QString, removed);
    QFETCH(QString, named);
    WinEnregistr& d = dialog();
    // The folder is removed after the dialog is fetched, so its row is already in the list. The
    // existence of the folder has to be checked at the answer, not at the opening.
    if (!removed.isEmpty())
        QVERIFY(QDir(QDir(jeux()).filePath(removed)).removeRecursively());
    d.PopupJeux()->setCurrentIndex(gameRow);
    // Row 3 asks for 32 cards. The host must keep its 16, which shows that a missing folder blocks
    // the number of cards too and not the game alone.
    d.PopupDistrib()->setCurrentIndex(3);
    d.BoutonOui()->click();

    QCOMPARE(m_beeper->count.load(), 1);
    QCOMPARE(m_dialogs->boxes.size(), size_t(1));
    QCOMPARE(m_dialogs->boxes[0].request.message, common::fillMarks(Localisation::Txt_DossNotFound(), {named}));
    // The answer was yes, but without a folder there is nothing to deal, so the reply given to the
    // host is false.
    QVERIFY(!m_host->reponseAlerte);
    QCOMPARE(m_host->nbCartes, qint16(16));
    QCOMPARE(checks(*m_host), (QList<bool>{true, false, false, false}));
    QCOMPARE(m_host->pathJeuCourant, QStringLiteral("\\DurazEdezi\\Classic"));
    QVERIFY(Fncts::DrapMenu); // the dialog closed
}

void TstWinEnregistr::answer_gamesFolderMissingStillRecordsTheScore()
{
    m_host->rang = 0;
    m_host->tpsChrono = 0.5;
    brindlex::winScores()->AfficherScores(false);
    WinEnregistr& d = dialog();
    d.Txt_F_Nom()->setText(QStringLiteral("Ana"));
    // The whole games folder goes after the opening. One box reports that, and no second box
    // follows for the chosen game's own folder.
    QVERIFY(QDir(jeux()).removeRecursively());
    d.BoutonOui()->click();

    QCOMPARE(m_dialogs->boxes.size(), size_t(1));
    QCOMPARE(m_dialogs->boxes[0].request.message, Localisation::Txt_PasSuppDossJeux());
    QCOMPARE(m_dialogs->boxes[0].request.icon, qint16(1));
    QVERIFY(!m_host->reponseAlerte);
    // The score does not depend on the next deal: it is recorded and saved although the deal is
    // refused. Half a second gives 50 hundredths.
    QCOMPARE(m_host->table.MNom[0], QStringLiteral("Ana"));
    QCOMPARE(m_host->table.MChrono[0], QStringLiteral("00:00:00'50"));
    QVERIFY(QFile::exists(m_host->scoresFilePath()));
}

void TstWinEnregistr::loadMode_choosesWithoutNameOrScores()
{
    // Any place below 0 stands for no score to record; this one differs from the usual -1, so a
    // test for -1 alone would not do.
    m_host->rang = -30;
    m_host->nomRecord = QStringLiteral("Ana");
    m_host->table = namedTable(20);
    brindlex::winScores()->AfficherScores(true);
    WinEnregistr& d = dialog();
    d.prepareLoadMode();
    QCOMPARE(d.windowTitle(), Localisation::WinChargJeuCarte_Title());
    // The dialog loses 308 - 150 = 158 pixels of height. The controls at the bottom move up by the
    // same amount, which is where the subtractions below come from.
    QCOMPARE(d.height(), 150);
    QCOMPARE(d.BoutonOui()->y(), 268 - 158);
    QCOMPARE(d.PopupJeux()->y(), 230 - 158);
    QVERIFY(d.Txt_F_Nom()->isHidden() && d.LabelNom()->isHidden());
    QVERIFY(d.Texte()->text().isEmpty() && d.TexteTitre()->text().isEmpty());

    // An empty name would normally bring up the question. In this mode the name plays no part, so
    // none may appear.
    d.Txt_F_Nom()->clear();
    d.PopupJeux()->setCurrentIndex(3);
    d.BoutonOui()->click();
    QVERIFY(m_dialogs->boxes.empty()); // no question about the name
    // The answer puts the normal title back, so that the load mode does not carry over to the end
    // of the next game.
    QCOMPARE(d.windowTitle(), Localisation::WinEnregistr_Title());
    QCOMPARE(m_host->nomRecord, QStringLiteral("Ana"));
    QVERIFY(m_host->table == namedTable(20));
    QVERIFY(!QFile::exists(m_host->scoresFilePath()));
    QVERIFY(m_host->reponseAlerte);
    QCOMPARE(m_host->pathJeuCourant, QStringLiteral("\\DurazEdezi\\Ani#Chats"));
}

void TstWinEnregistr::placement_keepsTheDialogOnScreen_data()
{
    QTest::addColumn<QRect>("main");
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<QPoint>("place");
    // The dialog is centred across the main window: (832 - 553) / 2 gives 139, and 100 + 139 =
    // 239. Its top is 30 pixels below the main window's, 50 + 30 = 80.
    QTest::newRow("centred") << QRect(100, 50, 832, 600) << 1920 << QPoint(239, 80);
    // Centring gives 1500 + 139 = 1639, which would run past the screen, so the place is limited
    // to 1920 - 553 = 1367.
    QTest::newRow("near the right edge") << QRect(1500, 50, 832, 600) << 1920 << QPoint(1367, 80);
    // Centring gives -500 + 139 = -361, which is brought back to 0.
    QTest::newRow("near the left edge") << QRect(-500, 0, 832, 600) << 1920 << QPoint(0, 30);
    // Both limits cannot hold here. The right-hand one wins, 500 - 553 = -53, so it has to be
    // applied after the limit at 0.
    QTest::newRow("screen narrower than the dialog") << QRect(0, 10, 832, 600) << 500 << QPoint(-53, 40);
}

void TstWinEnregistr::placement_keepsTheDialogOnScreen()
{
    QFETCH(QRect, main);
    QFETCH(int, screenWidth);
    QFETCH(QPoint, place);
    QCOMPARE(brindlex::placeOver(main, 553, screenWidth), place);
}

void TstWinEnregistr::verifierScore_ranksShowsTheDialogAndDealsAgain_data()
{
    QTest::addColumn<bool>("triche");
    QTest::addColumn<double>("tps");
    QTest::addColumn<bool>("dealAgain");
    QTest::addColumn<int>("rang");
    QTest::addColumn<QString>("message");

    // The table holds 10, 11, 12, 13 seconds and so on, so 13.0 equals the entry at index 3. The
    // new score goes in front of its equal and takes place 4.
    QTest::newRow("a time equal to place 4") << false << 13.0 << true << 3 << common::fillMarks(Localisation::Txt_Class04e_05e(), {QStringLiteral("4")});
    // The slowest of the 20 entries is 29 seconds, so 500 earns no place.
    QTest::newRow("worse than every score") << false << 500.0 << false << -1 << Localisation::Txt_ClassPas();
    // One second would come first in the table. The mark for a card turned from the list must rule
    // out any place, whatever the time.
    QTest::newRow("a card turned from the list") << true << 1.0 << true << -1 << Localisation::Txt_ClassTriche();
}

void TstWinEnregistr::verifierScore_ranksShowsTheDialogAndDealsAgain()
{
    QFETCH(bool, triche);
    QFETCH(double, tps);
    QFETCH(bool, dealAgain);
    QFETCH(int, rang);
    QFETCH(QString, message);

    m_host->table = namedTable(20);
    m_host->triche = triche;
    m_host->tpsChrono = tps;
    // All the cases expect another value than 7, so an old place that was not replaced would be
    // noticed.
    m_host->rang = 7; // left selected by an earlier game
    brindlex::winScores()->AfficherScores(true);

    QString shownMessage;
    QString shownTitle;
    bool scoresShown = false;
    int previewRow = -1;
    // Set up before the call below, which does not return until the dialog is answered. The step
    // runs inside that call, so the local variables it captures by reference are still alive.
    whenShown([&](WinEnregistr& d) {
        shownMessage = d.Texte()->text();
        shownTitle = d.TexteTitre()->text();
        scoresShown = brindlex::winScores()->isVisible() && m_host->fenetreScores.isChecked();
        const auto selected = brindlex::winScores()->ListeScores()->selectedItems();
        // The selected row is read while the dialog is open: it is the preview's row, or -1 when
        // the time earned no place.
        previewRow = selected.isEmpty() ? -1 : brindlex::winScores()->ListeScores()->indexOfTopLevelItem(selected[0]);
        // The name is set in all the cases, even without a place, where it must leave the table
        // unchanged.
        d.Txt_F_Nom()->setText(QStringLiteral("Ana"));
        (dealAgain ? d.BoutonOui() : d.BoutonNon())->click();
    });
    brindlex::VerifierScore(*m_host);

    QCOMPARE(shownMessage, message);
    QCOMPARE(shownTitle, common::endOfGameTitle(16, tps));
    QVERIFY(scoresShown);
    QCOMPARE(previewRow, rang);
    QCOMPARE(m_host->rang, qint16(rang));
    // A yes starts the change of board once and a no does not start it. The recording above does
    // not depend on this reply.
    QCOMPARE(m_host->debChgtPlateau, dealAgain ? 1 : 0);
    if (rang >= 0) {
        QCOMPARE(m_host->table.MNom[rang], QStringLiteral("Ana"));
        QCOMPARE(m_host->table.MNom[rang + 1], QStringLiteral("N%1").arg(rang)); // the equal score moved down
    } else {
        QVERIFY(m_host->table == namedTable(20));
    }
    // Shown for the dialog only: hidden again a second later.
    QVERIFY(brindlex::winScores()->TimerClose()->isActive());
    QVERIFY(Fncts::DrapMenu);
}

void TstWinEnregistr::verifierScore_automaticDealingOnlyDealsAgain()
{
    // No whenShown step is set up, as no dialog may appear; one that did would leave the call
    // waiting. The mark and the good time are there to show that neither is looked at.
    m_host->distribAuto = true;
    m_host->triche = true;
    m_host->tpsChrono = 1.0;
    m_host->rang = 4;
    brindlex::winScores()->AfficherScores(true);
    brindlex::VerifierScore(*m_host);
    QCOMPARE(m_host->debChgtPlateau, 1);
    // The place is left as it was, since no ranking took place. The table is likewise still the
    // default one.
    QCOMPARE(m_host->rang, qint16(4));
    QVERIFY(brindlex::winScores()->ListeScores()->selectedItems().isEmpty());
    QVERIFY(!brindlex::winScores()->isVisible());
    QVERIFY(m_host->table == ScoresTable());
}

QTEST_MAIN(TstWinEnregistr)
#include "tst_winenregistr.moc"
