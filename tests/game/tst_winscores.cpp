/*
 * Drives the score window through its public methods and its widgets, against doubles for the
 * host, the beeper, the message boxes, the keyboard and the folder launcher. A test puts a table,
 * a rank or a game reference into the host, acts on the window, then compares the host's state,
 * the shown cells, the file's bytes and the counts of beeps and dialogs. Host, beeper and dialogs
 * are rebuilt around each test, so their counts start afresh, while one temporary folder serves
 * the whole run. The helpers at the top build coded file lines and numbered tables whose contents
 * differ, so a check can tell which of the two a row came from.
 */
#include "ScoresTestHost.h"
#include "PlatformDoubles.h"

#include "windows/ScoresDisplay.h"
#include "windows/StripedRows.h"
#include "windows/WinScores.h"

#include "Fncts/CoDec.h"
#include "FolderFixtures.h"
#include "Localisation.h"
#include "platform/Ticks.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using brindlex::ScoresTable;
using brindlex::WinScores;

namespace {

// Codes one line as the loader expects it. The default key is the one with which a load succeeds;
// passing another key gives a line that makes the whole load fail, as a row of load_data shows.
QByteArray scrambled(const QString& plain, const QString& key = QStringLiteral("bertinvalorq"))
{
    // The line end is added after the coding, so it stays a plain CR LF in the file.
    return Fncts::CoDec(plain, key, true, 1).toUtf8() + "\r\n";
}

QByteArray goodLines(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += scrambled(QStringLiteral("Joueur %1\t00:00:%2'00\t00000%2.00").arg(i).arg(10 + i));
    return out;
}

// Fills the first count slots and leaves the others at the table's defaults, so a small count
// gives a partly empty table. Slot 3 gets "N3", "00:00:13'00" and "0000013.00". Nothing here
// checks the bound: count must not exceed the table's slots.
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

// The row must exist already, since topLevelItem gives a null pointer for a row out of range.
// Tests therefore fill the list with AfficherScores first.
QString cell(const WinScores& w, int row, int column)
{
    return w.ListeScores()->topLevelItem(row)->text(column);
}

// Rows are walked from the top, so the result is in ascending order and can be compared directly
// with a literal list.
QList<int> selectedRows(const WinScores& w)
{
    QList<int> rows;
    for (int i = 0; i < w.ListeScores()->topLevelItemCount(); ++i) {
        if (w.ListeScores()->topLevelItem(i)->isSelected())
            rows << i;
    }
    return rows;
}

} // namespace

// Qt Test runs the private slots as tests in their declared order, except the four set-up and
// clean-up slots and those ending in _data, which supply the rows for the test of the same name.
class TstWinScores : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests, so a scores file written by one is still there when the next begins,
    // until init removes it.
    QTemporaryDir m_tmp;
    // Held by pointer so that its lifetime runs from initTestCase to cleanupTestCase instead of
    // following the test object's own.
    std::unique_ptr<platform::ScopedSpeed> m_speed;
    std::unique_ptr<testsupport::ScoresTestHost> m_host;
    std::unique_ptr<testsupport::CountingBeeper> m_beeper;
    std::unique_ptr<testsupport::ScriptedDialogs> m_dialogs;

    // Asks for the window again at each use instead of keeping a reference across tests, because
    // the host is replaced between them. The pointer is not checked, so a window must exist when
    // this is called.
    WinScores& win() { return *brindlex::winScores(); }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the tests altogether, so none of them runs without a
        // folder to write in.
        QVERIFY(m_tmp.isValid());
        m_speed = std::make_unique<platform::ScopedSpeed>(0.0);
    }
    // Runs before each test and also before each data row. The host is built last and, in cleanup,
    // destroyed first, so the beeper and the dialogs outlive it.
    void init()
    {
        m_beeper = std::make_unique<testsupport::CountingBeeper>();
        m_dialogs = std::make_unique<testsupport::ScriptedDialogs>();
        m_host = std::make_unique<testsupport::ScoresTestHost>();
        // Must come before the first use of the scores path, so that the file lies in the
        // temporary folder.
        m_host->dossierPref = QFileInfo(m_tmp.path());
        // The result is ignored because there is usually no file to remove.
        QFile::remove(m_host->scoresFilePath());
    }
    void cleanup()
    {
        m_host.reset();
        m_dialogs.reset();
        m_beeper.reset();
    }
    void cleanupTestCase() { m_speed.reset(); }

    void load_data();
    void load();
    void load_noItemGivesEmptyTableWithThreeBeeps();
    void load_unreadableFileIsReported();
    void save_writesTwentyCrLfLinesThatReadBack();
    void save_failureIsReportedAndTableKept();
    void display_previewsTheGameAndPushesLaterRowsDown_data();
    void display_previewsTheGameAndPushesLaterRowsDown();
    void display_timeCellsAndHiddenScore();
    void title_showsCountOptionsAndRealName_data();
    void title_showsCountOptionsAndRealName();
    void title_unexpectedCardCountKeepsCaption();
    void options_clickLeavesTheFlag();
    void list_clickSelectsNothing();
    void reset_emptyTableOnlyTells();
    void reset_cancelledChangesNothing();
    void reset_confirmedEmptiesTableAndFile();
    void closeButton_hidesOrRevealsTheFile();
    void timerClose_hidesOnlyAVisibleWindow();
    void close_refusedWhileRunning();
    void keys_goToTheBoard();
    void resize_keepsButtonsAtBottomAndShowsFirstRow();
    void stripes_followTheAppearance();
};

