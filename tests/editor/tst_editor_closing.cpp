/*
 * Checks how the editor window closes and quits, how it answers keys and mouse, how it shrinks on
 * a low screen and how its action timer serves requests. Tests build a fixture and a window,
 * usually open it through ouvrir, drive it by events or handlers, then compare the fixture's
 * recorded calls and exit codes and the scripted dialogs' texts. Closing runs in two stages: the
 * close is refused at first, and a single-shot timer then ends the program, so the exit has to be
 * awaited in the event loop. The flags in Fncts and in the one App outlive a window, which is why
 * tests that change them by hand put them back.
 */
#include "EditorWindowFixture.h"

#include "app/EditorTexts.h"

#include "FolderFixtures.h"
#include "PlatformDoubles.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

using bdxcreator::WinMain;
using testsupport::EditorWindowFixture;
namespace Loc = bdxcreator::Localisation;

// Closing the editor, its window's keys and mouse, and its height on a small
// screen.
class TestEditorClosing : public QObject
{
    Q_OBJECT
    testsupport::FakeKeys m_keys;

    // A window opened on a screen of the given height.
    static void ouvrir(EditorWindowFixture& f, WinMain& w, int screenHeight = 1080)
    {
        // The fake screen lives just for this call, so its height counts while the window is
        // attached and opened. The call list is emptied last, so that a test sees what happens
        // after the opening and not the opening's own calls.
        testsupport::FakeScreen screen(QSize(1920, screenHeight));
        f.attach(w);
        w.Event_Open();
        f.calls.clear();
    }

private slots:
    void close_idleWritesThePreferencesOnceAndQuitsThroughTheTimer()
    {
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        WinMain w;
        ouvrir(f, w);
        // QWidget::close() returns false when the close event is refused; the window is still
        // there until the timer fires.
        QVERIFY(!w.close());
        bdxcreator::App* a = bdxcreator::app();
        QVERIFY(a->DrapOkQuit);
        QVERIFY(!Fncts::DrapMenu);
        QVERIFY(w.TimerQuit()->isActive() && w.TimerQuit()->isSingleShot());
        QCOMPARE(f.calls, QStringList({ "PrefsSauver" }));
        // The exit comes from a timer, so the check must run the event loop; a plain QCOMPARE here
        // would still find the list empty.
        QTRY_COMPARE(f.exits, QList<int>({ 0 })); // 10 ms later
        // Counted again after the exit, to show that the timer's stage does not write the
        // preferences a second time.
        QCOMPARE(f.callsOf(QStringLiteral("PrefsSauver")).size(), 1);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.PopupCartes()->ListCount(), 0); // emptied as the window closes
    }

    void close_withUnsavedCards_data()
    {
        // The answers are button numbers: 1 is the action button (go back), 2 the cancel button
        // (continue, which quits) and 0 is Escape, which must count as going back. One unsaved
        // card, whichever it is, is enough to raise the question.
        QTest::addColumn<bool>("card1");
        QTest::addColumn<qint16>("answer");
        QTest::addColumn<bool>("quits");
        QTest::newRow("card 1, go back") << true << qint16(1) << false;
        QTest::newRow("card 2, continue") << false << qint16(2) << true;
        QTest::newRow("card 1, escape") << true << qint16(0) << false;
    }
    void close_withUnsavedCards()
    {
        QFETCH(bool, card1);
        QFETCH(qint16, answer);
        QFETCH(bool, quits);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        EditorWindowFixture f;
        WinMain w;
        ouvrir(f, w);
        (card1 ? w.DrapSauverCart1 : w.DrapSauverCart2) = true;
        dialogs.answers = { answer };
        QVERIFY(!w.close());
        QCOMPARE(int(dialogs.boxes.size()), 1);
        const auto& box = dialogs.boxes[0].request;
        QCOMPARE(box.message, Loc::Txt_CarteNonSauvees());
        QCOMPARE(box.actionCaption, Loc::Btn_Revenir());
        QCOMPARE(box.cancelCaption, Loc::Btn_Cont());
        QCOMPARE(beeper.count.load(), 1);
        QCOMPARE(bdxcreator::app()->DrapOkQuit, quits);
        // Going back must leave the preferences unwritten; continuing writes them once, as an idle
        // close does.
        QCOMPARE(f.callsOf(QStringLiteral("PrefsSauver")).size(), quits ? 1 : 0);
        QVERIFY(card1 ? w.DrapSauverCart1 : w.DrapSauverCart2); // nothing saved or dropped here
        // After going back the window must be usable again: no quit is pending and DrapMenu is up,
        // whereas a confirmed close leaves it down.
        if (quits)
            QTRY_COMPARE(f.exits, QList<int>({ 0 }));
        else
            QVERIFY(!w.TimerQuit()->isActive() && Fncts::DrapMenu);
    }

    void close_whileBusyBeepsAndIsDropped()
    {
        testsupport::CountingBeeper beeper;
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        WinMain w;
        ouvrir(f, w);
        // DrapMenu down means the editor is busy. The close is then dropped, not postponed: one
        // beep, no quit flag, no timer and no call recorded.
        Fncts::DrapMenu = false; // a dialog or a rotation
        QVERIFY(!w.close());
        QCOMPARE(beeper.count.load(), 1);
        QVERIFY(!bdxcreator::app()->DrapOkQuit);
        QVERIFY(!w.TimerQuit()->isActive());
        QVERIFY(f.calls.isEmpty());
        Fncts::DrapMenu = true;
    }

    void quitOfTheApplication_becomesACloseOfTheWindow()
    {
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        WinMain w;
        ouvrir(f, w);
        // True means the quit is refused for now. Unlike close(), this sets neither DrapOkQuit nor
        // writes the preferences at once: it just starts the timer, whose action then closes the
        // window, which writes them, and exits with 0.
        QVERIFY(w.Event_CancelClose(true)); // refused: the timer takes over
        QVERIFY(!bdxcreator::app()->DrapOkQuit);
        QVERIFY(w.TimerQuit()->isActive());
        QVERIFY(f.calls.isEmpty());
        QTRY_COMPARE(f.exits, QList<int>({ 0 })); // closed, then quit
        QCOMPARE(f.calls, QStringList({ "PrefsSauver" }));
        QVERIFY(dialogs.plainMessages.isEmpty());
    }

    void closeAfterTheQuitWasConfirmed_isReportedAndLetThrough()
    {
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        WinMain w;
        ouvrir(f, w);
        // Set by hand to stand for a quit already confirmed. Both calls then return false, letting
        // the close through; the one with false also reports the error, while the one with true
        // adds no message, so the count stays at 1.
        bdxcreator::app()->DrapOkQuit = true;
        QVERIFY(!w.Event_CancelClose(false));
        QCOMPARE(dialogs.plainMessages,
                 QStringList("Error ! Please contact the authors.\nThe application should be quitting!"));
        QVERIFY(!w.Event_CancelClose(true));
        QCOMPARE(dialogs.plainMessages.size(), 1);
        bdxcreator::app()->DrapOkQuit = false;
    }

    void close_beforeTheOpeningHasEndedWritesNothing()
    {
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        WinMain w;
        f.attach(w);
        // Event_Open is not called here, so the flag is raised by hand: with it down, the close
        // would be taken for one made while busy and dropped.
        Fncts::DrapMenu = true;
        w.close();
        QVERIFY(bdxcreator::app()->DrapOkQuit);
        QVERIFY(f.calls.isEmpty());
        QTRY_COMPARE(f.exits, QList<int>({ 0 }));
    }

    // The system's preferences folder cannot be made (its parent is a file)
    // and a file holds the name of the folder beside the program: the
    // opening's message is the only one, and the close writes nothing.
    void close_afterThePreferencesFolderFailedWritesNothing()
    {
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        EditorWindowFixture f;
        f.realPrefs = true;
        const QString beside = QDir(f.programme).filePath(QStringLiteral("BdxCreatorPrefs"));
        // A plain file stands where a parent folder is needed, so "fichier/config" cannot be
        // created below it.
        QVERIFY(testsupport::writeFile(f.dir.filePath(QStringLiteral("fichier")), "x"));
        QVERIFY(testsupport::writeFile(beside, "x"));
        WinMain w;
        f.attach(w);
        const QString config = f.dir.filePath(QStringLiteral("fichier/config"));
        // The startup folders must be set before Event_Open, which is where the failure shows. No
        // close is called in this test: the exit awaited below follows from the opening itself.
        w.setDossiersDemarrage(bdxcreator::makeEditorPrefsFolder(config, f.programme), f.programme, f.documents);
        w.Event_Open();
        QTRY_COMPARE(f.exits, QList<int>({ 0 }));
        QCOMPARE(dialogs.plainMessages,
                 QStringList("Error !\nPlease contact the authors.\n\nImpossible to create the Preferences folder."));
        QCOMPARE(beeper.count.load(), 1);
        // The file that blocks the folder's name must keep its content: it is neither replaced nor
        // emptied.
        QCOMPARE(testsupport::fileBytes(beside), QByteArray("x"));
    }

    void keyDown_heldStopKeysRequestTheStop_data()
    {
        // The column "used" is what Event_KeyDown returns. Tab requests the stop like Escape and
        // Space but returns false, so that it can still move the focus.
        QTest::addColumn<int>("held"); // -1 none
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("used");
        QTest::newRow("Escape") << int(platform::HeldKey::Escape) << QString(QChar(27)) << true << true;
        QTest::newRow("Space") << int(platform::HeldKey::Space) << " " << true << true;
        QTest::newRow("Tab") << int(platform::HeldKey::Tab) << QString(QChar(9)) << true << false;
        QTest::newRow("another key") << -1 << "a" << false << true;
    }
    void keyDown_heldStopKeysRequestTheStop()
    {
        QFETCH(int, held);
        QFETCH(QString, key);
        QFETCH(bool, stop);
        QFETCH(bool, used);
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        WinMain w;
        // Starting from the opposite value proves that the flag is written both ways: for "a" it
        // starts true and must end false.
        Fncts::ArretUrg = !stop; // an earlier value is replaced
        // The key's text and its held state are separate inputs: the text goes to Event_KeyDown,
        // the state into the fake keyboard. That keyboard is shared by the tests, so the key is
        // released again below.
        if (held >= 0)
            m_keys.setHeld(platform::HeldKey(held), true);
        QCOMPARE(w.Event_KeyDown(key), used);
        QCOMPARE(bool(Fncts::ArretUrg), stop);
        if (held >= 0)
            m_keys.setHeld(platform::HeldKey(held), false);
        Fncts::ArretUrg = false;
    }

    void keys_reachTheWindowFromTheFocusCanvasAndTabStillMovesTheFocus()
    {
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        WinMain w;
        ouvrir(f, w);
        w.activateWindow();
        m_keys.setHeld(platform::HeldKey::Escape, true);
        QTest::keyClick(w.CanvFocus(), Qt::Key_Escape);
        QVERIFY(Fncts::ArretUrg);
        m_keys.setHeld(platform::HeldKey::Escape, false);
        m_keys.setHeld(platform::HeldKey::Tab, true);
        // Lowered between the two keys, or the value left by Escape would satisfy the check made
        // after Tab.
        Fncts::ArretUrg = false;
        w.CanvFocus()->setFocus();
        QTest::keyClick(w.CanvFocus(), Qt::Key_Tab);
        QVERIFY(Fncts::ArretUrg);
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.TxtFieldNomC()));
        m_keys.setHeld(platform::HeldKey::Tab, false);
        Fncts::ArretUrg = false;
    }

    void mouseUp_givesTheFocusBackOnlyStrictlyInside_data()
    {
        // The window is 940 wide and x must satisfy 0 < x < 940: 1 and 939 give the focus back, 0
        // and 940 do not. With the menus off, even x 100, well inside, changes nothing.
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("menus");
        QTest::addColumn<bool>("focus");
        QTest::newRow("x 0") << 0 << true << false;
        QTest::newRow("x 1") << 1 << true << true;
        QTest::newRow("x width - 1") << 939 << true << true;
        QTest::newRow("x width") << 940 << true << false;
        QTest::newRow("menus off") << 100 << false << false;
    }
    void mouseUp_givesTheFocusBackOnlyStrictlyInside()
    {
        QFETCH(int, x);
        QFETCH(bool, menus);
        QFETCH(bool, focus);
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        WinMain w;
        ouvrir(f, w);
        // The focus starts on the name field, so that finding it on the focus canvas proves that
        // the release moved it.
        w.TxtFieldNomC()->setFocus();
        Fncts::DrapMenu = menus;
        QVERIFY(w.Event_MouseDown(x, 100));
        w.Event_MouseUp(x, 100);
        QCOMPARE(w.focusWidget() == w.CanvFocus(), focus);
        Fncts::DrapMenu = true;
    }

    void smallScreen_windowIs36Lower_data()
    {
        // The limit lies between 849 and 850. Below it the content loses 36 (758 to 722) and the
        // controls checked here move up by half of that, 18: 20 to 2, 717 to 699 and 693 to 675.
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("labJeuTop");
        QTest::addColumn<int>("nameTop");
        QTest::addColumn<int>("progressTop");
        QTest::newRow("849") << 849 << 722 << 2 << 699 << 675;
        QTest::newRow("850") << 850 << 758 << 20 << 717 << 693;
    }
    void smallScreen_windowIs36Lower()
    {
        QFETCH(int, screenHeight);
        QFETCH(int, height);
        QFETCH(int, labJeuTop);
        QFETCH(int, nameTop);
        QFETCH(int, progressTop);
        EditorWindowFixture f;
        WinMain w;
        ouvrir(f, w, screenHeight);
        QCOMPARE(w.contenu()->height(), height);
        QCOMPARE(w.LabJeu()->y(), labJeuTop);
        QCOMPARE(w.TxtFieldNomC()->y(), nameTop);
        QCOMPARE(w.ProgBarCalcul()->y(), progressTop);
        QCOMPARE(w.CanvFocus()->y(), 0); // at the top: stays
        QCOMPARE(w.RdButtOrdo(0)->pos(), QPoint(14, 19)); // inside its box: stays
    }

    void timerAct_servesTheGamesListRebuildAndReportsOtherRequests()
    {
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        WinMain w;
        ouvrir(f, w);
        bdxcreator::App* a = bdxcreator::app();
        // Both flags are lowered first, so that finding them up afterwards shows that serving the
        // request raised them.
        a->initProg = false;
        Fncts::DrapMenu = false;
        a->ThrPt1 = QStringLiteral("FairePopMjeux");
        w.TimerAct_Action();
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(a->initProg);
        // The request is named FairePopMjeux but the call it leads to is recorded as FairePopJeux,
        // with 1 as its argument. A served request is then cleared from ThrPt1.
        QCOMPARE(f.callsOf(QStringLiteral("FairePopJeux")), QStringList({ "FairePopJeux 1" }));
        QVERIFY(a->ThrPt1.isEmpty());

        // An unknown request is reported with its name and stays in ThrPt1, so the test empties it
        // itself.
        a->ThrPt1 = QStringLiteral("Inconnu");
        w.TimerAct_Action();
        QCOMPARE(dialogs.plainMessages,
                 QStringList("Please contact the authors.\nTimerAct\nApp.ThrPt1 = 'Inconnu'"));
        QCOMPARE(a->ThrPt1.value(), QStringLiteral("Inconnu"));
        a->ThrPt1 = QString();
    }
};

int main(int argc, char** argv)
{
    // The App comes before the test object and its windows, since Qt widgets need an application
    // object. The tests share this one instance, and with it flags such as DrapOkQuit.
    bdxcreator::App app(argc, argv);
    TestEditorClosing test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_closing.moc"
