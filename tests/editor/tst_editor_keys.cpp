#include "EditorWindowFixture.h"

#include "app/EditorTexts.h"
#include "app/MenuItems.h"

#include "HeldKeys.h"
#include "PlatformDoubles.h"
#include "SmallCardGame.h"
#include "platform/KeyService.h"
#include "platform/Ticks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

// The editor's keyboard as a keyboard-only user meets it: the pair order
// chosen by Tab and Space, the games list's keys, and card 1 keeping the
// focus through the picture tools. What the arrows do on every control:
// tst_editor_arrows.

using bdxcreator::WinMain;
namespace Loc = bdxcreator::Localisation;

namespace bdxcreator {
class TestAccess
{
public:
    static QFileInfo& elt(WinMain& w, bool card1) { return card1 ? w.C1_Elt : w.C2_Elt; }
    static QPoint centre1(const WinMain& w) { return { w.Canv1X, w.Canv1Y }; }
};
} // namespace bdxcreator

using bdxcreator::TestAccess;
using testsupport::nameOf;
using Shown = testsupport::ShownClassic;

class TestEditorKeys : public QObject
{
    Q_OBJECT
    testsupport::FakeScreen m_screen;
    testsupport::CannedHttp m_http;
    platform::ScopedSpeed m_speed { 0.0 };

    // Opens the list with a click and selects the row of text with Home and
    // Down, as a keyboard user does in the open list; the keys go through the
    // window, as the platform's do.
    static void chooseInOpenList(QComboBox* list, const QString& text)
    {
        QTest::mouseClick(list, Qt::LeftButton);
        QVERIFY(testsupport::waitUntil([list] { return list->view()->isVisible(); }));
        testsupport::platformClick(Qt::Key_Home);
        for (int i = 0; i < list->count() && list->view()->currentIndex().data().toString() != text; ++i)
            testsupport::platformClick(Qt::Key_Down);
        QCOMPARE(list->view()->currentIndex().data().toString(), text);
        testsupport::nextMoment();
    }

private slots:
    // Tab stops at both order buttons, the selected one and the other;
    // Space selects the one it is on, and Ctrl+S saves the pair under the
    // order chosen. Space on the selected one changes nothing.
    void order_byTabAndSpace_data()
    {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QString>("saved"); // suffix of card 1's file after Ctrl+S
        QTest::newRow("not ordered: Tab to Ordonné, Space") << "P00" << 1 << false << "A";
        QTest::newRow("ordered: Shift+Tab to Non ordonné, Space") << "P13" << 0 << true << "1";
        QTest::newRow("ordered: Tab to the selected Ordonné, Space") << "P13" << 1 << false << "A";
        QTest::newRow("not ordered: Shift+Tab to the selected Non ordonné, Space") << "P00" << 0 << true << "1";
    }

    void order_byTabAndSpace()
    {
        QFETCH(QString, pair);
        QFETCH(int, target);
        QFETCH(bool, backwards);
        QFETCH(QString, saved);
        Shown s;
        WinMain& w = s.w;
        s.show(pair);
        const bool ordered = w.RdButtOrdo(1)->isChecked();
        QCOMPARE(w.RdButtOrdo(0)->isChecked(), !ordered);
        const QString before = ordered ? QStringLiteral("A") : QStringLiteral("1");

        QList<QWidget*> visited;
        s.tabTo(w.RdButtOrdo(target), backwards, &visited);
        QCOMPARE(nameOf(w.focusWidget()), nameOf(w.RdButtOrdo(target)));
        // The other order button was the stop before, whether selected or not.
        QCOMPARE(nameOf(visited.value(visited.size() - 2)), nameOf(w.RdButtOrdo(1 - target)));

        // Shift+Tab passes the text-size field, whose leaving marks card 1.
        const bool modified1 = w.DrapSauverCart1;
        QVERIFY(!w.DrapSauverCart2);
        s.key(Qt::Key_Space);
        QVERIFY(w.RdButtOrdo(target)->isChecked());
        QVERIFY(!w.RdButtOrdo(1 - target)->isChecked());
        // Assistive tools still hear two radio buttons, the selected one checked.
        for (int n : { target, 1 - target }) {
            QAccessibleInterface* const button = QAccessible::queryAccessibleInterface(w.RdButtOrdo(n));
            QVERIFY(button);
            QCOMPARE(button->role(), QAccessible::RadioButton);
            QCOMPARE(button->text(QAccessible::Name), w.RdButtOrdo(n)->text());
            QCOMPARE(bool(button->state().checked), n == target);
        }
        const bool changed = saved != before;
        QCOMPARE(w.DrapSauverCart1, changed || modified1);
        QCOMPARE(w.DrapSauverCart2, changed);

        // Deleting the files of the former order.
        if (changed)
            s.dialogs.answers = { 2, 2 };
        s.key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(s.modalWindows, 0);
        const QString other = saved == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("2");
        QStringList expected { pair + u'-' + saved + QStringLiteral(".txt"), pair + u'-' + other + QStringLiteral(".txt") };
        expected.sort();
        QCOMPARE(QDir(s.cartes()).entryList({ pair + QStringLiteral("-*") }, QDir::Files, QDir::Name), expected);
    }