// Loading is all or nothing: filled tells whether the table must come from the file or be left
// empty. Refused content gives three beeps but no error box, and a missing file gives neither.
void TstWinScores::load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<bool>("errorBox");

    QTest::newRow("20 good lines") << goodLines(20) << true << true << 0 << false;
    // The line "x" cannot be decoded, yet the load succeeds: what follows the 20th line has no
    // effect.
    QTest::newRow("20 good lines and more") << goodLines(20) + "x\r\n" + goodLines(2) << true << true << 0 << false;
    QTest::newRow("19 lines") << goodLines(19) << true << false << 3 << false;
    QTest::newRow("empty file") << QByteArray() << true << false << 3 << false;
    // 5 + 1 + 14 makes 20 lines, so the count is right and only the fourth field can cause the
    // refusal.
    QTest::newRow("a line of 4 fields") << goodLines(5) + scrambled(QStringLiteral("a\tb\tc\td")) + goodLines(14)
                                        << true << false << 3 << false;
    // Again 20 lines, and the odd one has three well-formed fields, so only its key differs.
    QTest::newRow("a line of another key")
        << goodLines(5) + scrambled(QStringLiteral("X\t00:00:01'00\t0000001.00"), QStringLiteral("autreclef")) + goodLines(14)
        << true << false << 3 << false;
    QTest::newRow("missing file") << QByteArray() << false << false << 0 << false;
}

