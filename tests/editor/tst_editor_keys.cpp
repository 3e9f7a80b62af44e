#include "EditorWindowFixture.h"

#include "app/EditorTexts.h"

#include "HeldKeys.h"
#include "PlatformDoubles.h"
#include "SmallCardGame.h"
#include "platform/Ticks.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <set>

// The editor's keyboard as a keyboard-only user meets it: every control that
// Tab reaches, what the arrows do on each, the pair order chosen by Tab and
// Space, and card 1 keeping the focus through the picture tools.

using bdxcreator::WinMain;
using testsupport::EditorWindowFixture;
namespace Loc = bdxcreator::Localisation;

namespace bdxcreator {
class TestAccess
{
public:
    static QFileInfo& elt(WinMain& w, bool card1) { return card1 ? w.C1_Elt : w.C2_Elt; }
    static QPoint centre1(const WinMain& w) { return { w.Canv1X, w.Canv1Y }; }
    static void layOutForReal(WinMain& w) { w.m_hooks.ReDimCanv = nullptr; }
    static void enableForReal(WinMain& w) { w.m_hooks.EnableMenuBoutons = nullptr; }
};
} // namespace bdxcreator

using bdxcreator::TestAccess;

namespace {

// A picture whose every pixel differs from its neighbours', so that a
// mirror, a turn, a fit or a move shows in it.
QImage gradient(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixelColor(x, y, QColor(2 * x, y, (x * 7 + y * 3) % 256));
    }
    return picture;
}

// Classic, shown on screen with the program's own layout and enabling: the
// text pairs "P00" to "P12", the ordered text pair "P13" ("-A", "-B"), the
// picture pair "Pomme" and the sound pair "Son"; with smallPicture, the
// picture pair "Abricot" (80 x 120, which the fit buttons enlarge) in place
// of "P12", shown first. Any window that would wait for an answer is closed and counted.
struct Shown
{
    testsupport::ScriptedDialogs dialogs;
    testsupport::CountingBeeper beeper;
    testsupport::FakeSounds sounds;
    EditorWindowFixture f;
    WinMain w;
    QTimer modalGuard;
    int modalWindows = 0;

    explicit Shown(bool smallPicture = false)
    {
        testsupport::writeSmallCardGame(f.jeux, QStringLiteral("Classic"));
        for (const char* card : { "P14-1.txt", "P14-2.txt", "P15-1.txt", "P15-2.txt" })
            QVERIFY(QFile::remove(cartes() + u'/' + QLatin1String(card)));
        QVERIFY(QFile::rename(cartes() + QStringLiteral("/P13-1.txt"), cartes() + QStringLiteral("/P13-A.txt")));
        QVERIFY(QFile::rename(cartes() + QStringLiteral("/P13-2.txt"), cartes() + QStringLiteral("/P13-B.txt")));
        for (const char* card : { "Pomme-1.png", "Pomme-2.png" })
            QVERIFY(gradient(QSize(100, 142)).save(cartes() + u'/' + QLatin1String(card)));
        if (smallPicture) {
            QVERIFY(QFile::remove(cartes() + QStringLiteral("/P12-1.txt")));
            QVERIFY(QFile::remove(cartes() + QStringLiteral("/P12-2.txt")));
            for (const char* card : { "Abricot-1.png", "Abricot-2.png" })
                QVERIFY(gradient(QSize(80, 120)).save(cartes() + u'/' + QLatin1String(card)));
        }
        testsupport::writeTestFile(cartes() + QStringLiteral("/Son-1.wav"), "RIFF");
        testsupport::writeTestFile(cartes() + QStringLiteral("/Son-2.wav"), "RIFF");
        QObject::connect(&modalGuard, &QTimer::timeout, &modalGuard, [this] {
            for (QWidget* window : { QApplication::activeModalWidget(), QApplication::activePopupWidget() }) {
                if (window == nullptr || !window->isVisible())
                    continue;
                ++modalWindows;
                // A window of the program takes Escape as its cancel button.
                if (window == QApplication::activeModalWidget())
                    QTest::keyClick(window, Qt::Key_Escape);
                else
                    window->close();
            }
        });
        modalGuard.start(0);
        f.attach(w, true);
        TestAccess::layOutForReal(w);
        TestAccess::enableForReal(w);
        w.Event_Open();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // A picture that is not the size of a card is told of.
        QCOMPARE(dialogs.boxes.size(), std::size_t(smallPicture ? 1 : 0));
    }

    QString cartes() const { return f.jeux + QStringLiteral("/Classic/Cartes"); }

    int rowOf(const QString& pair) const
    {
        for (int row = 0; row < w.PopupCartes()->ListCount(); ++row) {
            if (w.PopupCartes()->List(row) == pair)
                return row;
        }
        return -1;
    }

