// The card list window: filled by the deal, emptied as pairs are found, a
// double-click that turns a card and marks the run, its column widths, its
// button, its keys and its close rule; the loader's summary in its label.

#include "LoadingTestHost.h"
#include "SideTestHost.h"
#include "TestSupport.h"
#include "board/BoardPicture.h"
#include "board/LoadingWorker.h"
#include "board/ThreadRequests.h"
#include "windows/WinControle.h"

#include "FolderFixtures.h"
#include "GameRef.h"
#include "PlatformDoubles.h"
#include "platform/Ticks.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <qtestspontaneevent.h>

#include <memory>

namespace {

// A host with the 20 x 28 thumbnails of a deal of `count` cards, each filled
// with its own grey so that rows can be told apart.
void makeVignettes(testsupport::SideTestHost& host, int count)
{
    // The grey is k * 7, so it stays a valid colour up to k = 36 (252); the largest deal built
    // here, 32 cards, ends at 217. Clearing first makes the index in host.vignettes equal to the
    // card's index in the deal.
    host.vignettes.clear();
    for (int k = 0; k < count; ++k) {
        QImage image(20, 28, QImage::Format_ARGB32);
        image.fill(QColor(k * 7, k * 7, k * 7));
        host.vignettes.push_back(image);
    }
}

// The cards of a small deal in the order the loader posts them: name,
// text, board column and row.
struct Card
{
    QString nom;
    QString texte;
    int colonne;
    int rangee;
};

// The names are out of order on purpose, so that sorting moves rows. "Chat1" carries a text with a
// line end, and "Lion1" sits at column 2, row 1, so that a swap of the two coordinates would show.
const std::vector<Card> kDeal{
    {QStringLiteral("Lion2"), QString(), 0, 0},
    {QStringLiteral("Chat1"), QStringLiteral("Un chat\nqui dort"), 1, 0},
    {QStringLiteral("Lion1"), QString(), 2, 1},
    {QStringLiteral("Chat2"), QString(), 3, 2},
};

// Empties the list before filling it, so it can be called again on the same window. The last
// argument, k, is the card's index in the deal, which picks its thumbnail; it stays tied to the
// card when rows are sorted.
void deal(brindlex::WinControle& window, const std::vector<Card>& cards)
{
    window.viderListe();
    for (int k = 0; k < int(cards.size()); ++k)
        window.ajouterCarte(cards[k].nom, cards[k].texte, cards[k].colonne, cards[k].rangee, k);
}

// Reads the rows from top to bottom as they stand now, so the same helper checks the order of the
// deal, the order after a sort and what is left after removals.
QStringList names(const brindlex::WinControle& window)
{
    QStringList list;
    for (int row = 0; row < window.nbRangs(); ++row)
        list << window.cellule(row, brindlex::WinControle::ColCarte);
    return list;
}

// Delivers the close event straight to the window instead of calling close(). QWidget::close()
// would hide the window itself once the event is accepted; here a hidden window can come from its
// own handler alone. The result tells whether the handler let the close go on.
bool sendClose(QWidget& window, bool fromWindowManager)
{
    QCloseEvent close;
    // Qt marks events from the window system as spontaneous and offers no public setter; the test
    // library's QSpontaneKeyEvent sets the flag. Without it the event looks like one sent by the
    // program itself.
    if (fromWindowManager)
        QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::instance()->notify(&window, &close);
    return close.isAccepted();
}

// The point is in viewport coordinates, which is why the clicks must be sent to the list's
// viewport and not to the list. The row must exist and be scrolled into view for a click there to
// reach it.
QPoint rowCentre(const brindlex::WinControle& window, int row)
{
    QTreeWidget* list = window.ListeCartes();
    return list->visualItemRect(list->topLevelItem(row)).center();
}

// The loader's requests as the main window takes them: the summary goes to
// the card list's label, the rows to its list.
class ListHost final : public testsupport::LoadingTestHost
{
public:
    // Keeps a reference to the window, so the window must outlive the host. The test that uses it
    // declares the window first, which makes it the later one to be destroyed.
    explicit ListHost(brindlex::WinControle& window)
        : m_window(window)
    {
    }