void TstWinScores::load()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(bool, filled);
    QFETCH(int, beeps);
    QFETCH(bool, errorBox);

    const QString path = m_host->scoresFilePath();
    if (exists)
        QVERIFY(testsupport::writeFile(path, content));
    QVERIFY(QFile::exists(path) == exists);
    // The old table is full of "N0" to "N19", so a load that left any of it in place would show in
    // the comparisons below.
    m_host->table = namedTable(20);

    win().ChargerMeilleursScores(QFileInfo(path));

    QCOMPARE(m_beeper->count.load(), beeps);
    QCOMPARE(!m_dialogs->plainMessages.isEmpty(), errorBox);
    QCOMPARE(m_dialogs->boxes.size(), size_t(0));
    if (filled) {
        QCOMPARE(m_host->table.MNom[0], QStringLiteral("Joueur 0"));
        QCOMPARE(m_host->table.MScore[19], QStringLiteral("0000029.00"));
    } else {
        QVERIFY(m_host->table == ScoresTable()); // never a mix of the file and the old table
    }
    // The tooltip shows where the file is, or will be at its first save.
    QCOMPARE(win().StaticTextPlus()->toolTip(), QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void TstWinScores::load_noItemGivesEmptyTableWithThreeBeeps()
{
    m_host->table = namedTable(3);
    // A known text is set first, otherwise an empty tooltip could simply mean that it was never
    // set.
    win().StaticTextPlus()->setToolTip(QStringLiteral("old"));
    win().ChargerMeilleursScores(QFileInfo());
    QCOMPARE(m_beeper->count.load(), 3);
    QVERIFY(m_host->table == ScoresTable());
    QVERIFY(win().StaticTextPlus()->toolTip().isEmpty());
}

void TstWinScores::load_unreadableFileIsReported()
{
    // A folder where the file should be cannot be read.
    QVERIFY(QDir().mkpath(m_host->scoresFilePath()));
    m_host->table = namedTable(4);
    win().StaticTextPlus()->setToolTip(QStringLiteral("old"));
    win().ChargerMeilleursScores(win().scoresFileItem());
    QCOMPARE(m_beeper->count.load(), 3);
    QCOMPARE(m_dialogs->plainMessages,
             QStringList{QStringLiteral("Error ! Please contact the authors.\nChargerScores, problem while reading file!")});
    QVERIFY(m_host->table == ScoresTable());
    // A failed read leaves the tooltip alone, whereas a load without an item clears it.
    QCOMPARE(win().StaticTextPlus()->toolTip(), QStringLiteral("old"));
    // The folder has to go before the next test, because init only removes a file at this path.
    QVERIFY(QDir().rmdir(m_host->scoresFilePath()));
}

// Accented letters and "&" check that the text survives both the coding and UTF-8. Slots 2 to 19
// stay at their defaults, so empty slots have to survive the round trip too.
void TstWinScores::save_writesTwentyCrLfLinesThatReadBack()
{
    ScoresTable table;
    table.MNom[0] = QStringLiteral("Élodie & Zoë");
    table.MChrono[0] = QStringLiteral("00:00:42'10");
    table.MScore[0] = QStringLiteral("0000042.10");
    table.MNom[1] = QStringLiteral("Ça & là");
    table.MChrono[1] = QStringLiteral("01:02:05'67");
    table.MScore[1] = QStringLiteral("0003725.68");
    m_host->table = table;
    // A longer file before: the save replaces it whole.
    QVERIFY(testsupport::writeFile(m_host->scoresFilePath(), goodLines(30)));

    win().SauverMeilleursScores(win().scoresFileItem());

    const QByteArray bytes = testsupport::fileBytes(m_host->scoresFilePath());
    // Three equal counts prove that each CR and each LF belongs to a pair, so the coded text
    // itself contains neither.
    QCOMPARE(bytes.count("\r\n"), 20);
    QCOMPARE(bytes.count('\n'), 20);
    QCOMPARE(bytes.count('\r'), 20);
    QVERIFY(bytes.endsWith("\r\n"));
    // Overwrites the table in memory, so that the equality below can only come from what was read
    // back.
    m_host->table = namedTable(20);
    win().ChargerMeilleursScores(win().scoresFileItem());
    QVERIFY(m_host->table == table);
    QCOMPARE(m_beeper->count.load(), 0);
}

void TstWinScores::save_failureIsReportedAndTableKept()
{
    m_host->table = namedTable(2);
    // The parent folder does not exist, so the file cannot be created.
    win().SauverMeilleursScores(QFileInfo(m_tmp.filePath(QStringLiteral("no folder/Scores x.txt"))));
    QCOMPARE(m_beeper->count.load(), 3);
    QCOMPARE(m_dialogs->plainMessages,
             QStringList{QStringLiteral("Error ! Please contact the authors.\nSauverScores, problem while writing file!")});
    QVERIFY(m_host->table == namedTable(2));

    // No item: three beeps, nothing written, nothing said.
    win().SauverMeilleursScores(QFileInfo());
    // The beeper keeps counting within a test: three from the failed save and three from this one.
    QCOMPARE(m_beeper->count.load(), 6);
    QCOMPARE(m_dialogs->plainMessages.size(), 1);
}

// With complete false, the current game takes row rang with no name yet, and the entries from
// there on move down one. At rang 0, "N0" goes to row 1, "N18" ends in row 19 and "N19" drops out;
// at rang 19 only the last entry gives way. With complete true the table is shown as it is and
// rang is merely selected. A selected value of -1 means no row.
void TstWinScores::display_previewsTheGameAndPushesLaterRowsDown_data()
{
    QTest::addColumn<int>("rang");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("name0");
    QTest::addColumn<QString>("name19");

    QTest::newRow("place 1 previewed") << 0 << false << 0 << QString() << QStringLiteral("N18");
    QTest::newRow("place 20 previewed") << 19 << false << 19 << QStringLiteral("N0") << QString();
    QTest::newRow("table with place 6 marked") << 5 << true << 5 << QStringLiteral("N0") << QStringLiteral("N19");
    QTest::newRow("nothing to record") << -1 << false << -1 << QStringLiteral("N0") << QStringLiteral("N19");
}

void TstWinScores::display_previewsTheGameAndPushesLaterRowsDown()
{
    QFETCH(int, rang);
    QFETCH(bool, complete);
    QFETCH(int, selected);
    QFETCH(QString, name0);
    QFETCH(QString, name19);

    m_host->table = namedTable(20);
    m_host->rang = qint16(rang);
    m_host->tpsChrono = 5.5;
    win().AfficherScores(complete);
    win().AfficherScores(complete); // twice gives the same as once

    // Still 20 after two calls, so the second one refills the list and does not append to it.
    QCOMPARE(win().ListeScores()->topLevelItemCount(), 20);
    QCOMPARE(cell(win(), 0, 0), QStringLiteral("1"));
    QCOMPARE(cell(win(), 19, 0), QStringLiteral("20"));
    QCOMPARE(cell(win(), 0, 1), name0);
    QCOMPARE(cell(win(), 19, 1), name19);
    QCOMPARE(selectedRows(win()), selected < 0 ? QList<int>() : QList<int>{selected});
    // The row above the game keeps its own entry: for rang 19, row 18 still shows "N18".
    if (!complete && rang > 0)
        QCOMPARE(cell(win(), rang - 1, 1), QStringLiteral("N%1").arg(rang - 1));
    // The row below shows the entry that held the game's place: for rang 0, row 1 shows "N0". Rank
    // 19 is left out because no row follows it.
    if (!complete && rang >= 0 && rang < 19)
        QCOMPARE(cell(win(), rang + 1, 1), QStringLiteral("N%1").arg(rang));
}

void TstWinScores::display_timeCellsAndHiddenScore()
{
    m_host->rang = 0;
    m_host->tpsChrono = 3725.678;
    win().AfficherScores(false);
    // 3725.678 seconds is 3600 + 2 × 60 + 5.678, hence 01:02:05. The time cell cuts the hundredths
    // to 67 while the score cell rounds them to 68, so the two legitimately differ. The time cell
    // also ends with a blank.
    QCOMPARE(cell(win(), 0, 2), QStringLiteral("01:02:05'67 "));
    QCOMPARE(cell(win(), 0, 3), QStringLiteral("0003725.68"));
    // The score column is filled but hidden, so its text can be checked although the player does
    // not see it.
    QVERIFY(win().ListeScores()->isColumnHidden(3));
    QVERIFY(!win().ListeScores()->isColumnHidden(2));
    // An empty slot shows only its number.
    QCOMPARE(cell(win(), 1, 1), QString());
    QCOMPARE(cell(win(), 1, 2), QStringLiteral(" "));
    // An empty slot holds the largest value that fits the score's seven digits and two decimals.
    QCOMPARE(cell(win(), 1, 3), QStringLiteral("9999999.99"));
}

// Among these references only the one with "#" leaves the option boxes enabled. One that matches
// no known form gives an empty title and an error message.
void TstWinScores::title_showsCountOptionsAndRealName_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("optionsEnabled");
    QTest::addColumn<bool>("internalError");

    QTest::newRow("game of the support folder") << QStringLiteral("\\DurazEdezi\\Fruits & Légumes")
                                                << QStringLiteral("Fruits & Légumes") << false << false;
    QTest::newRow("game shared by its collection") << QStringLiteral("\\DurazEdezi\\Ani#Chats+")
                                                   << QStringLiteral("+") << true << false;
    QTest::newRow("game elsewhere") << QStringLiteral("file:///home/ana/Jeux/Oiseaux\tOiseaux")
                                    << QStringLiteral("Oiseaux") << false << false;
    QTest::newRow("reference of no form") << QStringLiteral("n'importe quoi") << QString() << false << true;
}