    // The games list's keys and wheel step through the card games and never
    // select one of the command rows after them (new, duplicate, rename,
    // delete, rebuild): the row stays and nothing runs.
    void gamesList_keysNeverReachItsCommandRows_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected"); // the card game shown after
        QTest::newRow("Up to the game before") << int(Qt::Key_Up) << "Classic";
        QTest::newRow("Down on the last game") << int(Qt::Key_Down) << "Zoo";
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << "Zoo";
        QTest::newRow("End") << int(Qt::Key_End) << "Zoo";
        QTest::newRow("N, as in Nouveau") << int(Qt::Key_N) << "Zoo";
        QTest::newRow("S, as in Supprimer") << int(Qt::Key_S) << "Zoo";
        QTest::newRow("R, as in Renommer") << int(Qt::Key_R) << "Zoo";
        QTest::newRow("the wheel turned down") << -1 << "Zoo";
        QTest::newRow("the wheel turned up") << 1 << "Classic";
    }

    void gamesList_keysNeverReachItsCommandRows()
    {
        QFETCH(int, key);
        QFETCH(QString, expected);
        Shown s;
        WinMain& w = s.w;
        testsupport::writeSmallCardGame(s.f.jeux, QStringLiteral("Zoo"));
        w.FairePopJeux(true);
        bdxcreator::PopupMenu* games = w.PopupJeux();
        QCOMPARE(games->ListCount(), 2 + 7);
        games->setListIndex(1);
        QCOMPARE(w.NomJeuCour, QStringLiteral("Zoo"));
        const int rows = games->ListCount();

        if (key == 1 || key == -1) {
            const QPoint at = games->rect().center();
            QWheelEvent wheel(at, games->mapToGlobal(at), QPoint(), QPoint(0, 120 * key), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(games, &wheel);
        } else {
            s.tabTo(games);
            QCOMPARE(w.focusWidget(), static_cast<QWidget*>(games));
            s.key(key);
        }

        QCOMPARE(s.modalWindows, 0);
        QVERIFY(s.dialogs.boxes.empty());
        QVERIFY(s.dialogs.fileDialogs.empty());
        QCOMPARE(games->ListCount(), rows);
        QCOMPARE(games->Text(), expected);
        QCOMPARE(w.NomJeuCour, expected);
        QVERIFY(QDir(s.f.jeux).exists(QStringLiteral("Zoo")));
    }

    // Card 1 keeps the focus through a click on a picture tool: its arrows
    // then move the tool's result, never swap the cards, and the save writes
    // that result one pixel to the left.
    void pictureTools_leaveTheFocusOnCard1_data()
    {
        QTest::addColumn<QString>("tool");
        for (const char* tool : { "PushButtSymAxeV", "PushButtSymAxeH", "PushButtRotD", "PushButtRotG", "PushButtRotC",
                                  "PushButtCentrImgC1", "PushButtAdjWImgC1", "PushButtAdjHImgC1" })
            QTest::newRow(tool) << tool;
    }

    void pictureTools_leaveTheFocusOnCard1()
    {
        QFETCH(QString, tool);
        Shown s(true);
        WinMain& w = s.w;
        QCOMPARE(w.PopupCartes()->Text(), QStringLiteral("Abricot"));
        const QString file1 = TestAccess::elt(w, true).fileName();
        QTest::mouseClick(w.CanvC1(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 71));
        QCOMPARE(w.focusWidget(), w.CanvC1());
        // Moved first, so that centring has something to do.
        s.key(Qt::Key_Right);
        s.key(Qt::Key_Down);
        const QImage picture = w.ImgCarte1;
        const QPoint moved = TestAccess::centre1(w);
        QCOMPARE(moved, QPoint(51, 72));

        QAbstractButton* button = w.findChild<QAbstractButton*>(tool);
        QVERIFY(button != nullptr && button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(Shown::idle());
        QCOMPARE(nameOf(w.focusWidget()), nameOf(w.CanvC1()));
        const QImage result = w.ImgCarte1;
        const QPoint centre = TestAccess::centre1(w);
        QVERIFY2(result != picture || centre != moved, "the tool changed the card");

        s.key(Qt::Key_Left);
        QCOMPARE(TestAccess::centre1(w), centre - QPoint(1, 0));
        QCOMPARE(TestAccess::elt(w, true).fileName(), file1);
        QCOMPARE(nameOf(w.focusWidget()), nameOf(w.CanvC1()));

        s.dialogs.answers = { 1, 1 }; // replace the files
        s.key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(s.modalWindows, 0);
        const QImage saved = QImage(s.cartes() + QStringLiteral("/Abricot-1.png")).convertToFormat(QImage::Format_RGB32);
        // The result drawn on the card's background with its centre one pixel
        // left of where the tool left it (its sizes are even).
        QImage expected(100, 142, QImage::Format_RGB32);
        expected.fill(w.CoulFondCanv);
        {
            QPainter painter(&expected);
            painter.drawImage(QPoint(centre.x() - 1 - result.width() / 2, centre.y() - result.height() / 2), result);
        }
        QCOMPARE(result.width() % 2 + result.height() % 2, 0);
        QCOMPARE(saved, expected);
    }

    // The proportions check box and the background colour take no focus
    // from a click either, and Tab still reaches them: after a click on card
    // 1 then on the control, Left moves card 1's picture instead of swapping
    // the cards. With equal scales the check box changes no picture; the
    // colour is the cards' background, not card 1.
    void pictureSettings_leaveTheFocusOnCard1_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("ChBoxImgC1Prop") << "ChBoxImgC1Prop";
        QTest::newRow("PushButtSelColFdImg") << "PushButtSelColFdImg";
    }

    void pictureSettings_leaveTheFocusOnCard1()
    {
        QFETCH(QString, control);
        Shown s(true);
        WinMain& w = s.w;
        QCOMPARE(w.PopupCartes()->Text(), QStringLiteral("Abricot"));
        auto* button = w.findChild<QAbstractButton*>(control);
        QVERIFY(button != nullptr && button->isVisible() && button->isEnabled());
        s.tabTo(button);
        QCOMPARE(w.focusWidget(), button);

        const QString file1 = TestAccess::elt(w, true).fileName();
        const QString file2 = TestAccess::elt(w, false).fileName();
        QTest::mouseClick(w.CanvC1(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 71));
        QCOMPARE(w.focusWidget(), w.CanvC1());
        const QImage picture = w.ImgCarte1;
        const QPoint centre = TestAccess::centre1(w);
        const QAbstractButton* proportions = w.findChild<QAbstractButton*>(QStringLiteral("ChBoxImgC1Prop"));
        const bool checked = proportions->isChecked();
        const std::pair marked { w.DrapSauverCart1, w.DrapSauverCart2 };
        const QColor red(200, 30, 40);
        s.dialogs.colours = { red };

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(Shown::idle());
        QCOMPARE(nameOf(w.focusWidget()), nameOf(w.CanvC1()));
        const bool colour = control == QLatin1String("PushButtSelColFdImg");
        QCOMPARE(proportions->isChecked(), colour ? checked : !checked);
        QCOMPARE(s.dialogs.colourDialogs.size(), std::size_t(colour ? 1 : 0));
        QCOMPARE(w.CoulFondCanv, colour ? red : QColor(Qt::white));
        QCOMPARE(w.ImgCarte1, picture);
        QCOMPARE(TestAccess::centre1(w), centre);
        QCOMPARE(std::pair(w.DrapSauverCart1, w.DrapSauverCart2), marked);

        s.key(Qt::Key_Left);
        QCOMPARE(TestAccess::centre1(w), centre - QPoint(1, 0));
        QCOMPARE(TestAccess::elt(w, true).fileName(), file1);
        QCOMPARE(TestAccess::elt(w, false).fileName(), file2);
        QCOMPARE(nameOf(w.focusWidget()), nameOf(w.CanvC1()));
        QCOMPARE(s.modalWindows, 0);
    }

    // An arrow held on card 1 moves its picture at each repeat, the unmarked
    // ones too, as Qt gives them when they reach it late: the release of
    // each pair leaves the arrow held for the pair's press. Its release
    // lets it go.
    void heldArrow_movesCard1sPictureAtEveryRepeat()
    {
        Shown s(true);
        WinMain& w = s.w;
        QTest::mouseClick(w.CanvC1(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 71));
        QCOMPARE(w.focusWidget(), w.CanvC1());
        const QPoint start = TestAccess::centre1(w);
        testsupport::platformKey(QEvent::KeyPress, Qt::Key_Right);
        QCOMPARE(TestAccess::centre1(w), start + QPoint(1, 0));
        for (int repeat = 1; repeat <= 3; ++repeat) {
            testsupport::unmarkedRepeats(Qt::Key_Right, 1);
            QVERIFY(platform::keys().isHeld(platform::HeldKey::Right));
            QCOMPARE(TestAccess::centre1(w), start + QPoint(1 + repeat, 0));
        }
        testsupport::platformRepeats(Qt::Key_Right, 1);
        QCOMPARE(TestAccess::centre1(w), start + QPoint(5, 0));
        testsupport::platformKey(QEvent::KeyRelease, Qt::Key_Right);
        QVERIFY(!platform::keys().isHeld(platform::HeldKey::Right));
        QCOMPARE(s.modalWindows, 0);
    }

    // The menu bar and its menus are one window for the keys, as in any Qt
    // program: with "Fichier" open, by a click or by Alt then Down, Right
    // opens "Édition" and Left comes back; Right held moves on through the
    // menus, round the bar.
    void menus_leftAndRightMoveBetweenTheOpenMenus_data()
    {
        QTest::addColumn<bool>("byAlt");
        QTest::newRow("opened by a click") << false;
        QTest::newRow("opened by Alt then Down") << true;
    }

    void menus_leftAndRightMoveBetweenTheOpenMenus()
    {
        QFETCH(bool, byAlt);
        Shown s;
        WinMain& w = s.w;
        s.modalGuard.stop();
        auto* bar = qobject_cast<QMenuBar*>(w.menuWidget());
        QVERIFY(bar != nullptr);
        if (byAlt) {
            testsupport::platformClick(Qt::Key_Alt);
            testsupport::platformClick(Qt::Key_Down);
        } else {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(bar->actions().constFirst()).center());
        }
        QVERIFY(testsupport::waitUntil([] { return testsupport::openMenuTitle() == Loc::Menu_Fichier(); }));

        testsupport::platformClick(Qt::Key_Right);
        QCOMPARE(testsupport::openMenuTitle(), Loc::Menu_Edit());
        testsupport::platformClick(Qt::Key_Left);
        QCOMPARE(testsupport::openMenuTitle(), Loc::Menu_Fichier());
        QStringList held;
        testsupport::platformKey(QEvent::KeyPress, Qt::Key_Right);
        held << testsupport::openMenuTitle();
        testsupport::platformRepeats(Qt::Key_Right, 1);
        held << testsupport::openMenuTitle();
        testsupport::unmarkedRepeats(Qt::Key_Right, 1);
        held << testsupport::openMenuTitle();
        testsupport::platformKey(QEvent::KeyRelease, Qt::Key_Right);
        QCOMPARE(held, QStringList({ Loc::Menu_Edit(), Loc::Menu_Aide(), Loc::Menu_Fichier() }));

        testsupport::closeOpenPopups();
    }

    // While the bar is browsed from the keyboard, after Alt alone or a menu
    // closed by one Escape that leaves the bar browsing, a shortcut shown in
    // the menus acts once per press: Ctrl+? ("Aide BdxCreator"), as with no
    // menu touched. The keys come as the platform's;
    // steps: alt, down, esc a fresh Alt, Down or Escape, edit a click on
    // "Édition".
    void menus_shortcutsActWhileTheBarIsBrowsed_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::newRow("no menu touched") << "";
        QTest::newRow("Alt") << "alt";
        QTest::newRow("Édition opened by a click, closed by Escape") << "edit esc";
        QTest::newRow("Alt, Escape") << "alt esc";
        QTest::newRow("Alt, Down, Escape") << "alt down esc";
    }

    void menus_shortcutsActWhileTheBarIsBrowsed()
    {
        QFETCH(QString, steps);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous shortcut")));
        Shown s;
        WinMain& w = s.w;
        auto* bar = qobject_cast<QMenuBar*>(w.menuWidget());
        QVERIFY(bar != nullptr);
        QAction* help = bdxcreator::AideAide();
        QVERIFY(help != nullptr && help->isEnabled());
        QSignalSpy triggered(help, &QAction::triggered);
        const qsizetype boxes = s.dialogs.boxes.size();

        // Each row starts with no record of any key, and with the bar, which
        // outlives the windows of the earlier tests, not browsed; what a step
        // queues runs before the next, as between a user's keys.
        platform::forgetKeyRecords();
        QWidget* focus = w.focusWidget();
        bar->setFocus();
        bar->clearFocus();
        if (focus != nullptr)
            focus->setFocus();
        QVERIFY(bar->activeAction() == nullptr);
        for (const QString& step : steps.split(u' ')) {
            if (step == u"alt") {
                testsupport::platformClick(Qt::Key_Alt);
            } else if (step == u"down") {
                testsupport::platformClick(Qt::Key_Down);
                QVERIFY(testsupport::waitUntil([] { return !testsupport::openMenuTitle().isEmpty(); }));
            } else if (step == u"esc") {
                testsupport::platformClick(Qt::Key_Escape);
            } else if (step == u"edit") {
                QAction* title = bar->actions().at(1);
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
                QVERIFY(testsupport::waitUntil([] { return testsupport::openMenuTitle() == Loc::Menu_Edit(); }));
            }
            QCoreApplication::processEvents();
        }
        QCOMPARE(testsupport::openMenuTitle(), QString());
        // The window has the keyboard again once the menu is gone (given
        // back as a window manager does).
        QVERIFY(testsupport::waitUntil([&w] {
            if (QGuiApplication::focusWindow() != w.windowHandle())
                w.activateWindow();
            return testsupport::hasTheKeyboard(&w);
        }));
        for (int press = 1; press <= 2; ++press) {
            // X11's key mapper offers Ctrl+? for Ctrl+Shift+/; the test
            // platform has none, and the key comes as Ctrl+? at once.
            testsupport::platformKey(QEvent::KeyPress, Qt::Key_Control);
            testsupport::platformClick(Qt::Key_Question, Qt::ControlModifier);
            testsupport::platformKey(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
            QCOMPARE(triggered.size(), press);
        }
        QCOMPARE(s.dialogs.boxes.size(), boxes + 2);
        testsupport::closeOpenPopups();
    }

    // A key held since before the unsaved-changes question opened never
    // answers it: its repeats and its release reach none of the box, which
    // keeps its default button "Revenir"; a fresh Return, or a fresh Space on
    // that focused button, then answers with it and the swapped pair stays on
    // screen, modified. Up and Down open the question themselves; with the
    // others held, the pairs list moves. The "repeats unmarked" row's
    // repeats are the ones Qt does not mark on X11.
    void heldKey_neverAnswersTheUnsavedQuestion_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("unmarked");
        QTest::addColumn<int>("answer"); // pressed afresh once the key is released
        QTest::addColumn<bool>("pastHalf"); // the keys' first presses, at moments just past 2^31
        for (const auto& [key, name] : { std::pair { Qt::Key_Down, "Down" }, { Qt::Key_Up, "Up" },
                                         { Qt::Key_Left, "Left" }, { Qt::Key_Right, "Right" }, { Qt::Key_Tab, "Tab" },
                                         { Qt::Key_Space, "Space" }, { Qt::Key_Return, "Return" } })
            QTest::newRow(name) << int(key) << false << int(Qt::Key_Return) << false;
        QTest::newRow("Down, repeats unmarked") << int(Qt::Key_Down) << true << int(Qt::Key_Return) << false;
        QTest::newRow("Down, answered by Space") << int(Qt::Key_Down) << false << int(Qt::Key_Space) << false;
        QTest::newRow("Space, answered by Space") << int(Qt::Key_Space) << false << int(Qt::Key_Space) << false;
        // The first Return the program sees, at a moment of X11's clock past
        // 2^31 ms, as in half of every 49.7 days of a machine's uptime.
        QTest::newRow("Down, the program's first Return just past 2^31")
            << int(Qt::Key_Down) << false << int(Qt::Key_Return) << true;
    }

    void heldKey_neverAnswersTheUnsavedQuestion()
    {
        QFETCH(int, key);
        QFETCH(bool, unmarked);
        QFETCH(int, answer);
        QFETCH(bool, pastHalf);
        Shown s;
        WinMain& w = s.w;
        s.show(QStringLiteral("Pomme"));
        s.modalGuard.stop();
        platform::setDialogs(nullptr); // the program's own message box
        testsupport::platformClick(Qt::Key_Left);
        QVERIFY(w.DrapSauverCart1 && w.DrapSauverCart2);

        std::optional<testsupport::MomentsFrom> clock;
        if (pastHalf) {
            platform::forgetKeyRecords();
            clock.emplace((quint64(1) << 31) + 1);
        }
        using Repeats = testsupport::HeldKeyOverModal::Repeats;
        testsupport::HeldKeyOverModal user(Qt::Key(key), { Qt::Key(answer) },
                                           unmarked ? Repeats::Unmarked : Repeats::Marked);
        const int row = w.PopupCartes()->ListIndex();
        QString file1;
        QString file2;
        QString question;
        // The caption of the button that has the focus (the box dies with
        // its answer).
        const auto focused = [](const QWidget* box) {
            auto* button = qobject_cast<const QAbstractButton*>(box->focusWidget());
            return button != nullptr ? button->text() : QStringLiteral("(no button)");
        };
        QString focusAtOpen;
        QString focusAfterHold;
        user.atOpen = [&](QWidget* box) {
            file1 = TestAccess::elt(w, true).fileName();
            file2 = TestAccess::elt(w, false).fileName();
            if (auto* message = qobject_cast<QMessageBox*>(box))
                question = message->text();
            focusAtOpen = focused(box);
        };
        user.afterHold = [&](QWidget* box) { focusAfterHold = focused(box); };
        testsupport::platformKey(QEvent::KeyPress, Qt::Key(key));
        if (!user.driven)
            w.PopupCartes()->setListIndex(row + 1);
        QVERIFY(user.driven);

        QCOMPARE(question, Loc::Txt_CarteNonSauvees());
        QVERIFY(user.hadTheKeyboard);
        QVERIFY(user.openAfterHold);
        QCOMPARE(focusAtOpen, Loc::Btn_Revenir());
        QCOMPARE(focusAfterHold, focusAtOpen);
        QVERIFY(user.answered);
        QCOMPARE(w.PopupCartes()->ListIndex(), row);
        QCOMPARE(TestAccess::elt(w, true).fileName(), file1);
        QCOMPARE(TestAccess::elt(w, false).fileName(), file2);
        QVERIFY(w.DrapSauverCart1 && w.DrapSauverCart2);
        // Nor did the key reach the box unseen.
        QCOMPARE(user.heldKeyEvents, QStringList());
    }

    // A choice in the games drop-down list that opens a box, made by Return
    // and Return then held: the box keeps its default until a fresh press,
    // the held key's repeats and release never answer it, and no card game
    // is made or removed. Qt's list chooses its row at the press's shortcut
    // override, before its KeyPress; the row's handler opens the box inside
    // it. Before it, a card game may have been chosen in the list by Return,
    // released after its KeyPress or, by a quick hand, inside the nested
    // loop of the card game's loading, before that KeyPress: that press and
    // its release act in the list alone, no widget of the main window gets
    // them.
    void heldReturn_neverAnswersTheBoxOfAGamesListChoice_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("before"); // 0 nothing, 1 a choice by Return, 2 the same released inside its loading
        QTest::addColumn<bool>("unmarked");
        namespace L = bdxcreator::Localisation;
        for (const auto& [command, name] : { std::pair { L::Btn_NouvJeuC(), "Nouveau" },
                                             { L::Btn_DupliqJeuC(), "Dupliquer" }, { L::Btn_SuppJeuC(), "Supprimer" } }) {
            QTest::addRow("%s", name) << command << 0 << false;
            QTest::addRow("%s, after a card game chosen by Return", name) << command << 1 << false;
            QTest::addRow("%s, after a card game chosen by Return released inside its loading", name)
                << command << 2 << false;
        }
        QTest::newRow("Nouveau, repeats unmarked") << L::Btn_NouvJeuC() << 0 << true;
        QTest::newRow("Dupliquer, after a card game chosen by Return, repeats unmarked") << L::Btn_DupliqJeuC() << 1 << true;
    }

    void heldReturn_neverAnswersTheBoxOfAGamesListChoice()
    {
        QFETCH(QString, command);
        QFETCH(int, before);
        QFETCH(bool, unmarked);
        // As in a program just started: the keys that earlier rows left down
        // are forgotten, as when the focus leaves the program.
        QEvent away(QEvent::ApplicationDeactivate);
        QCoreApplication::sendEvent(qApp, &away);
        Shown s;
        WinMain& w = s.w;
        testsupport::writeSmallCardGame(s.f.jeux, QStringLiteral("Zoo"));
        w.FairePopJeux(true);
        s.modalGuard.stop();
        platform::setDialogs(nullptr); // the program's own message box
        bdxcreator::PopupMenu* games = w.PopupJeux();
        const QStringList folders { QStringLiteral("Classic"), QStringLiteral("Zoo") };
        const auto gameFolders = [&s] { return QDir(s.f.jeux).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); };
        QCOMPARE(gameFolders(), folders);

        if (before == 0) {
            // Chosen by code: the box is the first that Return meets.
            games->setListIndex(1);
        } else {
            chooseInOpenList(games, QStringLiteral("Zoo"));
            // As on a desktop, where the open list never takes the focus:
            // the keys reach the main window, which hands them to the list.
            w.activateWindow();
            QVERIFY(testsupport::waitUntil([&w] { return QGuiApplication::focusWindow() == w.windowHandle(); }));
            QVERIFY(games->view()->isVisible());
            testsupport::KeyEventsReaching inTheWindow(&w, Qt::Key_Return);
            if (before == 1) {
                testsupport::platformClick(Qt::Key_Return);
            } else {
                testsupport::ReleaseInNestedLoop quickHand(Qt::Key_Return);
                testsupport::platformKey(QEvent::KeyPress, Qt::Key_Return);
                QVERIFY(quickHand.released);
            }
            QVERIFY(Shown::idle());
            QCOMPARE(inTheWindow.events, QStringList());
            testsupport::nextMoment();
        }
        QCOMPARE(w.NomJeuCour, QStringLiteral("Zoo"));

        chooseInOpenList(games, command);
        using Repeats = testsupport::HeldKeyOverModal::Repeats;
        testsupport::HeldKeyOverModal user(Qt::Key_Return, {}, unmarked ? Repeats::Unmarked : Repeats::Marked);
        // What the box offers: the naming window's proposal, the question's
        // default button.
        const auto offer = [](const QWidget* box) {
            if (auto* field = box->findChild<QLineEdit*>())
                return field->text();
            auto* button = qobject_cast<const QAbstractButton*>(box->focusWidget());
            return button != nullptr ? button->text() : QStringLiteral("(no button)");
        };
        QString atOpen;
        QString afterHold;
        user.atOpen = [&](QWidget* box) { atOpen = offer(box); };
        user.afterHold = [&](QWidget* box) { afterHold = offer(box); };
        testsupport::platformKey(QEvent::KeyPress, Qt::Key_Return);
        QVERIFY(user.driven);

        QVERIFY(user.hadTheKeyboard);
        QVERIFY(!atOpen.isEmpty());
        QVERIFY2(user.openAfterHold, qPrintable(user.heldKeyEvents.join(u',')));
        QCOMPARE(afterHold, atOpen);
        QCOMPARE(user.heldKeyEvents, QStringList());
        QCOMPARE(gameFolders(), folders);
    }

    // The naming window of a new card game, a name typed: a key pressed in
    // another program and held while the focus comes back to the window
    // never acts in it (Return makes no card game, a letter types nothing);
    // a fresh Return then makes the card game under the name typed.
    void keyHeldInAnotherProgram_neverActsInTheNamingWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("unmarked");
        QTest::newRow("Return") << int(Qt::Key_Return) << false;
        QTest::newRow("Return, repeats unmarked") << int(Qt::Key_Return) << true;
        QTest::newRow("a letter") << int(Qt::Key_K) << false;
        QTest::newRow("a letter, repeats unmarked") << int(Qt::Key_K) << true;
    }

    void keyHeldInAnotherProgram_neverActsInTheNamingWindow()
    {
        QFETCH(int, key);
        QFETCH(bool, unmarked);
        Shown s;
        WinMain& w = s.w;
        s.modalGuard.stop();
        const auto gameFolders = [&s] { return QDir(s.f.jeux).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); };
        const QStringList folders { QStringLiteral("Classic") };
        QCOMPARE(gameFolders(), folders);
        const int newGame = testsupport::rowsOf(w.PopupJeux()).indexOf(Loc::Btn_NouvJeuC());
        QVERIFY(newGame > 0);

        QPointer<QWidget> naming;
        const auto namingHasTheKeyboard = [&naming] {
            naming = QApplication::activeModalWidget();
            return testsupport::hasTheKeyboard(naming);
        };
        QString typed;
        QString afterHold;
        bool openAfterHold = false;
        QStringList foldersAfterHold;
        testsupport::UserSteps user;
        user.then(namingHasTheKeyboard, [&] {
                for (Qt::Key letter : { Qt::Key_Z, Qt::Key_E, Qt::Key_B, Qt::Key_U })
                    testsupport::platformClick(letter);
                typed = naming->findChild<QLineEdit*>()->text();
                testsupport::focusLeavesTheProgram();
            })
            // The key is pressed in the other program, which the window never sees.
            .then([&] { testsupport::focusComesBack(naming->windowHandle()); })
            .then(namingHasTheKeyboard, [&] {
                if (unmarked)
                    testsupport::unmarkedRepeats(Qt::Key(key), 3);
                else
                    testsupport::platformRepeats(Qt::Key(key), 3);
                testsupport::platformKey(QEvent::KeyRelease, Qt::Key(key));
                openAfterHold = naming && naming->isVisible();
                afterHold = openAfterHold ? naming->findChild<QLineEdit*>()->text() : QString();
                foldersAfterHold = gameFolders();
                if (openAfterHold)
                    testsupport::platformClick(Qt::Key_Return);
            })
            .then([&] { testsupport::closeUnanswered(naming); });
        w.PopupJeux()->setListIndex(newGame);
        QVERIFY(testsupport::waitUntil([&user] { return user.done() || user.stuckAt >= 0; }));
        QCOMPARE(user.stuckAt, -1);

        QCOMPARE(typed, QStringLiteral("zebu"));
        QVERIFY(openAfterHold);
        QCOMPARE(afterHold, typed);
        QCOMPARE(foldersAfterHold, folders);
        QVERIFY(Shown::idle());
        QCOMPARE(gameFolders(), QStringList({ QStringLiteral("Classic"), typed }));
        QCOMPARE(w.NomJeuCour, typed);
    }

    // A key pressed after the question opened acts in it: Down, held until
    // the question came, then Right and Return afresh answer "Continuer".
    void freshKeys_stillAnswerTheUnsavedQuestion()
    {
        Shown s;
        WinMain& w = s.w;
        s.show(QStringLiteral("Pomme"));
        s.modalGuard.stop();
        platform::setDialogs(nullptr);
        testsupport::platformClick(Qt::Key_Left);
        const int row = w.PopupCartes()->ListIndex();

        testsupport::HeldKeyOverModal user(Qt::Key_Down, { Qt::Key_Right, Qt::Key_Return });
        testsupport::platformKey(QEvent::KeyPress, Qt::Key_Down);
        QVERIFY(user.driven);
        QVERIFY(user.openAfterHold);
        QVERIFY(user.answered);
        QCOMPARE(w.PopupCartes()->ListIndex(), row + 1);
        QVERIFY(!w.DrapSauverCart1 && !w.DrapSauverCart2);
    }
};

int main(int argc, char** argv)
{
    bdxcreator::App app(argc, argv);
    app._ApplicationAddMenuHandlers();
    TestEditorKeys test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_keys.moc"
