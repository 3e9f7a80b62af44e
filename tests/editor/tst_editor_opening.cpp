/*
 * Opens the editor's main window under test doubles and checks the state it leaves behind: lists,
 * colours, folders, window place, messages and start-up requests. Each test builds its scripted
 * dialogs first, then the fixture, then the window, attaches the one to the other and calls
 * Event_Open; whatever the opening is to find must be prepared before that call. The fixture
 * records the calls made by the window as text, so a test can compare both their order and their
 * arguments. Qt Test runs a function once for each row of its _data companion. The application
 * object is made once in main, so its fields carry over from one test to the next.
 */
#include "EditorWindowFixture.h"

#include "app/EditorTexts.h"

#include "Fncts/FracTexte.h"
#include "Fncts/Paths.h"
#include "FolderFixtures.h"
#include "PlatformDoubles.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using bdxcreator::WinMain;
using testsupport::EditorWindowFixture;
namespace Loc = bdxcreator::Localisation;

// The opening event of the main window: the editor's start-up.
class TestEditorOpening : public QObject
{
    Q_OBJECT
    testsupport::FakeScreen m_screen;
    // Lives as long as the test object, so its list of requested addresses grows across tests; a
    // test that counts requests must empty it first.
    testsupport::CannedHttp m_http;

private slots:
    // Runs the opening with the fixture's default settings. The label checked before and after
    // shows that its value comes from Event_Open and not from the constructor.
    void opening_fillsTheListsClearsTheCardsAndLoadsRowThree()
    {
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        WinMain w;
        f.attach(w);
        QVERIFY(!w.LabBlockUI(1));
        w.Event_Open();

        // Taken after the opening only for reading; the same object serves the other tests, so the
        // values below must come from this opening.
        bdxcreator::App* a = bdxcreator::app();
        QVERIFY(w.isVisible());
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(a->initProg);
        QCOMPARE(a->ThrPt1.value(), QString());
        // The conversion to int gives QCOMPARE two operands of the same type, which it requires.
        QCOMPARE(int(a->ThrPn1), -1);
        QVERIFY(!a->DrapOkQuit);
        QVERIFY(w.LabBlockUI(1));
        QCOMPARE(w.TextExt, QStringList({ ".txt" }));
        QCOMPARE(w.TextTyp, QStringList({ "Text" }));
        QCOMPARE(w.CoulTextCart1, QColor(0, 0, 0, 0));
        QCOMPARE(w.CoulTextCart2, QColor(0, 0, 0, 0));
        QVERIFY(w.TypCart1.isEmpty() && w.TypCart2.isEmpty());
        QVERIFY(!w.DrapSauverCart1 && !w.DrapSauverCart2);
        QVERIFY(w.ImgCarte1.isNull() && w.ImgCarte2.isNull());
        // Every card file's kind may be dropped on card 1.
        QCOMPARE(w.CanvC1()->acceptedExtensions().size(), 9 + 1 + 5);
        QVERIFY(!w.CanvC1()->acceptedExtensions().contains(QStringLiteral(".aac")));
        QCOMPARE(w.EdFieldTaillTxtC1()->text(), QString()); // the colour text is gone
        QCOMPARE(w.TxtAreaC1()->pos(), w.CanvC1()->pos() + QPoint(4, 7));
        // The swatch sits inside its button: 4 pixels in from the left, top and right and 3 from
        // the bottom. A button of 30 x 30 would give a swatch of 22 x 23.
        QCOMPARE(w.CanvSelColFdImg()->geometry(), w.PushButtSelColFdImg()->geometry().adjusted(4, 4, -4, -3));
        QCOMPARE(w.CanvSelColText()->geometry(), w.PushButtSelColText()->geometry().adjusted(4, 4, -4, -3));
        QCOMPARE(w.SliderWc1()->y(), 461); // nudged down 2
        QCOMPARE(w.ProgBarCalcul()->y(), 693); // nudged down 3
        QCOMPARE(w.NomJeuCour, QStringLiteral("Animaux"));
        // The whole list is compared, so an added, missing or reordered call fails here. The
        // preferences come before the games list, and the games list before the cards list, whose
        // row is chosen last.
        QCOMPARE(f.calls,
                 QStringList({ "ReDimCanv", "PrefsCharger", "FairePopJeux 1", "FairePopCartes 1 1 ''",
                               "PopupCartes_Change 3" }));
        QVERIFY(f.initProgAtPairsChange);
        // Asks the window, not the application, for its focus widget, so the result doesn't depend
        // on the window being the active one on the desktop. The cast gives both operands the same
        // pointer type.
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.CanvFocus()));
        QVERIFY(dialogs.boxes.empty() && dialogs.plainMessages.isEmpty());
        QCOMPARE(w.gestionnairesAppeles().first(), QStringLiteral("SliderHc1_Open"));
    }

    // The only row offered is a command, recognisable by its leading backslash and arrow. The
    // stored game name matches no row, so it must be emptied rather than kept, and the second
    // figure passed to FairePopCartes is 0 where an ordinary opening gives 1.
    void opening_aCommandRowOfTheGamesListChoosesNoGame()
    {
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        f.gameRows = { QStringLiteral("\\ -> Nouveau Jeu de cartes…") };
        WinMain w;
        f.attach(w);
        w.NomJeuCour = QStringLiteral("Disparu");
        w.Event_Open();
        QVERIFY(w.NomJeuCour.isEmpty());
        QVERIFY(f.calls.contains(QStringLiteral("FairePopCartes 1 0 ''")));
    }

    // The rows cover where the games root is searched for and made. Usable is true in each of
    // them; the cases that end without a root are in
    // gamesRoot_unusableWithoutDocumentsOrWhenCreationFails.
    void gamesRoot_isFoundOrMade_data()
    {
        // root: the stored games root, relative to the temporary folder
        // ("" none); made: folders made beforehand.
        QTest::addColumn<QString>("root");
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<bool>("autoCreate");
        QTest::addColumn<QString>("chosenInPrefs");
        QTest::addColumn<QString>("expectedRoot");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("present") << "Jeux" << QStringList { "Jeux" } << true << "" << "Jeux" << true << QStringList();
        QTest::newRow("none: made in Documents")
            << "" << QStringList() << true << "" << "Documents/DurazEdeziDev" << true << QStringList { "doc DurazEdeziDev" };
        // The folder is already there, so it is taken up without a message; the row above differs
        // only in having to make it.
        QTest::newRow("none: already in Documents") << "" << QStringList { "Documents/DurazEdeziDev" } << true << ""
                                                    << "Documents/DurazEdeziDev" << true << QStringList();
        QTest::newRow("missing in Documents: made again there")
            << "Documents/MesJeux" << QStringList() << true << "" << "Documents/MesJeux" << true
            << QStringList { "doc MesJeux" };
        // Qt reads a file name that begins with ':' as a resource path. The folder name must
        // therefore reach the file functions with its parent path in front, or the folder wouldn't
        // be made on the disk.
        QTest::newRow("missing in Documents, a name beginning with ':': made again there")
            << "Documents/:Jeux" << QStringList() << true << "" << "Documents/:Jeux" << true
            << QStringList { "doc :Jeux" };
        // The parent folder exists, so the root is made again where it was. In the next row the
        // parent is missing too, and the default folder in Documents is used instead.
        QTest::newRow("missing elsewhere: made again at its place")
            << "Ailleurs/Jeux" << QStringList { "Ailleurs" } << true << "" << "Ailleurs/Jeux" << true
            << QStringList { "again Ailleurs/Jeux" };
        QTest::newRow("missing elsewhere, no parent: made in Documents")
            << "Parti/Jeux" << QStringList() << true << "" << "Documents/DurazEdeziDev" << true
            << QStringList { "doc DurazEdeziDev" };
        QTest::newRow("not made automatically, chosen in the preferences")
            << "Parti/Jeux" << QStringList { "Choisi" } << false << "Choisi" << "Choisi" << true
            << QStringList { "select" };
        // With no choice made in the preferences window, the opening falls back on Documents. Two
        // messages are expected, in this order: the request to select, then the notice of the
        // folder made.
        QTest::newRow("not made automatically, preferences cancelled")
            << "" << QStringList() << false << "" << "Documents/DurazEdeziDev" << true
            << QStringList { "select", "doc DurazEdeziDev" };
    }
    void gamesRoot_isFoundOrMade()
    {
        QFETCH(QString, root);
        QFETCH(QStringList, made);
        QFETCH(bool, autoCreate);
        QFETCH(QString, chosenInPrefs);
        QFETCH(QString, expectedRoot);
        QFETCH(bool, usable);
        QFETCH(QStringList, messages);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        EditorWindowFixture f;
        // Only the folders named by the row exist beforehand, which is what decides between a root
        // found, a root made again and the fallback.
        for (const QString& folder : made)
            QVERIFY(QDir().mkpath(f.dir.filePath(folder)));
        // Stands in for the reading of the preferences. An empty root becomes a default QFileInfo,
        // meaning no stored root, and not the temporary folder itself. The captured locals are
        // still alive when Event_Open runs this.
        f.preferences = [&](bdxcreator::App& a, WinMain&) {
            a.AutoCreDossJ = autoCreate;
            a.DossJeux = root.isEmpty() ? QFileInfo() : QFileInfo(f.dir.filePath(root));
        };
        // Left unset when nothing is chosen, which plays a preferences window closed without a
        // change.
        if (!chosenInPrefs.isEmpty())
            f.winPrefs = [&](bdxcreator::App& a) { a.DossJeux = QFileInfo(f.dir.filePath(chosenInPrefs)); };
        WinMain w;
        f.attach(w);
        w.Event_Open();
        // The bool is formatted as a number, so true gives "FairePopJeux 1".
        QVERIFY(f.callsOf(QStringLiteral("FairePopJeux")).contains(QStringLiteral("FairePopJeux %1").arg(usable)));
        QCOMPARE(QDir::cleanPath(bdxcreator::app()->DossJeux.absoluteFilePath()),
                 QDir::cleanPath(f.dir.filePath(expectedRoot)));
        QVERIFY(QFileInfo(f.dir.filePath(expectedRoot)).isDir());

        // Reduces each message to a short tag that the rows can state, whatever the language of
        // the texts. Part 1 of a text is what precedes the inserted name and part 2 what follows
        // it; cutting both from the notice about MesJeux leaves "doc MesJeux". An unrecognised
        // message is kept whole, so the comparison fails and shows it.
        QStringList shown;
        for (const auto& box : dialogs.boxes) {
            const QString m = box.request.message;
            if (m.startsWith(Loc::Txt_DabSelDossCG()))
                shown << QStringLiteral("select");
            else if (m.startsWith(Fncts::FracTexte(Loc::Txt_DossCGcreeDsDoc(), 1)))
                shown << QStringLiteral("doc ") + m.mid(Fncts::FracTexte(Loc::Txt_DossCGcreeDsDoc(), 1).size()).chopped(
                             Fncts::FracTexte(Loc::Txt_DossCGcreeDsDoc(), 2).size());
            else if (m.startsWith(Fncts::FracTexte(Loc::Txt_DossCGrecree(), 1)))
                shown << QStringLiteral("again ") + m;
            else
                shown << m;
        }
        // The notice of a root made again holds a full path, which changes with the temporary
        // folder. The path is checked here, then replaced by the relative one, giving "again
        // Ailleurs/Jeux". The separators are native but the closing one is '/' on all platforms.
        for (int i = 0; i < shown.size(); ++i) {
            if (shown[i].startsWith(QStringLiteral("again "))) {
                const QString path = QDir::toNativeSeparators(f.dir.filePath(expectedRoot)) + QLatin1Char('/');
                QVERIFY2(shown[i].contains(path), qPrintable(shown[i]));
                shown[i] = QStringLiteral("again ") + expectedRoot;
            }
        }
        QCOMPARE(shown, messages);
        // One beep goes with each message, so the row with two messages expects two.
        QCOMPARE(beeper.count.load(), int(messages.size()));
        // The preferences window comes up once when automatic creation is off, whether or not a
        // folder is then chosen, and not at all when it is on.
        QCOMPARE(f.callsOf(QStringLiteral("WinPrefs")).size(), autoCreate ? 0 : 1);
    }

    void gamesRoot_unusableWithoutDocumentsOrWhenCreationFails_data()
    {
        QTest::addColumn<bool>("documentsMissing");
        QTest::newRow("no documents folder") << true;
        QTest::newRow("creation refused") << false;
    }
    // No root is stored, so the opening turns to Documents, and both rows make that fail. It must
    // then go on without a root and without a message box: the lists are filled with 0 as their
    // first figure, and the menu flag is still set.
    void gamesRoot_unusableWithoutDocumentsOrWhenCreationFails()
    {
        QFETCH(bool, documentsMissing);
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        if (documentsMissing) {
            QVERIFY(QDir(f.documents).removeRecursively());
        } else {
            // A file stands where the folder would be made.
            QFile blocker(QDir(f.documents).filePath(QStringLiteral("DurazEdeziDev")));
            // Opening for writing creates the empty file. It is closed at the end of the block but
            // stays on the disk, where its name prevents a folder of the same name.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        f.preferences = [](bdxcreator::App& a, WinMain&) { a.DossJeux = QFileInfo(); };
        WinMain w;
        f.attach(w);
        w.Event_Open();
        QVERIFY(f.calls.contains(QStringLiteral("FairePopJeux 0")));
        QVERIFY(f.calls.contains(QStringLiteral("FairePopCartes 0 1 ''")));
        QVERIFY(dialogs.boxes.empty());
        QVERIFY(Fncts::DrapMenu);
    }

    // The rows go through the choice in order: the system folder if present, the same folder made
    // if its parent exists, then BdxCreatorPrefs beside the program, then failure. "none/config"
    // can't be made because "none" doesn't exist.
    void preferencesFolder_madePrivateOrBesideTheProgram_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("programMissing");
        QTest::addColumn<QString>("expected"); // "" : the failure
        QTest::newRow("present") << "config" << false << "config";
        QTest::newRow("missing: made") << "config/new" << false << "config/new";
        QTest::newRow("cannot be made: beside the program") << "none/config" << false << "bin/BdxCreatorPrefs";
        QTest::newRow("neither") << "none/config" << true << "";
    }
    void preferencesFolder_madePrivateOrBesideTheProgram()
    {
        QFETCH(QString, system);
        QFETCH(bool, programMissing);
        QFETCH(QString, expected);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        EditorWindowFixture f;
        WinMain w;
        f.attach(w);
        const QString programme = programMissing ? f.dir.filePath(QStringLiteral("gone/bin")) : f.programme;
        // Replaces the start-up folders before Event_Open uses them. The folder is made by this
        // call, so its result is already settled when the opening begins.
        w.setDossiersDemarrage(bdxcreator::makeEditorPrefsFolder(f.dir.filePath(system), programme), programme,
                               f.documents);
        w.Event_Open();
        bdxcreator::App* a = bdxcreator::app();
        // Without a preferences folder the opening reports once, beeps once and quits. Preferences
        // are neither read nor saved, since there is no place for them.
        if (expected.isEmpty()) {
            QCOMPARE(dialogs.plainMessages,
                     QStringList("Error !\nPlease contact the authors.\n\nImpossible to create the Preferences folder."));
            QCOMPARE(beeper.count.load(), 1);
            QVERIFY(!f.calls.contains(QStringLiteral("PrefsCharger")));
            QVERIFY(f.calls.contains(QStringLiteral("EnableMenuBoutons")));
            QVERIFY(!f.calls.contains(QStringLiteral("PrefsSauver")));
            QVERIFY(a->DrapOkQuit);
            // The exit arrives through the event loop after Event_Open has returned, so it is
            // waited for instead of compared at once.
            QTRY_COMPARE(f.exits, QList<int>({ 0 }));
            return;
        }
        QCOMPARE(QDir::cleanPath(a->DossierPref.absoluteFilePath()), QDir::cleanPath(f.dir.filePath(expected)));
        // Only this row has its system folder made by the program, so only here are the
        // permissions the program's own. The owner needs the execute bit to enter the folder;
        // reading by the group and reading or entering by others must be off.
        if (system == QLatin1String("config/new")) {
            const QFile::Permissions p = QFileInfo(f.dir.filePath(system)).permissions();
            QVERIFY(p & QFile::ExeOwner);
            QVERIFY(!(p & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther)));
        }
        QVERIFY(dialogs.plainMessages.isEmpty());
    }

    // The stored text is "&c" and four pairs of hexadecimal digits: red, green, blue and
    // transparency, where 00 is opaque. "&cFF000080" therefore gives red with a transparency of
    // 80, which is reported once and dropped. An empty or malformed text gives white without a
    // message.
    void backgroundColour_transparencyIsReportedOnceAndRemoved_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("messages");
        QTest::newRow("alpha 80") << "&cFF000080" << QColor(255, 0, 0) << 1;
        QTest::newRow("opaque") << "&c00FF0000" << QColor(0, 255, 0) << 0;
        QTest::newRow("no key") << "" << QColor(255, 255, 255) << 0;
        QTest::newRow("malformed") << "&cZZ" << QColor(255, 255, 255) << 0;
    }
    void backgroundColour_transparencyIsReportedOnceAndRemoved()
    {
        QFETCH(QString, stored);
        QFETCH(QColor, colour);
        QFETCH(int, messages);
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        f.preferences = [&stored](bdxcreator::App&, WinMain& w) { w.CouleurFondLue = stored; };
        WinMain w;
        f.attach(w);
        w.Event_Open();
        QCOMPARE(w.CoulFondCanv, colour);
        QCOMPARE(int(dialogs.plainMessages.size()), messages);
        // Guards the index below, as the list is empty in the rows without a message.
        if (messages)
            QCOMPARE(dialogs.plainMessages[0], QStringLiteral("Error ! Please contact the authors, WinMain.Open - "
                                                              "PrefsCharger\nCan't select a color with transparency."));
    }

    // The application object reads the preferences; the about window comes
    // up over the main window and is answered by its Ok button.
    void aboutWindow_atAFirstStartOrAfterAnUnreadableFile_data()
    {
        QTest::addColumn<QString>("file"); // "none", "read" or "folder" (unreadable)
        QTest::addColumn<int>("shown");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("first start") << "none" << 1 << QStringList();
        QTest::newRow("file read") << "read" << 0 << QStringList();
        QTest::newRow("unreadable file")
            << "folder" << 1
            << QStringList("Error ! Please contact the authors.\nPrefsCharger, problem while reading file!");
    }
    void aboutWindow_atAFirstStartOrAfterAnUnreadableFile()
    {
        QFETCH(QString, file);
        QFETCH(int, shown);
        QFETCH(QStringList, messages);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        testsupport::AboutWindowAnswers about;
        EditorWindowFixture f;
        // Switches from the preferences function used in other tests to the application's own
        // reader, so the file prepared below is really opened.
        f.realPrefs = true;
        const QString prefs = QDir(f.config).filePath(QStringLiteral("BdxCreator Prefs.txt"));
        // One key is enough for the file to count as read. The row "folder" puts a folder at the
        // file's path instead: the path exists but can't be read as a file.
        if (file == QLatin1String("read"))
            QVERIFY(testsupport::writeFile(prefs, "Chemin DossJeux :@: " + Fncts::AbsPath_f(QFileInfo(f.jeux), true).toUtf8()));
        else if (file == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(prefs));
        WinMain w;
        f.attach(w);
        w.Event_Open();

        QCOMPARE(about.shown.size(), shown);
        // The about window is modal; no modal window left here means it was answered and closed
        // before the opening returned.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(Fncts::DrapMenu);
        QCOMPARE(dialogs.plainMessages, messages);
        // The checks below index the first about window, which doesn't exist when a file was read.
        if (!shown)
            return;
        QCOMPARE(about.shown[0].title, Loc::Menu_AppleApropos());
        QCOMPARE(about.shown[0].programName, QStringLiteral("BdxCreator"));
        // Where the file lies: directly in the preferences folder.
        const QString text = about.shown[0].text;
        QVERIFY2(text.contains(QStringLiteral("“BdxCreator Prefs.txt”, placé directement dans le dossier Préférences")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("“Brindlex”")), qPrintable(text));
    }

    // The place that the preferences give the window, for the whole window
    // (its menu bar included) on the screen, at a first start and after a
    // stored place; written at the quit, it is read back at the next start.
    void windowPlace_wholeWindowOnTheScreen_data()
    {
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<QString>("stored"); // "Fenetre WinMain"; empty: no file, a first start
        // The first choice without a usable stored place is 20,60. At 768 that would end at 60 +
        // 741 = 801, past the edge, so the window is raised to 768 - 741 = 27.
        QTest::addColumn<QPoint>("place");
        // The whole window is 940 x 741 below 850 pixels and 940 x 777 from
        // 850 on (722 or 758 and a menu bar of 19), which leaves 27, 108 and
        // 73 pixels above it when its lower edge is on the screen's.
        QTest::newRow("768, first start") << 768 << "" << QPoint(20, 27);
        QTest::newRow("768, 20,38: past the lower edge") << 768 << "20,38" << QPoint(20, 27);
        QTest::newRow("768, on the lower edge") << 768 << "300,27" << QPoint(300, 27);
        // A refused place is dropped whole: only y is out of range, yet x also returns from 300 to
        // 20.
        QTest::newRow("768, one pixel higher") << 768 << "300,26" << QPoint(20, 27);
        // The widest x that fits is 1366 - 940 = 426, so 427 is refused here and 426 is accepted
        // in a later row.
        QTest::newRow("768, one pixel past the right edge") << 768 << "427,27" << QPoint(20, 27);
        QTest::newRow("849, first start") << 849 << "" << QPoint(20, 60);
        QTest::newRow("849, 20,38") << 849 << "20,38" << QPoint(20, 38);
        // The smallest y accepted at this height is 38, so 37 is refused. At 768 the limit is 27
        // instead, because 38 + 741 = 779 would pass the lower edge.
        QTest::newRow("849, 20,37") << 849 << "20,37" << QPoint(20, 60);
        QTest::newRow("850, first start") << 850 << "" << QPoint(20, 60);
        QTest::newRow("850, 20,38") << 850 << "20,38" << QPoint(20, 38);
        QTest::newRow("850, on the lower edge") << 850 << "426,73" << QPoint(426, 73);
        QTest::newRow("850, one pixel past the lower edge") << 850 << "20,74" << QPoint(20, 60);
    }
    void windowPlace_wholeWindowOnTheScreen()
    {
        QFETCH(int, screenHeight);
        QFETCH(QString, stored);
        QFETCH(QPoint, place);
        // Built before the window so that the opening measures itself against this row's height,
        // not that of the screen held by the class.
        testsupport::FakeScreen screen(QSize(1366, screenHeight));
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        testsupport::AboutWindowAnswers about;
        EditorWindowFixture f;
        f.realPrefs = true;
        const QString prefs = QDir(f.config).filePath(QStringLiteral("BdxCreator Prefs.txt"));
        if (!stored.isEmpty())
            QVERIFY(testsupport::writeFile(prefs, "Fenetre WinMain :@: " + stored.toUtf8() + "\nChemin DossJeux :@: "
                                                      + Fncts::AbsPath_f(QFileInfo(f.jeux), true).toUtf8() + '\n'));
        // The fixture and its preferences file outlive the window, so the second turn reads what
        // the first wrote at its quit. The same place must come out twice; a place that shifted by
        // the frame or menu bar would show in the second turn.
        for (const char* run : { "this start", "the next start" }) {
            WinMain w;
            f.attach(w);
            // Without this, the exit recorded in the first turn would already satisfy the wait in
            // the second.
            f.exits.clear();
            w.Event_Open();
            QCOMPARE(w.size(), QSize(940, screenHeight < 850 ? 741 : 777));
            QVERIFY2(w.pos() == place, run);
            QVERIFY2(QRect(QPoint(0, 0), screen.screenSize).contains(w.frameGeometry()), run);
            // The window refuses the close event and quits by itself; the exit code follows
            // through the event loop.
            QVERIFY(!w.close());
            QTRY_COMPARE(f.exits, QList<int>({ 0 }));
            // The line breaks on both sides make this match a whole line, so "20,27" can't be
            // found inside a longer value such as "20,270".
            const QByteArray line = QStringLiteral("\nFenetre WinMain :@: %1,%2\n").arg(place.x()).arg(place.y()).toUtf8();
            QVERIFY2(testsupport::fileBytes(prefs).contains(line), run);
        }
        // Counts both turns together. At a first start only the first turn shows the about window,
        // since its quit writes the file that the second turn finds.
        QCOMPARE(about.shown.size(), stored.isEmpty() ? 1 : 0);
        QVERIFY(dialogs.plainMessages.isEmpty());
    }

    // A request is made only when checks are allowed and the last launch lies before today. A date
    // in the future, as after a clock set back, counts like the same day.
    void dailyCheck_onlyOnTheFirstStartOfADay_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("lastLaunchDays"); // days before today
        QTest::addColumn<bool>("request");
        QTest::newRow("yesterday") << true << 1 << true;
        QTest::newRow("same day") << true << 0 << false;
        QTest::newRow("in the future") << true << -2 << false;
        QTest::newRow("not allowed") << false << 5 << false;
    }
    void dailyCheck_onlyOnTheFirstStartOfADay()
    {
        QFETCH(bool, allowed);
        QFETCH(int, lastLaunchDays);
        QFETCH(bool, request);
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        f.preferences = [&](bdxcreator::App& a, WinMain&) {
            a.AutoCheckUpdt = allowed;
            // The days are subtracted, so 1 gives yesterday and -2 gives the day after tomorrow.
            a.DateDerLaunch = a.DateDuJour.addDays(-lastLaunchDays);
        };
        // Drops the addresses left by earlier openings, so the count below belongs to this one.
        m_http.requested.clear();
        WinMain w;
        f.attach(w);
        w.Event_Open();
        // The flag is the reverse of the request: it is false after an opening that asked for the
        // version file and true after one that didn't.
        QCOMPARE(bool(Fncts::AlertVerAjour), !request);
        QCOMPARE(m_http.requested.size(), request ? 1 : 0);
        if (request)
            QVERIFY(m_http.requested[0].toString().endsWith(QStringLiteral("/BdxCreator_V.txt")));
    }
};

// Written out instead of using QTEST_MAIN because the tests reach the program's own application
// object through bdxcreator::app(). It is declared before the test object, so it is destroyed
// after it.
int main(int argc, char** argv)
{
    bdxcreator::App app(argc, argv);
    TestEditorOpening test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_opening.moc"