void TstWinScores::title_showsCountOptionsAndRealName()
{
    QFETCH(QString, reference);
    QFETCH(QString, title);
    QFETCH(bool, optionsEnabled);
    QFETCH(bool, internalError);

    m_host->pathJeuCourant = reference;
    m_host->nbCartes = 24;
    // Neighbouring flags differ, so a flag sent to the box next to its own would be noticed.
    m_host->options = {true, false, true, false, true};
    win().AffTitreScores();

    QCOMPARE(win().StaticTextNbCartes()->text(), Localisation::Menu_24Cartes());
    QCOMPARE(win().StaticTextPlus()->text(), title);
    // Plain text stops Qt from reading a game's name as markup.
    QCOMPARE(win().StaticTextPlus()->textFormat(), Qt::PlainText);
    QCOMPARE(win().CheckBoxImg()->isChecked(), true);
    QCOMPARE(win().CheckBoxText()->isChecked(), false);
    QCOMPARE(win().CheckBoxSon()->isChecked(), true);
    QCOMPARE(win().CheckBoxDsOrdre()->isChecked(), false);
    QCOMPARE(win().CheckBoxRecto()->isChecked(), true);
    for (QCheckBox* box : {win().CheckBoxImg(), win().CheckBoxText(), win().CheckBoxSon(), win().CheckBoxDsOrdre()})
        QCOMPARE(box->isEnabled(), optionsEnabled);
    // This box stays enabled whatever the reference, unlike the four above.
    QVERIFY(win().CheckBoxRecto()->isEnabled());
    QCOMPARE(!m_dialogs->plainMessages.isEmpty(), internalError);
}