    // Goes through setInfos rather than writing to the label, so the text the test compares has
    // passed through the window's own handling of line ends and "&".
    void setCardListStatus(const QString& text) override { m_window.setInfos(text); }

private:
    brindlex::WinControle& m_window;
};

} // namespace

// Each test builds its own host and window on the stack, host first because the window works
// through it to the end. No list, selection or mark passes from one test to the next.
class TestWinControle : public QObject
{
    Q_OBJECT

private:
    // As a member it lasts as long as the test object, so the speed of 0 covers all the tests
    // without being set in each.
    platform::ScopedSpeed m_speed{0.0};

private slots:
    void cardList_asBuilt()
    {
        testsupport::SideTestHost host;
        makeVignettes(host, 32);
        brindlex::WinControle window(host);
        QCOMPARE(window.windowTitle(), QStringLiteral("Contrôle"));
        QCOMPARE(window.size(), QSize(270, 479));
        QCOMPARE(window.minimumSize(), QSize(270, 270));
        QVERIFY(!window.isVisible());
        // The window offers no close button of its own, so its button, the window manager and the
        // program's quit are the ways to close it that the tests below go through.
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QTreeWidget* list = window.ListeCartes();
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("Carte"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("Texte"));
        for (int column = 2; column < 5; ++column)
            QVERIFY(list->isColumnHidden(column));
        QVERIFY(!list->header()->sectionsClickable());
        QCOMPARE(window.BoutonFermer()->text(), QStringLiteral("Fermer"));
        QCOMPARE(window.BoutonFermer()->toolTip().count(QLatin1Char('\n')), 1);
        // The right edge is 155 + 95 = 250 in a window 270 wide, and the bottom edge 439 + 20 =
        // 459 in one 479 high: a margin of 20 pixels on both sides, which resizing has to keep.
        QCOMPARE(window.BoutonFermer()->geometry(), QRect(155, 439, 95, 20));
        QCOMPARE(window.StaticTextInfos()->text(), QStringLiteral("…"));
        // -1 means that no row has been clicked yet; rows count from 0.
        QCOMPARE(window.RowClic, qint16(-1));
        // The widths are written as five fields, one per column: a percentage, "*" for what is
        // left, or pixels. The three 0 fields belong to the hidden columns.
        QCOMPARE(window.WctrlLBdefColW, QStringLiteral("60%,*,0,0,0"));
        QCOMPARE(window.columnWidths(), QStringLiteral("60%,*,0,0,0"));
        QVERIFY(window.LabBlockUI(0) != nullptr);

        deal(window, kDeal);
        // A row is 32 pixels high for a thumbnail of 28. The list needs a row before it can
        // answer, hence the deal just above; the scrolling test counts on the same 32 pixels.
        QCOMPARE(list->sizeHintForRow(0), 32);
    }

    void cardList_resizingCarriesTheControls()
    {
        testsupport::SideTestHost host;
        brindlex::WinControle window(host);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 100 pixels more each way than the built size of 270 x 479. The button keeps its size and
        // moves by 100 in both directions, from 155, 439 to 255, 539, while the list and the label
        // stretch.
        window.resize(370, 579);
        // Retried because the resize may reach the window through the event loop. Once the list
        // has its new place, the button and the label can be compared at once.
        QTRY_COMPARE(window.ListeCartes()->geometry(), QRect(18, 71, 332, 452));
        QCOMPARE(window.BoutonFermer()->geometry(), QRect(255, 539, 95, 20));
        QCOMPARE(window.StaticTextInfos()->geometry(), QRect(20, 13, 330, 45));
    }