    void show(const QString& pair)
    {
        const int row = rowOf(pair);
        QVERIFY2(row > 2, qPrintable(pair));
        w.PopupCartes()->setListIndex(row);
        QCOMPARE(w.PopupCartes()->ListIndex(), row);
        QCOMPARE(w.focusWidget(), w.CanvFocus());
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(w.windowHandle(), Qt::Key(key), modifiers);
    }

    // Presses Tab (Shift+Tab backwards) until control has the focus, at most
    // a round of the window; the controls that had it on the way, in order.
    QList<QWidget*> tabTo(const QWidget* control, bool backwards = false)
    {
        QList<QWidget*> visited;
        for (int i = 0; i < 80 && w.focusWidget() != control; ++i) {
            if (backwards)
                key(Qt::Key_Backtab, Qt::ShiftModifier);
            else
                key(Qt::Key_Tab);
            visited << w.focusWidget();
        }
        return visited;
    }

    // Waits until a turn under way has ended.
    static bool idle()
    {
        return QTest::qWaitFor([] { return bdxcreator::app()->ThrPn1 == -1 && Fncts::DrapMenu; }, 20000);
    }
};

QString nameOf(const QWidget* control)
{
    if (control == nullptr)
        return QStringLiteral("(none)");
    if (auto* member = qobject_cast<const bdxcreator::RdButtOrdo*>(control))
        return control->objectName() + QString::number(member->Index());
    return control->objectName();
}

// The controls of the window that Tab can give the focus to now.
QList<QWidget*> focusable(const WinMain& w)
{
    QList<QWidget*> controls;
    for (QWidget* control : w.contenu()->findChildren<QWidget*>()) {
        if ((control->focusPolicy() & Qt::TabFocus) && control->isVisible() && control->isEnabled())
            controls << control;
    }
    return controls;
}

// What the user sees of a control's own state.
QVariant valueOf(const QWidget* control)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->isChecked();
    if (auto* slider = qobject_cast<const QAbstractSlider*>(control))
        return slider->value();
    if (auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentIndex();
    if (auto* field = qobject_cast<const QLineEdit*>(control))
        return field->text();
    if (auto* area = qobject_cast<const QTextEdit*>(control))
        return area->toPlainText();
    return {};
}

// Each control that Tab can reach, by what an arrow does on it.
const QHash<QString, QString> kKinds = {
    // Exactly the focus canvas's navigation.
    { "CanvFocus", "navigation" },
    { "PushButtOuvFich", "navigation" },
    { "PushButtSauvFich", "navigation" },
    { "RdButtOrdo0", "navigation" },
    { "RdButtOrdo1", "navigation" },
    { "BevButtEditTxt", "navigation" },
    { "BevButtCentrTxt", "navigation" },
    { "ChBoxImgC1Prop", "navigation" },
    { "PushButtCentrImgC1", "navigation" },
    { "PushButtAdjWImgC1", "navigation" },
    { "PushButtAdjHImgC1", "navigation" },
    { "PushButtSelColFdImg", "navigation" },
    { "PushButtInvCart", "navigation" },
    { "PushButtEffCarte", "navigation" },
    { "PushButtSymAxeV", "navigation" },
    { "PushButtSymAxeH", "navigation" },
    { "PushButtJouerSon", "navigation" },
    { "PushButtSelColText", "navigation" },
    { "ChBoxCoulText", "navigation" },
    { "PushButtRotD", "navigation" },
    { "PushButtRotG", "navigation" },
    { "PushButtRotC", "navigation" },
    { "ChBoxPrLgTitr", "navigation" },
    // The key acts on the control alone.
    { "CanvC1", "card 1" },
    { "SliderWc1", "slider" },
    { "SliderHc1", "slider" },
    { "PopMenuTypFichC1", "list" },
    { "PopMenuTypFichC2", "list" },
    { "PopupCartes", "rows" },
    { "PopupJeux", "games" },
    { "TxtFieldNomC", "field" },
    { "EdFieldTaillTxtC1", "field" },
    { "TxtFieldSlidWc1", "field" },
    { "TxtFieldSlidHc1", "field" },
    { "TxtAreaC1", "field" },
};

// The window's states in which the table presses the arrows; each brings
// controls that no state before it lets Tab reach.
const QStringList kStates = { "picture pair", "text pair", "sound pair", "text being written", "card 1 cleared" };

void enterState(Shown& s, const QString& state)
{
    WinMain& w = s.w;
    if (state == QLatin1String("picture pair")) {
        s.show(QStringLiteral("Pomme"));
    } else if (state == QLatin1String("sound pair")) {
        s.show(QStringLiteral("Son"));
    } else {
        s.show(QStringLiteral("P05"));
        if (state == QLatin1String("text being written")) {
            QTest::mouseClick(w.BevButtEditTxt(), Qt::LeftButton);
            QCOMPARE(w.focusWidget(), w.TxtAreaC1());
        } else if (state == QLatin1String("card 1 cleared")) {
            s.dialogs.answers = { 2 };
            QTest::mouseClick(w.PushButtEffCarte(), Qt::LeftButton);
            QVERIFY(w.TypCart1.isEmpty() && w.DrapSauverCart1);
        }
    }
}