// The valid count comes first, to leave a known caption. A count of 20 is then reported by a
// message, without a beep, and the caption must still read 8.
void TstWinScores::title_unexpectedCardCountKeepsCaption()
{
    m_host->pathJeuCourant = QStringLiteral("\\DurazEdezi\\Classic");
    m_host->nbCartes = 8;
    win().AffTitreScores();
    QCOMPARE(win().StaticTextNbCartes()->text(), QStringLiteral("8 cartes"));
    m_host->nbCartes = 20;
    win().AffTitreScores();
    QCOMPARE(win().StaticTextNbCartes()->text(), QStringLiteral("8 cartes"));
    QCOMPARE(m_dialogs->plainMessages,
             QStringList{QStringLiteral("Error ! Please contact the authors, PrefsCharger\nAffTitreScores, NbCartes = 20")});
    QCOMPARE(m_beeper->count.load(), 0);
}

void TstWinScores::options_clickLeavesTheFlag()
{
    // This reference keeps the option boxes enabled. With a disabled box the click would be
    // ignored by Qt and the test would prove nothing.
    m_host->pathJeuCourant = QStringLiteral("\\DurazEdezi\\Ani#Chats+");
    m_host->options = {true, false, false, false, false};
    win().AffTitreScores();
    win().show();
    QTest::mouseClick(win().CheckBoxImg(), Qt::LeftButton);
    QTest::mouseClick(win().CheckBoxText(), Qt::LeftButton);
    QTest::mouseClick(win().CheckBoxRecto(), Qt::LeftButton);
    QVERIFY(win().CheckBoxImg()->isChecked());
    QVERIFY(!win().CheckBoxText()->isChecked());
    QVERIFY(!win().CheckBoxRecto()->isChecked());
}

void TstWinScores::list_clickSelectsNothing()
{
    m_host->table = namedTable(20);
    m_host->rang = 2;
    win().AfficherScores(true);
    win().show();
    QTreeWidget* list = win().ListeScores();
    const QRect row5 = list->visualItemRect(list->topLevelItem(5));
    // The click goes to the viewport because that widget receives the list's mouse events, and
    // visualItemRect gives its coordinates there. Row 5 is clicked while rang keeps row 2
    // selected, so a changed selection would be visible.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row5.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row5.center());
    QCOMPARE(selectedRows(win()), QList<int>{2});
}