    void cardList_filledByTheDealAndEmptiedPairByPair()
    {
        testsupport::SideTestHost host;
        makeVignettes(host, 4);
        brindlex::WinControle window(host);
        deal(window, kDeal);
        // The summary comes with a bare carriage return between its parts, and setInfos has to
        // turn it into a line feed for the label.
        window.setInfos(QStringLiteral("12 fichiers dont 8 sont reconnus\r4 cartes distribuées"));
        // Shown on two lines.
        QCOMPARE(window.StaticTextInfos()->text(), QStringLiteral("12 fichiers dont 8 sont reconnus\n4 cartes distribuées"));

        QCOMPARE(names(window), (QStringList{"Lion2", "Chat1", "Lion1", "Chat2"}));
        QCOMPARE(window.cellule(1, brindlex::WinControle::ColTexte), QStringLiteral("Un chat\nqui dort"));
        QCOMPARE(window.cellule(2, brindlex::WinControle::ColColonne), QStringLiteral("2"));
        QCOMPARE(window.cellule(2, brindlex::WinControle::ColRangee), QStringLiteral("1"));
        QCOMPARE(window.cellule(2, brindlex::WinControle::ColVide), QString());
        // Each row shows the thumbnail of its card in the deal.
        const QImage shown = window.ListeCartes()->topLevelItem(2)->icon(0).pixmap(20, 28).toImage();
        // Each thumbnail is one flat grey, so a single pixel tells which card is shown: index 2
        // gives 14, while its neighbours would give 7 and 21.
        QCOMPARE(shown.pixelColor(5, 5), host.vignettes[2].pixelColor(5, 5));

        // The end of the deal sorts by name: the two cards of a pair side by side.
        window.trierListe();
        QCOMPARE(names(window), (QStringList{"Chat1", "Chat2", "Lion1", "Lion2"}));
        // The search gives the row as sorted, not the index in the deal, and -1 for a name that is
        // not in the list. Callers have to test for -1 before using the result as a row.
        QCOMPARE(window.rangCarte(QStringLiteral("Lion1")), 2);
        QCOMPARE(window.rangCarte(QStringLiteral("Tigre1")), -1);

        // Two cards turned that are no pair: selected, then deselected.
        window.selectionnerRang(0, true);
        // Selecting a second row must add to the selection and not replace it, since the two cards
        // turned are marked together.
        window.selectionnerRang(2, true);
        QVERIFY(window.rangSelectionne(0) && window.rangSelectionne(2));
        window.selectionnerRang(2, false);
        window.selectionnerRang(0, false);
        QVERIFY(window.ListeCartes()->selectedItems().isEmpty());

        // Pairs found: the higher row goes first, so the other keeps its index.
        window.supprimerRangs(3, 2);
        QCOMPARE(names(window), (QStringList{"Chat1", "Chat2"}));
        // Here the lower row is given first. Removing row 0 first would bring "Chat2" up to row 0
        // and leave nothing at row 1, so the method has to find the higher row itself, whatever
        // the order of its arguments.
        window.supprimerRangs(0, 1);
        QCOMPARE(names(window), QStringList());
        // Rows that no longer exist are left alone.
        window.supprimerRangs(1, 0);
        window.selectionnerRang(5, true);
        QCOMPARE(window.nbRangs(), 0);

        deal(window, kDeal);
        window.viderListe();
        QCOMPARE(window.nbRangs(), 0);
    }

    // A card game whose name holds "&": the label shows the name as it
    // stands, once the card files are accepted and after a failed load.
    void infos_showTheCardGameNameAsItStands_data()
    {
        QTest::addColumn<int>("pairs");
        QTest::addColumn<QString>("expected");
        // 16 pairs make 32 files, the number the load accepts. The label then holds the name, the
        // file counts and the number of cards dealt, which is 12 because the inputs ask for 12.
        QTest::newRow("files accepted") << 16
                                        << QStringLiteral("Jeu de cartes : Planètes & Cie\n"
                                                          "32 fichiers dont 32 sont reconnus\n12 cartes distribuées");
        // 15 pairs make 30 files, and the load is refused. The error then takes the place of the
        // file counts, under the name alone without the "Jeu de cartes" heading.
        QTest::newRow("load failed") << 15 << QStringLiteral("Planètes & Cie\nErreur pendant le chargement.");
    }