// The controls that Tab reaches in each state of kStates.
QList<QStringList> focusableByState()
{
    QList<QStringList> names;
    for (const QString& state : kStates) {
        Shown s;
        enterState(s, state);
        QStringList here;
        for (const QWidget* control : focusable(s.w))
            here << nameOf(control);
        names << here;
    }
    return names;
}

} // namespace

class TestEditorKeys : public QObject
{
    Q_OBJECT
    testsupport::FakeScreen m_screen;
    testsupport::CannedHttp m_http;
    platform::ScopedSpeed m_speed { 0.0 };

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

        const QList<QWidget*> visited = s.tabTo(w.RdButtOrdo(target), backwards);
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

    // Every control that Tab reaches, in each state of the window, against
    // each arrow: on a button, a check box or an order button the arrow does
    // what it does on the focus canvas, and nothing else; elsewhere it acts
    // on that control alone.
    void arrows_onEveryControl_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        const QList<QStringList> byState = focusableByState();
        QStringList done;
        for (qsizetype i = 0; i < kStates.size(); ++i) {
            for (const QString& control : byState.at(i)) {
                if (done.contains(control))
                    continue;
                done << control;
                for (const auto& [key, name] : { std::pair { int(Qt::Key_Up), "Up" }, { int(Qt::Key_Down), "Down" },
                                                 { int(Qt::Key_Left), "Left" }, { int(Qt::Key_Right), "Right" } })
                    QTest::addRow("%s, %s, %s", qPrintable(kStates.at(i)), qPrintable(control), name)
                        << kStates.at(i) << control << key;
            }
        }
    }

    void arrows_onEveryControl()
    {
        QFETCH(QString, state);
        QFETCH(QString, control);
        QFETCH(int, key);
        const QString kind = kKinds.value(control);
        QVERIFY2(!kind.isEmpty(), "a control that Tab reaches has no expected behaviour in the table");
        Shown s;
        WinMain& w = s.w;
        enterState(s, state);
        QWidget* target = nullptr;
        for (QWidget* candidate : focusable(w)) {
            if (nameOf(candidate) == control)
                target = candidate;
        }
        QVERIFY(target != nullptr);
        // Reached by the keyboard, as a user reaches it.
        s.tabTo(target);
        QCOMPARE(nameOf(w.focusWidget()), control);

        const int row = w.PopupCartes()->ListIndex();
        const QString file1 = TestAccess::elt(w, true).fileName();
        const QString file2 = TestAccess::elt(w, false).fileName();
        const bool modified1 = w.DrapSauverCart1;
        const bool modified2 = w.DrapSauverCart2;
        const QVariant value = valueOf(target);
        const QPoint centre = TestAccess::centre1(w);
        const QString game = w.NomJeuCour;
        const int sliderW = w.SliderWc1()->value();
        const int sliderH = w.SliderHc1()->value();
        const bool up = key == Qt::Key_Up;
        const bool down = key == Qt::Key_Down;
        const bool leftRight = key == Qt::Key_Left || key == Qt::Key_Right;
        const int lastRow = w.PopupCartes()->ListCount() - 1;

        // What the key should do.
        int expectedRow = row;
        bool swapped = false;
        QVariant expectedValue = value;
        QPoint expectedCentre = centre;
        QWidget* expectedFocus = target;
        bool expected1 = modified1;
        if (kind == QLatin1String("navigation") || kind == QLatin1String("rows")) {
            if (up)
                expectedRow = qMax(row - 1, 0);
            if (down)
                expectedRow = qMin(row + 1, lastRow);
            swapped = kind == QLatin1String("navigation") && leftRight;
            if (kind == QLatin1String("rows"))
                expectedValue = expectedRow;
        } else if (kind == QLatin1String("slider")) {
            expectedValue = value.toInt() + (up || key == Qt::Key_Right ? 1 : -1);
            expected1 = true; // the picture is drawn at the new scale
        } else if (kind == QLatin1String("list")) {
            const int count = static_cast<QComboBox*>(target)->count();
            if (up)
                expectedValue = qMax(value.toInt() - 1, 0);
            if (down)
                expectedValue = qMin(value.toInt() + 1, count - 1);
        } else if (kind == QLatin1String("card 1")) {
            const QPoint step = up ? QPoint(0, -1) : down ? QPoint(0, 1) : key == Qt::Key_Left ? QPoint(-1, 0)
                                                                                                   : QPoint(1, 0);
            expectedCentre = centre + step;
            expected1 = true;
        }
        // Ending the text editing gives the focus to the focus canvas.
        if (swapped && w.BevButtEditTxt()->isChecked())
            expectedFocus = w.CanvFocus();
        const bool rowChanges = expectedRow != row;
        // Showing a row gives the focus to the focus canvas; the unsaved
        // cards are asked about first.
        if (rowChanges) {
            expectedFocus = w.CanvFocus();
            if (modified1 || modified2)
                s.dialogs.answers = { 2 };
        }
        const std::size_t boxes = s.dialogs.boxes.size();

        s.key(key);

        // A control that the key disabled (Open, once a swap filled card 1)
        // hands the focus to the focus canvas.
        if (!target->isEnabled())
            expectedFocus = w.CanvFocus();
        QCOMPARE(s.modalWindows, 0);
        QCOMPARE(w.NomJeuCour, game);
        QCOMPARE(w.PopupCartes()->ListIndex(), expectedRow);
        QCOMPARE(nameOf(w.focusWidget()), nameOf(expectedFocus));
        QStringList questions;
        for (std::size_t i = boxes; i < s.dialogs.boxes.size(); ++i) {
            if (s.dialogs.boxes[i].request.message == Loc::Txt_CarteNonSauvees())
                questions << s.dialogs.boxes[i].request.message;
        }
        QCOMPARE(questions.size(), rowChanges && (modified1 || modified2) ? 1 : 0);
        if (rowChanges) {
            QVERIFY(!w.DrapSauverCart1 && !w.DrapSauverCart2);
            QVERIFY(TestAccess::elt(w, true).fileName() != file1);
            return;
        }
        QCOMPARE(TestAccess::elt(w, true).fileName(), swapped ? file2 : file1);
        QCOMPARE(TestAccess::elt(w, false).fileName(), swapped ? file1 : file2);
        if (swapped) {
            // Each card now holds the other's file.
            QVERIFY(w.DrapSauverCart1 && w.DrapSauverCart2);
        } else {
            QCOMPARE(w.DrapSauverCart1, expected1);
            QCOMPARE(w.DrapSauverCart2, modified2);
            QCOMPARE(TestAccess::centre1(w), expectedCentre);
            // No slider moved but the one that has the focus.
            if (target != w.SliderWc1())
                QCOMPARE(w.SliderWc1()->value(), sliderW);
            if (target != w.SliderHc1())
                QCOMPARE(w.SliderHc1()->value(), sliderH);
        }
        QCOMPARE(valueOf(target), expectedValue);
    }

    // The table above covers every control of the window that can take the
    // focus from Tab.
    void arrows_tableCoversEveryTabStop()
    {
        std::set<QString> covered;
        for (const QStringList& names : focusableByState())
            covered.insert(names.cbegin(), names.cend());
        Shown s;
        std::set<QString> all;
        for (const QWidget* control : s.w.contenu()->findChildren<QWidget*>()) {
            if (control->focusPolicy() & Qt::TabFocus)
                all.insert(nameOf(control));
        }
        QCOMPARE(QStringList(covered.cbegin(), covered.cend()), QStringList(all.cbegin(), all.cend()));
        for (const QString& name : all)
            QVERIFY2(kKinds.contains(name), qPrintable(name));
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

    // A key held since before the unsaved-changes question opened never
    // answers it: its repeats and its release reach none of the box, which
    // keeps its default button "Revenir"; a fresh Return then answers with
    // it and the swapped pair stays on screen, modified. Up and Down open the
    // question themselves; with the others held, the pairs list moves. The
    // last row's repeats are the ones Qt does not mark on X11.
    void heldKey_neverAnswersTheUnsavedQuestion_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("unmarked");
        for (const auto& [key, name] : { std::pair { Qt::Key_Down, "Down" }, { Qt::Key_Up, "Up" },
                                         { Qt::Key_Left, "Left" }, { Qt::Key_Right, "Right" }, { Qt::Key_Tab, "Tab" },
                                         { Qt::Key_Space, "Space" }, { Qt::Key_Return, "Return" } })
            QTest::newRow(name) << int(key) << false;
        QTest::newRow("Down, repeats unmarked") << int(Qt::Key_Down) << true;
    }

    void heldKey_neverAnswersTheUnsavedQuestion()
    {
        QFETCH(int, key);
        QFETCH(bool, unmarked);
        Shown s;
        WinMain& w = s.w;
        s.show(QStringLiteral("Pomme"));
        s.modalGuard.stop();
        platform::setDialogs(nullptr); // the program's own message box
        testsupport::platformClick(Qt::Key_Left);
        QVERIFY(w.DrapSauverCart1 && w.DrapSauverCart2);

        using Repeats = testsupport::HeldKeyOverModal::Repeats;
        testsupport::HeldKeyOverModal user(Qt::Key(key), { Qt::Key_Return },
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