void TstWinScores::reset_emptyTableOnlyTells()
{
    win().show();
    win().BoutonReset()->click();
    QCOMPARE(m_beeper->count.load(), 1);
    QCOMPARE(m_dialogs->boxes.size(), size_t(1));
    // Read only after the size check above, which guarantees that there is a first box.
    const platform::MessageBoxRequest& box = m_dialogs->boxes[0].request;
    QCOMPARE(box.message, Localisation::Txt_ScoresVierges());
    QCOMPARE(box.actionCaption, Localisation::Btn_Ok());
    QVERIFY(box.cancelCaption.isEmpty() && box.alternateCaption.isEmpty());
    QVERIFY(!QFile::exists(m_host->scoresFilePath()));
    QVERIFY(win().isVisible());
}

void TstWinScores::reset_cancelledChangesNothing()
{
    // A single name, at the last slot, is enough to ask.
    m_host->table.MNom[19] = QStringLiteral("Zoë");
    const ScoresTable before = m_host->table;
    QVERIFY(testsupport::writeFile(m_host->scoresFilePath(), goodLines(20)));
    m_host->rang = 4;
    win().show();
    // The answer must be queued before the click, since click() runs the button's handler before
    // it returns. Here 2 cancels, and 1 confirms in the next test.
    m_dialogs->answers = {2};
    win().BoutonReset()->click();
    QCOMPARE(m_beeper->count.load(), 1);
    QCOMPARE(m_dialogs->boxes.size(), size_t(1));
    QCOMPARE(m_dialogs->boxes[0].request.message, Localisation::Txt_ResetScores());
    QCOMPARE(m_dialogs->boxes[0].request.actionCaption, Localisation::Btn_Reset());
    QCOMPARE(m_dialogs->boxes[0].request.cancelCaption, Localisation::Btn_Annuler());
    QVERIFY(m_host->table == before);
    // Comparing bytes shows that the file was not even rewritten with other contents.
    QCOMPARE(testsupport::fileBytes(m_host->scoresFilePath()), goodLines(20));
    QCOMPARE(m_host->rang, qint16(4));
    QVERIFY(win().isVisible());
}

void TstWinScores::reset_confirmedEmptiesTableAndFile()
{
    m_host->table = namedTable(20);
    m_host->rang = 3;
    // Checked beforehand so that the end of the test can see it unchecked along with the hiding of
    // the window.
    m_host->fenetreScores.setChecked(true);
    win().AfficherScores(true);
    win().show();
    m_dialogs->answers = {1};
    win().BoutonReset()->click();

    QCOMPARE(m_host->rang, qint16(-1));
    QVERIFY(m_host->table == ScoresTable());
    // Starts full, so Read has to overwrite the slots with empty ones for the comparison to hold.
    // The file is read directly, without going through the window.
    ScoresTable onDisk = namedTable(20);
    QCOMPARE(brindlex::ScoresFile::Read(m_host->scoresFilePath(), onDisk), brindlex::ScoresFile::ReadResult::Ok);
    QVERIFY(onDisk == ScoresTable());
    QCOMPARE(cell(win(), 0, 1), QString());
    QVERIFY(selectedRows(win()).isEmpty());
    QVERIFY(!win().isVisible());
    QVERIFY(!m_host->fenetreScores.isChecked());
}

void TstWinScores::closeButton_hidesOrRevealsTheFile()
{
    // click() carries no modifier keys, so Alt can only reach the button's code through this
    // double.
    testsupport::FakeKeys keys;
    testsupport::RecordingLauncher launcher;
    m_host->fenetreScores.setChecked(true);
    win().show();

    // Alt before any save of this configuration: one beep, nothing else.
    keys.setModifiers(Qt::AltModifier);
    win().BoutonFermer()->click();
    QCOMPARE(m_beeper->count.load(), 1);
    QVERIFY(win().isVisible());
    QVERIFY(launcher.folders.isEmpty());

    // Alt once the file exists: its folder is opened.
    QVERIFY(testsupport::writeFile(m_host->scoresFilePath(), goodLines(20)));
    win().BoutonFermer()->click();
    // Comparing the whole list also shows that the folder was opened exactly once.
    QCOMPARE(launcher.folders, QStringList{QFileInfo(m_tmp.path()).absoluteFilePath()});
    QVERIFY(win().isVisible());

    keys.setModifiers(Qt::NoModifier);
    win().BoutonFermer()->click();
    QVERIFY(!win().isVisible());
    QVERIFY(!m_host->fenetreScores.isChecked());
}

