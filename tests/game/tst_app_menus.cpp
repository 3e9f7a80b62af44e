// The menu bar, the binding of its items to the application's handlers, and
// the enabling of the menus.

#include "app/App.h"
#include "app/MenuBar.h"
#include "app/MenuItems.h"
#include "board/WinMain.h"

#include "Fncts/Flags.h"
#include "HeldKeys.h"
#include "Localisation.h"
#include "TestSupport.h"
#include "platform/KeyService.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace brindlex;

namespace {

// An application object whose handlers only record that they ran, so that
// the binding can be checked without running the commands.
class RecordingApp final : public App
{
public:
    using App::App;

    // The handlers that ran, in order, by item name; members of a family carry their index, as in
    // "FichSmJeu(1)".
    QStringList handled;
    // One line for each call of EnableSideWindowButtons(), written in the same form as the line
    // the enabling test expects.
    QStringList sideButtons;
    std::unique_ptr<WinMain> window;

    // Like the other overrides here, it returns true as a real handler does, and touches neither
    // marks nor windows. Whatever changes on an item after a trigger therefore comes from the
    // binding itself.
    bool _AideAide_Action() override { return record("AideAide"); }
    bool _AppleAPropos_Action() override { return record("AppleAPropos"); }
    bool _AppleAPropJeu_Action() override { return record("AppleAPropJeu"); }
    bool _AppleVMaJ_Action() override { return record("AppleVMaJ"); }
    bool _FenetreControle_Action() override { return record("FenetreControle"); }
    bool _FichierNouvellePartie_Action() override { return record("FichierNouvellePartie"); }
    bool _FenetreScores_Action() override { return record("FenetreScores"); }
    bool _ApplePrefs_Action() override { return record("ApplePrefs"); }
    bool _FichierTeleChargerJeu_Action() override { return record("FichierTeleChargerJeu"); }
    bool _OptionsAnimations_Action() override { return record("OptionsAnimations"); }
    bool _FichSmJeu_Action(qint64 index) override { return record("FichSmJeu", index); }
    bool _OptionsPause_Action() override { return record("OptionsPause"); }
    bool _OptionsSon_Action() override { return record("OptionsSon"); }
    bool _OptionsVoirTouches_Action() override { return record("OptionsVoirTouches"); }
    bool _OptSmNbC_Action(qint64 index) override { return record("OptSmNbC", index); }
    bool _FichierChargerAutreJeu_Action() override { return record("FichierChargerAutreJeu"); }
    bool _AideVerrPref_Action() override { return record("AideVerrPref"); }
    bool _FichierChoixGrp_Action() override { return record("FichierChoixGrp"); }
    bool _FichierLanceBdxCrt_Action() override { return record("FichierLanceBdxCrt"); }
    bool _FichierImportJeuCour_Action() override { return record("FichierImportJeuCour"); }
    bool _AidePerso_Action() override { return record("AidePerso"); }

protected:
    // Creates a window on first demand, so that EnableMenuBoutons() has one to ask about a load;
    // the enabling test puts its own in place beforehand.
    WinMain* MainWindow() override
    {
        if (!window)
            window = std::make_unique<WinMain>();
        return window.get();
    }
    void EnableSideWindowButtons(bool resetEnabled, bool closeEnabled) override
    {
        sideButtons << QStringLiteral("reset %1 close %2").arg(resetEnabled).arg(closeEnabled);
    }

private:
    // A negative index means that the command has none: record("AideAide") adds "AideAide",
    // record("OptSmNbC", 2) adds "OptSmNbC(2)".
    bool record(const char* name, qint64 index = -1)
    {
        handled << (index < 0 ? QString::fromLatin1(name) : QStringLiteral("%1(%2)").arg(name).arg(index));
        return true;
    }
};

// Counts the close requests that reach a window.
class CloseCounter : public QObject
{
public:
    int count = 0;

protected:
    // Counts and passes the event on: the base class returns false, so the window still receives
    // the close and decides for itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// Valid because main() builds a RecordingApp as the application object.
RecordingApp* recordingApp()
{
    return static_cast<RecordingApp*>(app());
}

// The items of a menu as "name|caption|shortcut" lines, separators as "name|-".
QStringList describe(const QMenu* menu)
{
    QStringList lines;
    for (const QAction* item : menu->actions()) {
        QString line = item->objectName() + u'|' + item->text();
        // An item without a shortcut still gets its last bar, as in "EditClear|Effacer|".
        // PortableText gives "Ctrl+N" on every platform, where the native form could differ.
        if (!item->isSeparator())
            line += u'|' + item->shortcut().toString(QKeySequence::PortableText);
        lines << line;
    }
    return lines;
}

// Taken from the handler table in its own order, so that the binding tests follow the table and
// not a second list.
QStringList commandItemNames()
{
    QStringList names;
    for (const App::MenuHandler& row : App::MenuHandlers())
        names << QString::fromLatin1(row.itemName);
    return names;
}

} // namespace

// The menu bar belongs to the application object and is shared by all these tests, while windows
// come and go. The tests first read the bar as built, then trigger items and send keys to see
// which handler is recorded, and last check which items are enabled. A test that adds items, opens
// menus or lends the bar to a window has to undo this before it ends.
class TestAppMenus : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Fncts::DrapMenu = true;
        app()->VerrouPref = false;
        app()->NbJeux = 0;
        app()->NbSepGrp = 0;
        // Brings the items into line with the state just set; a changed VerrouPref is not noticed
        // without such a refresh.
        app()->EnableMenuBoutons();
        // Both logs are emptied after the refresh, since EnableMenuBoutons() itself adds a line to
        // sideButtons.
        recordingApp()->handled.clear();
        recordingApp()->sideButtons.clear();
    }

    void bar_menusStandInOrder()
    {
        const QList<QAction*> titles = menu1()->actions();
        QStringList seen;
        // "auto" marks the titles that carry the auto-enable property; the application's own
        // enabling rules are for the others.
        for (const QAction* title : titles)
            seen << QStringLiteral("%1|%2|%3")
                        .arg(title->objectName(), title->text(),
                             title->property(kItemAutoEnableProperty).toBool() ? "auto" : "manual");
        QCOMPARE(seen, QStringList({ "FichMenu|Fichier|manual", "EditMenu|Édition|auto",
                                     "OptionsMenu|Options|manual", "AideMenu|Aide|auto" }));
    }

    void bar_itemsFollowTheTable_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        // The "&" in "E&xit" is the mark of Qt's keyboard mnemonic, which text() returns along
        // with the caption.
        QTest::newRow("File") << "FichMenu"
                              << QStringList { "FichierNouvellePartie|Nouvelle partie|Ctrl+N",
                                               "FichierChargerJeu|Charger un jeu…|",
                                               "FichierChargerAutreJeu|Charger un autre jeu…|Ctrl+O",
                                               "FichierChoixGrp|Sélectionner Collections…|Ctrl+J",
                                               "UntitledSeparator5|-",
                                               "FichierTeleChargerJeu|Télécharger des jeux de cartes…|",
                                               "FichierImportJeuCour|Importer le jeu courant|",
                                               "FichierLanceBdxCrt|Lancer BdxCreator…|",
                                               "UntitledSeparator|-",
                                               "FichierQuitter|E&xit|" };
        // At the start the submenu holds a single placeholder, the family's index 0.
        QTest::newRow("games submenu") << "FichierChargerJeu" << QStringList { "FichSmJeu|…|" };
        // Ctrl+A is shown here on EditSelectAll and again on OptionsAnimations; which of the two
        // acts depends on the focus, as the shortcut tests check.
        QTest::newRow("Edit") << "EditMenu"
                              << QStringList { "EditUndo|Annuler|Ctrl+Z",
                                               "UntitledSeparator2|-",
                                               "EditCut|Couper|Ctrl+X",
                                               "EditCopy|Copier|Ctrl+C",
                                               "EditPaste|Coller|Ctrl+V",
                                               "EditClear|Effacer|",
                                               "EditSelectAll|Tout sélectionner|Ctrl+A",
                                               "UntitledSeparator1|-",
                                               "AppleAPropos|À propos de Brindlex|",
                                               "AppleAPropJeu|À propos du jeu|Ctrl+I",
                                               "AppleVMaJ|Vérifier les mises à jour…|",
                                               "UntitledSeparator0|-",
                                               "ApplePrefs|Préférences…|" };
        // Separator names such as UntitledSeparator1 occur in more than one menu, so a separator
        // can only be told by its menu and place.
        QTest::newRow("Options") << "OptionsMenu"
                                 << QStringList { "OptionsPause|Pause|Ctrl+P",
                                                  "OptionsVoirTouches|Voir les touches|Ctrl+K",
                                                  "OptionsAnimations|Animation|Ctrl+A",
                                                  "OptionsSon|Effets sonores|Ctrl+S",
                                                  "UntitledSeparator1|-",
                                                  "OptionsNbCartes|Distribuer|",
                                                  "UntitledSeparator0|-",
                                                  "FenetreControle|Contrôle|Ctrl+1",
                                                  "FenetreScores|Scores|Ctrl+2" };
        QTest::newRow("card counts") << "OptionsNbCartes"
                                     << QStringList { "OptSmNbC|12 cartes|", "OptSmNbC|16 cartes|",
                                                      "OptSmNbC|24 cartes|", "OptSmNbC|32 cartes|" };
        QTest::newRow("Help") << "AideMenu"
                              << QStringList { "AideAide|Aide Brindlex|Ctrl+?", "AidePerso|Personnaliser|",
                                               "AideVerrPref|Verrouiller préférences|" };
    }

    void bar_itemsFollowTheTable()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        const QMenu* found = menu1()->menuNamed(menu);
        QVERIFY(found);
        QCOMPARE(describe(found), items);
    }

    // The members of a family share one object name and differ by index: 0, 1, 2 and 3 stand for
    // 12, 16, 24 and 32 cards. An index just past the end, or a negative one, gives null.
    void bar_familiesCarryTheirIndexes()
    {
        for (qint64 index = 0; index < 4; ++index) {
            QAction* item = OptSmNbC(index);
            QVERIFY(item);
            QCOMPARE(item->text(), QStringLiteral("%1 cartes").arg(QList<int> { 12, 16, 24, 32 }[index]));
        }
        QVERIFY(!OptSmNbC(4));
        QVERIFY(!OptSmNbC(-1));
        QVERIFY(FichSmJeu(0));
        QCOMPARE(FichSmJeu(0)->text(), QStringLiteral("…"));
        QVERIFY(!FichSmJeu(0)->property(kItemAutoEnableProperty).toBool());
        QVERIFY(!FichSmJeu(1));
    }

    void bar_startsWithoutCheckMarksAndAutoOnlyWhereStandard()
    {
        // FichierQuitter is automatic although its menu is not: the property is set item by item,
        // not inherited from the menu.
        const QStringList automatic { "EditMenu", "AideMenu", "EditUndo", "EditCut", "EditCopy",
                                      "EditPaste", "EditClear", "EditSelectAll", "FichierQuitter" };
        forEachMenuItem(menu1(), [&](QAction* item) {
            QVERIFY2(!item->isChecked(), qPrintable(item->objectName()));
            QVERIFY(item->isVisible());
            // Leaves the lambda for this item only; the property is not compared on separators.
            if (item->isSeparator())
                return;
            QCOMPARE(item->property(kItemAutoEnableProperty).toBool(), automatic.contains(item->objectName()));
        });
    }

    void bar_isOneObjectForApplicationAndWindow()
    {
        QCOMPARE(menu1(), app()->MenuBar());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setMenuBar(menu1());
        // Set through the application's accessor and read back through the window's layout: the
        // mark is visible there only if both hold the same bar.
        FenetreScores()->setChecked(true);
        QVERIFY(findMenuItem(qobject_cast<QMenuBar*>(layout->menuBar()), QStringLiteral("FenetreScores"))->isChecked());
        FenetreScores()->setChecked(false);
        layout->setMenuBar(nullptr);
        // A widget is deleted with its parent, and the layout has made the bar a child of the
        // local window. Without this the shared bar would be destroyed at the end of the test.
        menu1()->setParent(nullptr);
    }

    // The menu bar and its menus are one window for the keys, as in any Qt
    // program: in "Fichier" opened by Alt then Down, Right on "Charger un
    // jeu…" opens its sub-menu, Left closes it, Left again opens the menu
    // before ("Aide", round the bar), and Right comes back to "Fichier".
    void bar_leftAndRightMoveBetweenTheOpenMenus()
    {
        WinMain window;
        window.show();
        // Keys sent as the platform's go to the active window, so nothing may be typed before this
        // one is.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.menuWidget(), static_cast<QWidget*>(menu1()));
        testsupport::platformClick(Qt::Key_Alt);
        testsupport::platformClick(Qt::Key_Down);
        QVERIFY(testsupport::waitUntil([] { return testsupport::openMenuTitle() == Localisation::Menu_Fichier(); }));
        // Opening the menu by Down puts the choice on its first item; this second Down moves it to
        // "Charger un jeu…".
        testsupport::platformClick(Qt::Key_Down);
        QCOMPARE(menu1()->menuNamed(QStringLiteral("FichMenu"))->activeAction(),
                 findMenuItem(menu1(), QStringLiteral("FichierChargerJeu")));

        QStringList seen;
        for (Qt::Key key : { Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Right }) {
            testsupport::platformClick(key);
            // The title is noted after each key, so a wrong move shows in the list at the step
            // where it happened.
            seen << testsupport::openMenuTitle();
        }
        QCOMPARE(seen, QStringList({ Localisation::Menu_FichierChargerJeu(), Localisation::Menu_Fichier(),
                                     Localisation::Menu_Aide(), Localisation::Menu_Fichier() }));
        // Moving through the menus must not run any command.
        QVERIFY(recordingApp()->handled.isEmpty());
        testsupport::closeOpenPopups();
    }

    // While the bar is browsed from the keyboard, after Alt alone, Alt
    // twice, or a menu closed by one Escape that leaves the bar browsing,
    // each shortcut shown in the menus acts once per press, with no
    // ambiguity: Ctrl+A is "Animation" alone, the "Édition" items being the
    // focused field's and no field having the focus. The keys come as the
    // platform's; steps: alt, down, esc a fresh Alt, Down or Escape.
    void bar_shortcutsActWhileTheBarIsBrowsed_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("key"); // with Ctrl
        QTest::addColumn<QString>("item");
        const int a = Qt::Key_A;
        QTest::newRow("Alt, Ctrl+A") << "alt" << a << "OptionsAnimations";
        QTest::newRow("Alt, Alt, Ctrl+A") << "alt alt" << a << "OptionsAnimations";
        QTest::newRow("Alt, Ctrl+K") << "alt" << int(Qt::Key_K) << "OptionsVoirTouches";
        QTest::newRow("Alt, Ctrl+2") << "alt" << int(Qt::Key_2) << "FenetreScores";
        QTest::newRow("Alt, Escape, Ctrl+A") << "alt esc" << a << "OptionsAnimations";
        QTest::newRow("Alt, Down, Escape, Ctrl+A") << "alt down esc" << a << "OptionsAnimations";
        QTest::newRow("Alt, Down, Escape, Ctrl+K") << "alt down esc" << int(Qt::Key_K) << "OptionsVoirTouches";
    }

    void bar_shortcutsActWhileTheBarIsBrowsed()
    {
        QFETCH(QString, steps);
        QFETCH(int, key);
        QFETCH(QString, item);
        // Qt only logs a warning when two items claim the same keys, and then triggers neither as
        // usual; this turns the warning into a failure.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous shortcut")));
        WinMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Runs on every way out, including a failed QVERIFY, and before the window declared above
        // it is destroyed.
        const auto closing = qScopeGuard([] { testsupport::closeOpenPopups(); });
        QAction* target = findMenuItem(menu1(), item);
        QVERIFY(target != nullptr && target->isEnabled());
        const bool wasChecked = target->isChecked();

        // Each row starts with no record of any key, and with the bar, which
        // outlives the windows of the earlier tests, not browsed; what a step
        // queues runs before the next, as between a user's keys.
        platform::forgetKeyRecords();
        // Giving the bar the focus and taking it away makes it let go of an item still
        // highlighted; the check below confirms it.
        menu1()->setFocus();
        menu1()->clearFocus();
        QVERIFY(menu1()->activeAction() == nullptr);
        // For example "alt down esc" sends three keys: the bar is browsed, a menu opens, and
        // Escape closes that menu.
        for (const QString& step : steps.split(u' ')) {
            if (step == u"alt")
                testsupport::platformClick(Qt::Key_Alt);
            else if (step == u"down")
                testsupport::platformClick(Qt::Key_Down);
            else if (step == u"esc")
                testsupport::platformClick(Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
        // An empty title means that no menu is open: the shortcut is tried with the bar at most
        // browsed.
        QCOMPARE(testsupport::openMenuTitle(), QString());
        // The window has the keyboard again once the menu is gone (given
        // back as a window manager does).
        QVERIFY(testsupport::waitUntil([&window] {
            if (QGuiApplication::focusWindow() != window.windowHandle())
                window.activateWindow();
            return testsupport::hasTheKeyboard(&window);
        }));
        // With a text field focused, Ctrl+A would belong to the field and the row would test
        // something else.
        QVERIFY(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == menu1());
        // Ctrl goes down and up again for each press. The count must be 1 after the first and 2
        // after the second, so a lost press and a doubled one both fail.
        for (int press = 1; press <= 2; ++press) {
            testsupport::platformKey(QEvent::KeyPress, Qt::Key_Control);
            testsupport::platformClick(Qt::Key(key), Qt::ControlModifier);
            testsupport::platformKey(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
            QCOMPARE(recordingApp()->handled.size(), press);
        }
        QCOMPARE(recordingApp()->handled, QStringList({ item, item }));
        // Unchanged, because the recording handler sets no mark and the toggle Qt makes on a
        // trigger does not last.
        QCOMPARE(target->isChecked(), wasChecked);
    }

    void binding_registersEachCommandOnce()
    {
        const QStringList names = commandItemNames();
        QCOMPARE(names.size(), 21);
        // 21 rows and 21 different names: no item is listed twice.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 21);
        for (const App::MenuHandler& row : App::MenuHandlers()) {
            // Addresses are compared, so the registry must point into the table itself; this is
            // why the loop takes each row by reference.
            QCOMPARE(app()->RegisteredHandler(QString::fromLatin1(row.itemName)), &row);
            // Exactly one of the two forms, the indexed one for the two families.
            const bool family = QByteArrayView(row.itemName) == "FichSmJeu" || QByteArrayView(row.itemName) == "OptSmNbC";
            QCOMPARE(row.indexedAction != nullptr, family);
            QCOMPARE(row.action != nullptr, !family);
        }
    }

    void binding_everyItemReachesItsOwnHandler()
    {
        const QStringList commands = commandItemNames();
        QStringList reached;
        forEachMenuItem(menu1(), [&](QAction* item) {
            // It has no handler in the table; its request to close the main window has a test of
            // its own.
            if (item->objectName() == u"FichierQuitter")
                return;
            const bool wasChecked = item->isChecked();
            // Emptied for each item, so that what follows can only come from this one trigger.
            recordingApp()->handled.clear();
            item->trigger();
            const QStringList handled = recordingApp()->handled;
            // Qt toggles a checkable item on a trigger; the handlers own the
            // check marks, so an item whose handler sets none keeps its mark.
            QCOMPARE(item->isChecked(), wasChecked);
            // Menu titles, separators and the standard Edit items are visited as well, and must
            // reach none of the handlers.
            if (!commands.contains(item->objectName())) {
                QVERIFY2(handled.isEmpty(), qPrintable(item->objectName()));
                return;
            }
            QCOMPARE(handled.size(), 1);
            // Only members of a family carry the index property: with index 2 the expected entry
            // is "OptSmNbC(2)", otherwise it is the bare name.
            const QVariant index = item->property(kItemIndexProperty);
            const QString expected = index.isValid()
                ? QStringLiteral("%1(%2)").arg(item->objectName()).arg(index.toLongLong())
                : item->objectName();
            QCOMPARE(handled.first(), expected);
            reached << item->objectName();
        });
        // OptSmNbC is reached once for each of its four items, so repeats go before the
        // comparison; sets are used because bar order and table order differ.
        reached.removeDuplicates();
        QCOMPARE(QSet<QString>(reached.begin(), reached.end()), QSet<QString>(commands.begin(), commands.end()));
    }

    void binding_gamesItemAddedLaterReachesTheHandler()
    {
        QMenu* games = menu1()->menuNamed(QStringLiteral("FichierChargerJeu"));
        // The pointer owns the action. Deleting a QAction also removes it from its menu, so the
        // next tests find the single placeholder again.
        std::unique_ptr<QAction> added(appendFamilyMember(games, QStringLiteral("FichSmJeu"), 1, QStringLiteral("Autre")));
        QCOMPARE(FichSmJeu(1), added.get());
        added->trigger();
        QCOMPARE(recordingApp()->handled, QStringList { "FichSmJeu(1)" });
    }

    void binding_quitItemAsksTheMainWindowToClose()
    {
        WinMain window;
        CloseCounter closes;
        // A filter sees the event before the window handles it, so the request is counted even if
        // the window refuses to close.
        window.installEventFilter(&closes);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        findMenuItem(menu1(), QStringLiteral("FichierQuitter"))->trigger();
        // Whether the close goes through is the main window's own rule.
        QCOMPARE(closes.count, 1);
        QVERIFY(recordingApp()->handled.isEmpty());
    }

    void enabling_followsFlagLoadAndLock_data()
    {
        QTest::addColumn<bool>("drapMenu");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("locked");
        // The rows combine the three states that decide: the flag, a load under way and the lock
        // on the preferences.
        QTest::newRow("menus on") << true << false << false;
        QTest::newRow("menus on during a load") << true << true << false;
        QTest::newRow("menus on, preferences locked") << true << false << true;
        QTest::newRow("load under way") << false << true << false;
        QTest::newRow("menus off, no load") << false << false << false;
        QTest::newRow("menus off, locked") << false << false << true;
    }

    void enabling_followsFlagLoadAndLock()
    {
        QFETCH(bool, drapMenu);
        QFETCH(bool, loading);
        QFETCH(bool, locked);
        Fncts::DrapMenu = drapMenu;
        app()->VerrouPref = locked;
        // A new window, so that nothing but the row decides what it says about a load.
        recordingApp()->window = std::make_unique<WinMain>();
        recordingApp()->window->PlatEnCours = loading;
        // Setting DrapMenu may already have refreshed items, while the last comparison expects
        // exactly one line, that of the call below.
        recordingApp()->sideButtons.clear();
        app()->EnableMenuBoutons();

        // The side-window items need only one of the two: with the flag off and a load under way
        // they stay enabled while the ordinary commands are off.
        const bool windowItems = drapMenu || loading;
        const QStringList lockable { "ApplePrefs", "AideVerrPref" };
        const QStringList windows { "FenetreControle", "FenetreScores" };
        forEachMenuItem(menu1(), [&](QAction* item) {
            const QString name = item->objectName();
            // The order of the branches matters: items outside the application's rules are taken
            // first, then the special groups, and what is left follows the flag alone.
            if (item->isSeparator() || item->property(kItemAutoEnableProperty).toBool()
                || name == u"FichMenu" || name == u"OptionsMenu")
                QVERIFY2(item->isEnabled(), qPrintable(name));
            else if (name == u"FichSmJeu")
                QVERIFY(item->isEnabled()); // no card game counted yet: left alone
            else if (windows.contains(name))
                QVERIFY2(item->isEnabled() == windowItems, qPrintable(name));
            else if (lockable.contains(name))
                QVERIFY2(item->isEnabled() == (drapMenu && !locked), qPrintable(name));
            else
                QVERIFY2(item->isEnabled() == drapMenu, qPrintable(name));
        });
        // The reset button follows the flag and the close button the window items, so a load with
        // the flag off gives "reset 0 close 1".
        QCOMPARE(recordingApp()->sideButtons,
                 QStringList { QStringLiteral("reset %1 close %2").arg(drapMenu).arg(windowItems) });
    }

    void enabling_flagChangeRefreshesAtOnceButKeepsWindowItems()
    {
        QVERIFY(FichierNouvellePartie()->isEnabled());
        // The assignment itself refreshes the commands, with no call to EnableMenuBoutons() in
        // between.
        Fncts::DrapMenu = false; // a dialog opens: no refresh of the window items
        QVERIFY(!FichierNouvellePartie()->isEnabled());
        QVERIFY(!OptSmNbC(3)->isEnabled());
        // Still enabled although the flag is off and no load was set up: only the full refresh
        // would turn this item off.
        QVERIFY(FenetreScores()->isEnabled());
        Fncts::DrapMenu = true;
        QVERIFY(FichierNouvellePartie()->isEnabled());
    }

    void enabling_runsBeforeAMenuShows()
    {
        app()->VerrouPref = true; // no refresh asked for
        QVERIFY(ApplePrefs()->isEnabled());
        // The signal is emitted by hand, which runs the refresh without putting a popup on the
        // screen.
        emit menu1()->menuNamed(QStringLiteral("EditMenu"))->aboutToShow();
        QVERIFY(!ApplePrefs()->isEnabled());
    }

    // Separators between groups are counted along with the games: 5 games and 1 separator make 6
    // items, so indexes 0 to 5 are enabled and 6 is left as it was.
    void enabling_setsExactlyTheCountedGamesItems()
    {
        QMenu* games = menu1()->menuNamed(QStringLiteral("FichierChargerJeu"));
        // Owns the added items and takes them out of the shared menu when the test ends, even
        // after a failure.
        std::vector<std::unique_ptr<QAction>> added;
        // Index 0 is the placeholder already in the menu, so these six make seven items, 0 to 6.
        for (qint64 index = 1; index <= 6; ++index)
            added.emplace_back(appendFamilyMember(games, QStringLiteral("FichSmJeu"), index, QStringLiteral("Jeu")));
        // All are turned off first; any item found enabled afterwards owes it to the call below.
        for (qint64 index = 0; index <= 6; ++index)
            FichSmJeu(index)->setEnabled(false);
        app()->NbJeux = 5;
        app()->NbSepGrp = 1;
        app()->Event_EnableMenuItems();
        for (qint64 index = 0; index <= 5; ++index)
            QVERIFY(FichSmJeu(index)->isEnabled());
        QVERIFY(!FichSmJeu(6)->isEnabled());
    }

    void shortcut_ctrlAGoesToFocusedFieldElseToAnimations()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // The bar's shortcuts act in the window that holds it, so the bar is lent to this one for
        // the length of the test.
        layout->setMenuBar(menu1());
        auto* field = new QLineEdit(QStringLiteral("Classic"), &window);
        auto* button = new QPushButton(QStringLiteral("Ok"), &window);
        layout->addWidget(field);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        field->setFocus();
        // Nothing is selected beforehand, so the selection found afterwards can only come from the
        // key.
        field->deselect();
        // A line edit claims Ctrl+A for itself before Qt looks for a shortcut, so the animation
        // command is not reached.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->selectedText(), QStringLiteral("Classic"));
        QVERIFY(recordingApp()->handled.isEmpty());

        // The Edit menu's command works on the focused field when chosen.
        field->deselect();
        findMenuItem(menu1(), QStringLiteral("EditSelectAll"))->trigger();
        QCOMPARE(field->selectedText(), QStringLiteral("Classic"));

        button->setFocus();
        // A button has no use for Ctrl+A, so the key goes on to the shortcuts, and among the two
        // items showing it only the animation one answers.
        QTest::keyClick(button, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(recordingApp()->handled, QStringList { "OptionsAnimations" });

        layout->setMenuBar(nullptr);
        // Takes the shared bar away from the local window, which would otherwise delete it as its
        // child.
        menu1()->setParent(nullptr);
    }
};

int main(int argc, char** argv)
{
    RecordingApp application(argc, argv);
    // Has to come before the tests: the binding ones expect to find each row of the table
    // registered.
    application._ApplicationAddMenuHandlers();
    TestAppMenus test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_menus.moc"