    void infos_showTheCardGameNameAsItStands()
    {
        QFETCH(int, pairs);
        QFETCH(QString, expected);
        const QString name = QStringLiteral("Planètes & Cie");
        QTemporaryDir dir;
        const QString folder = dir.filePath(name);
        // Writes p0-1.txt, p0-2.txt, p1-1.txt and so on under Cartes; the "-1" and "-2" endings
        // make two files a pair. Text files are enough, as no picture is looked at here.
        for (int i = 0; i < pairs; ++i) {
            for (const char* suffix : {"-1", "-2"})
                QVERIFY(testsupport::writeFile(
                    folder + QStringLiteral("/Cartes/p%1%2.txt").arg(i).arg(QLatin1String(suffix)), "carte"));
        }
        testsupport::SideTestHost side;
        brindlex::WinControle window(side);
        testsupport::ScriptedDialogs dialogs; // the wrong count's box
        testsupport::CountingBeeper beeper;
        testsupport::FakeKeys keys;
        ListHost host(window);
        brindlex::BoardPicture board;
        brindlex::ThreadRequests requests(host);
        brindlex::LoadingWorker loader(requests, board, host);
        // The host, the requests and the loader refer to one another. The loader needs the
        // requests, which need the host, so the host can be given its loader only once all three
        // exist, and before start().
        host.loader = &loader;
        // The loader's thread is the one worker registered; the other two places stay null because
        // this test runs no other thread.
        requests.setWorkers(nullptr, &loader.ThreadChgPlateau(), nullptr);

        brindlex::LoadInputs inputs = brindlex::shippedLoadInputs();
        inputs.DossJeuCourant = QFileInfo(folder);
        // The folder and the reference must name the same card game. The "&" is in both, so the
        // label can be checked whichever of them the name is taken from.
        inputs.PathJeuCourant = QStringLiteral("\\DurazEdezi\\") + name;
        inputs.NbCartes = 12;
        QVERIFY(loader.start(inputs));
        // start() returns while the load is still going on. The wait lets the loader's requests
        // reach the host, and gives up after 60 seconds instead of hanging.
        QVERIFY(testsupport::waitUntil([&] { return host.ended; }, 60000));
        QCOMPARE(host.loaded, pairs == 16);
        QCOMPARE(window.StaticTextInfos()->text(), expected);
    }

    void doubleClick_turnsTheCardAndMarksTheRun_data()
    {
        QTest::addColumn<bool>("initDistrib");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("onARow");
        // turnAsked says whether the host receives a request at all; mouseIn is the flag that goes
        // with it. Where turnAsked is false, the mouseIn value of the row is not compared.
        QTest::addColumn<bool>("turnAsked");
        QTest::addColumn<bool>("mouseIn");
        QTest::addColumn<bool>("triche");
        QTest::newRow("after the deal") << true << false << true << true << true << true << true;
        // The play refuses the turn (MouseIn False) and the run stays clean.
        QTest::newRow("before the end of the deal") << false << false << true << true << true << false << false;
        QTest::newRow("during the pause") << true << true << true << true << true << false << false;
        QTest::newRow("below the last row") << true << false << true << false << false << false << false;
        // Qt delivers no mouse input to a disabled widget, so this row expects neither a request
        // nor a mark although the click lands on a card.
        QTest::newRow("list disabled by a dialog") << true << false << false << true << false << false << false;
    }
    void doubleClick_turnsTheCardAndMarksTheRun()
    {
        QFETCH(bool, initDistrib);
        QFETCH(bool, paused);
        QFETCH(bool, enabled);
        QFETCH(bool, onARow);
        QFETCH(bool, turnAsked);
        QFETCH(bool, mouseIn);
        QFETCH(bool, triche);

        testsupport::SideTestHost host;
        makeVignettes(host, 4);
        host.initDistrib = initDistrib;
        host.paused = paused;
        brindlex::WinControle window(host);
        deal(window, kDeal);
        // The window is filled, sorted and then shown, so that the row positions used for the
        // clicks are the final ones.
        window.trierListe();
        window.ListeCartes()->setEnabled(enabled);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QWidget* viewport = window.ListeCartes()->viewport();
        // The four rows take 4 x 32 = 128 pixels from the top of the viewport, so a point 5 pixels
        // above its bottom edge lies well below the last card.
        const QPoint where = onARow ? rowCentre(window, 2) : QPoint(20, viewport->height() - 5);
        // The click comes first because the two handlers share RowClic: the click stores the row
        // there and the double-click turns the card of the stored row.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, where);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, where);

        QCOMPARE(host.turns.size(), std::size_t(turnAsked ? 1 : 0));
        if (turnAsked) {
            // Row 2 after the sort is "Lion1", in column 2, row 1 of the board.
            QCOMPARE(host.turns[0].colonne, qint16(2));
            QCOMPARE(host.turns[0].rangee, qint16(1));
            // A refused turn is still asked of the host, with the flag false. The mark follows the
            // flag: it is set when the turn is allowed and left alone when it is not.
            QCOMPARE(host.turns[0].mouseIn, mouseIn);
            QCOMPARE(window.RowClic, qint16(2));
        }
        QCOMPARE(host.triche, triche);
    }