// The handler is first called directly on a hidden window, where the menu item must stay checked,
// then reached through the timer on a visible one.
void TstWinScores::timerClose_hidesOnlyAVisibleWindow()
{
    m_host->fenetreScores.setChecked(true);
    win().TimerClose_Action(); // hidden: nothing happens
    QVERIFY(m_host->fenetreScores.isChecked());
    win().show();
    win().TimerClose()->start();
    QVERIFY(win().TimerClose()->isSingleShot());
    // The timer's own second, many times over.
    QTRY_VERIFY_WITH_TIMEOUT(!win().isVisible(), 20 * win().TimerClose()->interval());
    QVERIFY(!m_host->fenetreScores.isChecked());
}

void TstWinScores::close_refusedWhileRunning()
{
    m_host->fenetreScores.setChecked(true);
    win().show();

    // The window manager's close box: hidden like the menu item does.
    QVERIFY(win().Event_CancelClose(false));
    QVERIFY(!win().isVisible());
    QVERIFY(!m_host->fenetreScores.isChecked());
    QCOMPARE(m_host->timerQuit, 0);

    // Quitting before the main window has prepared it: refused, the quit timer runs.
    win().show();
    // close() returns false when the window refuses the close event.
    QVERIFY(!win().close());
    QCOMPARE(m_host->timerQuit, 1);
    QVERIFY(win().isVisible());

    m_host->drapOkQuit = true;
    QVERIFY(win().close());
    QVERIFY(m_dialogs->plainMessages.isEmpty());
}

void TstWinScores::keys_goToTheBoard()
{
    win().show();
    QTest::keyClick(&win(), Qt::Key_A);
    QTest::keyClick(&win(), Qt::Key_Escape);
    // Keys arrive as their text and in order: a plain A as "a", Escape as the control character
    // 0x1B.
    QCOMPARE(m_host->keys, (QStringList{QStringLiteral("a"), QStringLiteral("\x1b")}));
}

void TstWinScores::resize_keepsButtonsAtBottomAndShowsFirstRow()
{
    m_host->table = namedTable(20);
    win().AfficherScores(true);
    win().show();
    QCOMPARE(win().size(), QSize(300, 416));
    QCOMPARE(win().minimumSize(), QSize(300, 236));
    QCOMPARE(win().maximumSize(), QSize(300, 416));

    win().resize(300, 300);
    // QRect::bottom() is the last row of pixels inside, hence the extra 1: for a height of 300 it
    // is 279, which leaves 20 pixels below the button.
    QCOMPARE(win().BoutonFermer()->geometry().bottom(), win().height() - 20 - 1);
    // The list absorbs the whole change: the window loses 416 - 300 = 116 pixels and the list goes
    // from 242 to 126.
    QCOMPARE(win().ListeScores()->height(), 242 - 116);
    win().ListeScores()->scrollToItem(win().ListeScores()->topLevelItem(19));
    // The list must really be scrolled here, otherwise the value 0 expected after the second
    // resize would prove nothing.
    QVERIFY(win().ListeScores()->verticalScrollBar()->value() > 0);

    // Back to full height, where the 20 rows fit: the list shows its first row.
    win().resize(300, 416);
    QCOMPARE(win().ListeScores()->height(), 242);
    // Rows of at most 12 pixels satisfy this, since 20 × 12 = 240; at 13 the rows would no longer
    // fit.
    QVERIFY(20 * win().ListeScores()->sizeHintForRow(0) < 242);
    QCOMPARE(win().ListeScores()->verticalScrollBar()->value(), 0);
    QCOMPARE(win().BoutonReset()->y(), 376);
}

// With false only even rows get a colour, and an odd row returns an invalid QColor. With true both
// parities have a colour of their own.
void TstWinScores::stripes_followTheAppearance()
{
    QCOMPARE(brindlex::stripeColour(0, false), QColor(0xF3, 0xF6, 0xFA));
    QVERIFY(!brindlex::stripeColour(1, false).isValid());
    QCOMPARE(brindlex::stripeColour(2, true), QColor(0x29, 0x26, 0x26));
    QCOMPARE(brindlex::stripeColour(3, true), QColor(0x21, 0x1E, 0x1E));
}

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstWinScores)
#include "tst_winscores.moc"