    void doubleClick_neverClearsTheMark()
    {
        testsupport::SideTestHost host;
        // The run is already marked and the pause makes the play refuse the turn. A handler that
        // copied the outcome into the mark would clear it here.
        host.triche = true;
        host.paused = true;
        brindlex::WinControle window(host);
        deal(window, kDeal);
        window.ListeCartes_CellClick(0, 0);
        window.ListeCartes_DoubleClick();
        QVERIFY(host.triche);
        // A clicked row that has gone since (a pair removed) turns nothing.
        window.RowClic = 7;
        window.ListeCartes_DoubleClick();
        // The one request comes from the first double-click. Row 7 is past the four rows dealt, so
        // the second one finds no card and asks nothing.
        QCOMPARE(host.turns.size(), std::size_t(1));
    }

    void columnWidths_fromThePreferences()
    {
        testsupport::SideTestHost host;
        brindlex::WinControle window(host);
        QHeaderView* header = window.ListeCartes()->header();
        // Percentages are taken of the two visible columns together, with whole-number division,
        // so the test repeats the same sum instead of fixing pixel values that depend on the
        // frame.
        const int total = header->sectionSize(0) + header->sectionSize(1);
        QCOMPARE(header->sectionSize(0), total * 60 / 100);

        // Fields 5 and 6 of the saved place apply to columns 0 and 1.
        window.setColumnWidths(QStringLiteral("100,*"));
        QCOMPARE(header->sectionSize(0), 100);
        QCOMPARE(header->sectionSize(1), total - 100);
        // Two fields were given and five come back: the hidden columns are written as 0 whatever
        // was read.
        QCOMPARE(window.columnWidths(), QStringLiteral("100,*,0,0,0"));

        window.setColumnWidths(QStringLiteral("25%,*"));
        QCOMPARE(header->sectionSize(0), total * 25 / 100);
        QCOMPARE(window.columnWidths(), QStringLiteral("25%,*,0,0,0"));

        // A damaged entry leaves its column as it was; hidden columns stay hidden.
        window.setColumnWidths(QStringLiteral("abc,90,40,40,40"));
        // Each field is judged alone. "abc" leaves column 0 at its former "25%", while 90 is taken
        // for column 1, so the two widths no longer need to fill the list.
        QCOMPARE(window.columnWidths(), QStringLiteral("25%,90,0,0,0"));
        QCOMPARE(header->sectionSize(1), 90);
        for (int column = 2; column < 5; ++column)
            QVERIFY(window.ListeCartes()->isColumnHidden(column));

        // What the list gives back, written back, gives the same widths.
        const QString saved = window.columnWidths();
        const int width0 = header->sectionSize(0);
        // The widths are changed in between; without this step, writing the saved text back would
        // pass even if it did nothing.
        window.setColumnWidths(QStringLiteral("60%,*"));
        window.setColumnWidths(saved);
        QCOMPARE(header->sectionSize(0), width0);
    }

    void columnWidths_draggedBorderIsKeptInPixels()
    {
        testsupport::SideTestHost host;
        brindlex::WinControle window(host);
        QHeaderView* header = window.ListeCartes()->header();
        const int total = header->sectionSize(0) + header->sectionSize(1);
        // Resizing the section raises the same signal as a border dragged with the mouse. The
        // percentage of column 0 gives way to 80 pixels, and column 1 keeps its "*" and takes the
        // rest.
        header->resizeSection(0, 80);
        QCOMPARE(window.columnWidths(), QStringLiteral("80,*,0,0,0"));
        QCOMPARE(header->sectionSize(1), total - 80);
    }

    void button_hidesRevealsOrRestoresWidths_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("supportIsProgramFolder");
        QTest::addColumn<bool>("hides");
        // The folder opened in the file manager ("jeux", "outside"), or empty for a beep.
        QTest::addColumn<QString>("opened");
        // Test data must have exactly the type declared for the column. A bare Qt::AltModifier is
        // a single enum value and not a set of modifiers, hence this constant and the conversions
        // in the rows below.
        const Qt::KeyboardModifiers none;
        QTest::newRow("plain click") << none << "\\DurazEdezi\\Zoo" << false << true << QString();
        QTest::newRow("Ctrl click") << Qt::KeyboardModifiers(Qt::ControlModifier) << "\\DurazEdezi\\Zoo" << false
                                    << true << QString();
        QTest::newRow("Alt, game in the support folder")
            << Qt::KeyboardModifiers(Qt::AltModifier) << "\\DurazEdezi\\Zoo" << false << false << "jeux";
        // "outside" is a mark that the test replaces: the real path lies in a temporary folder and
        // is not known when the rows are built.
        QTest::newRow("Alt, game elsewhere") << Qt::KeyboardModifiers(Qt::AltModifier) << "outside" << false << false
                                             << "outside";
        QTest::newRow("Alt, game folder gone")
            << Qt::KeyboardModifiers(Qt::AltModifier) << "\\DurazEdezi\\Gone" << false << false << QString();
        QTest::newRow("Alt, empty reference") << Qt::KeyboardModifiers(Qt::AltModifier) << "" << false << false
                                              << QString();
        QTest::newRow("Alt, support folder is the program's")
            << Qt::KeyboardModifiers(Qt::AltModifier) << "\\DurazEdezi\\Zoo" << true << false << QString();
        // A name that would leave the games folder names no folder.
        QTest::newRow("Alt, name climbing out")
            << Qt::KeyboardModifiers(Qt::AltModifier) << "\\DurazEdezi\\.." << false << false << QString();
    }
    void button_hidesRevealsOrRestoresWidths()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, reference);
        QFETCH(bool, supportIsProgramFolder);
        QFETCH(bool, hides);
        QFETCH(QString, opened);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString jeux = root.filePath(QStringLiteral("DurazEdezi"));
        // Zoo and Ailleurs/Ferme are created, Gone never is, so the row that names it has a
        // well-formed reference to a folder that does not exist.
        QVERIFY(QDir().mkpath(jeux + QStringLiteral("/Zoo")));
        const QString outside = root.filePath(QStringLiteral("Ailleurs/Ferme"));
        QVERIFY(QDir().mkpath(outside));

        testsupport::FakeKeys keys;
        testsupport::CountingBeeper beeper;
        testsupport::RecordingLauncher launcher;
        testsupport::SideTestHost host;
        // The host keeps a plain pointer to this item, so it is declared before the window that
        // unticks it and outlives that window.
        QAction item;
        item.setCheckable(true);
        item.setChecked(true);
        host.fenetreControle = &item;
        host.dossierJeux = QFileInfo(jeux);
        host.drapBdxSupCt = supportIsProgramFolder;
        host.pathJeuCourant = reference == QLatin1String("outside") ? common::outsideReference(outside) : reference;
        brindlex::WinControle window(host);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The modifiers are set in the keyboard double; the mouse click below carries none. The
        // window must therefore read the keys through the platform layer for the Alt rows to work.
        keys.setModifiers(modifiers);
        QTest::mouseClick(window.BoutonFermer(), Qt::LeftButton);

        // Hiding the window and clearing its menu item go together, so the menu never shows a tick
        // for a window that is gone. With Alt held, neither changes.
        QCOMPARE(!window.isVisible(), hides);
        QCOMPARE(!item.isChecked(), hides);
        if (hides) {
            QVERIFY(launcher.folders.isEmpty());
            QCOMPARE(beeper.count.load(), 0);
        } else if (opened.isEmpty()) {
            QVERIFY(launcher.folders.isEmpty());
            QCOMPARE(beeper.count.load(), 1);
        } else {
            // The file manager opens the folder that holds the card game's folder.
            const QString expected = opened == QLatin1String("jeux") ? jeux : root.filePath(QStringLiteral("Ailleurs"));
            QCOMPARE(launcher.folders, QStringList{QDir::cleanPath(expected)});
            QCOMPARE(beeper.count.load(), 0);
        }
    }

    void button_altCtrlRestoresTheBuiltWidths()
    {
        testsupport::FakeKeys keys;
        testsupport::RecordingLauncher launcher;
        testsupport::SideTestHost host;
        brindlex::WinControle window(host);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The widths are moved away from the built ones first, so that getting "60%,*" back proves
        // the restoring. Ctrl added to Alt turns the folder opening off, and the window stays
        // open.
        window.setColumnWidths(QStringLiteral("40,*"));
        keys.setModifiers(Qt::AltModifier | Qt::ControlModifier);
        QTest::mouseClick(window.BoutonFermer(), Qt::LeftButton);
        QCOMPARE(window.columnWidths(), QStringLiteral("60%,*,0,0,0"));
        QVERIFY(window.isVisible());
        QVERIFY(launcher.folders.isEmpty());
    }

    void resizing_scrollsToTheFirstRowOnceAllRowsFit()
    {
        testsupport::SideTestHost host;
        makeVignettes(host, 12);
        host.nbCartes = 12;
        brindlex::WinControle window(host);
        std::vector<Card> cards;
        // The number is padded to two digits so that names sort as numbers do. The cards fill the
        // board eight to a row: card 9 goes to column 1, row 1.
        for (int k = 0; k < 12; ++k)
            cards.push_back({QStringLiteral("C%1").arg(k, 2, 10, QLatin1Char('0')), QString(), k % 8, k / 8});
        deal(window, cards);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar* bar = window.ListeCartes()->verticalScrollBar();
        // Twelve rows need 12 x 32 = 384 pixels, more than the list's 352, so there is something
        // to scroll. The range is set after layout, hence the retry.
        QTRY_VERIFY(bar->maximum() > 0);

        // 11 rows of 32 pixels are not below the built list's 352 pixels.
        bar->setValue(bar->maximum());
        // The window gets wider but no taller. The resize is handled, yet the height does not pass
        // the limit, so the list must stay scrolled to its end.
        window.resize(300, 479);
        QTRY_COMPARE(window.ListeCartes()->width(), 262);
        QCOMPARE(window.ListeCartes()->height(), 352);
        QCOMPARE(bar->value(), bar->maximum());

        // One pixel more and the list goes back to its first row.
        window.resize(300, 480);
        QTRY_COMPARE(window.ListeCartes()->height(), 353);
        QCOMPARE(bar->value(), 0);
    }

    void keys_goToTheBoard()
    {
        testsupport::SideTestHost host;
        brindlex::WinControle window(host);
        deal(window, kDeal);
        QTest::keyClick(&window, Qt::Key_A);
        QTest::keyClick(&window, Qt::Key_Space);
        QTest::keyClick(&window, Qt::Key_Tab);
        // Tab is in the list because Qt would normally use it to move the focus between controls;
        // here it has to reach the board like a letter or a space.
        QCOMPARE(host.keys, (QStringList{QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("\t")}));
    }

    void close_hidesOrWaitsForTheQuit()
    {
        testsupport::SideTestHost host;
        QAction item;
        item.setCheckable(true);
        item.setChecked(true);
        host.fenetreControle = &item;
        brindlex::WinControle window(host);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The window manager's close: hidden like the button does.
        QVERIFY(!sendClose(window, true));
        QVERIFY(!window.isVisible());
        QVERIFY(!item.isChecked());
        QCOMPARE(host.quitTimerStarts, 0);

        // The quit not yet prepared: the main window's quit goes first.
        window.show();
        // The tick was cleared by the hiding above. It is set again by hand so that the checks
        // below can tell a tick that was kept from one that was already gone.
        item.setChecked(true);
        QVERIFY(!sendClose(window, false));
        QVERIFY(window.isVisible());
        QVERIFY(item.isChecked());
        // The refused close starts the quit timer once and leaves the window and its tick alone.
        // The close that follows must not start it again, so the count is still 1 at the end.
        QCOMPARE(host.quitTimerStarts, 1);

        // Once prepared, the window closes and its menu item keeps its mark.
        host.drapOkQuit = true;
        QVERIFY(sendClose(window, true));
        QVERIFY(item.isChecked());
        QCOMPARE(host.quitTimerStarts, 1);
    }
};

// Creates the widget application and runs the slots. The generated file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestWinControle)
#include "tst_wincontrole.moc"
