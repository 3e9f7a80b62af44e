// What an arrow does on every control of the editor's main window that Tab
// reaches, in each state of the window that brings new ones: on a button, a
// check box or an order button the arrow does what it does on the focus
// canvas, and nothing else; elsewhere it acts on that control alone.
//
// The window of a state and its card game are built once and shared by the
// rows of that state. Each row enters the state again (through another pair,
// its changes dropped) and first checks that the window, its card game and
// its files are exactly as a new window that enters the state leaves them.

#include "EditorWindowFixture.h"

#include "app/EditorTexts.h"

#include "PlatformDoubles.h"
#include "SmallCardGame.h"
#include "platform/Ticks.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <set>

using bdxcreator::WinMain;
namespace Loc = bdxcreator::Localisation;

namespace {

// A short digest of bytes, to compare pictures and files.
QString digest(QByteArrayView bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QString digest(const QImage& picture)
{
    if (picture.isNull())
        return QStringLiteral("none");
    return QStringLiteral("%1x%2 %3 %4")
        .arg(picture.width())
        .arg(picture.height())
        .arg(int(picture.format()))
        .arg(digest(QByteArrayView(picture.constBits(), picture.sizeInBytes())));
}

} // namespace

namespace bdxcreator {
class TestAccess
{
public:
    static QFileInfo& elt(WinMain& w, bool card1) { return card1 ? w.C1_Elt : w.C2_Elt; }
    static QPoint centre1(const WinMain& w) { return { w.Canv1X, w.Canv1Y }; }

    // What the window keeps of the pair on show beside its controls.
    static QStringList memory(const WinMain& w)
    {
        return {
            card(1,
                 QStringLiteral("at %1,%2, moved from %3,%4").arg(w.Canv1X).arg(w.Canv1Y).arg(w.MemX).arg(w.MemY),
                 w.C1_Elt, w.m_fichNonLu1, w.m_fichAncien1, w.m_carteEffacee1, w.ImgOrg1),
            card(2,
                 QStringLiteral("at %1,%2, scale %3 x %4")
                     .arg(w.Canv2X).arg(w.Canv2Y).arg(w.SliderWc2).arg(w.SliderHc2),
                 w.C2_Elt, w.m_fichNonLu2, w.m_fichAncien2, w.m_carteEffacee2, w.ImgOrg2),
            QStringLiteral("rows on show: games %1, pairs %2").arg(w.MemPopJInd).arg(w.MemPopCInd),
        };
    }

private:
    // One card's line of the memory; where: its place and what goes with it.
    static QString card(int n, const QString& where, const QFileInfo& file, const QString& unread,
                        const QFileInfo& former, bool cleared, const QImage& original)
    {
        return QStringLiteral("card %1 %2, file '%3', unread '%4', former '%5', cleared %6, original %7")
            .arg(QString::number(n), where, file.filePath(), unread, former.filePath())
            .arg(cleared)
            .arg(digest(original));
    }
};
} // namespace bdxcreator

using bdxcreator::TestAccess;
using testsupport::nameOf;

namespace {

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

// Classic shown, and what a row can change in it.
struct Shown : testsupport::ShownClassic
{
    // Everything a row looks at or could change, as lines: the focus, the
    // controls, the window's cards and their memory, the files of the card
    // games, and the answers still queued.
    QStringList snapshot() const
    {
        QStringList lines;
        lines << QStringLiteral("focus on ") + nameOf(w.focusWidget());
        lines << QStringLiteral("game '%1', pair row %2 '%3' of %4")
                     .arg(w.NomJeuCour)
                     .arg(w.PopupCartes()->ListIndex())
                     .arg(w.PopupCartes()->Text())
                     .arg(w.PopupCartes()->ListCount());
        for (const QWidget* control : w.contenu()->findChildren<QWidget*>()) {
            if (!(control->focusPolicy() & Qt::TabFocus))
                continue;
            QString line = QStringLiteral("%1: %2 %3 '%4'")
                               .arg(nameOf(control))
                               .arg(control->isVisible() ? "shown" : "hidden")
                               .arg(control->isEnabled() ? "enabled" : "disabled")
                               .arg(valueOf(control).toString());
            if (auto* field = qobject_cast<const QLineEdit*>(control))
                line += QStringLiteral(" cursor %1 selected '%2'").arg(field->cursorPosition()).arg(field->selectedText());
            if (auto* area = qobject_cast<const QTextEdit*>(control))
                line += QStringLiteral(" cursor %1/%2").arg(area->textCursor().position()).arg(area->textCursor().anchor());
            lines << line;
        }
        lines << QStringLiteral("card 1: '%1' size %2, colour %3, unsaved %4, picture %5")
                     .arg(w.TypCart1)
                     .arg(w.EdTailleTextCart1)
                     .arg(w.CoulTextCart1.name())
                     .arg(w.DrapSauverCart1)
                     .arg(digest(w.ImgCarte1));
        lines << QStringLiteral("card 2: '%1' size %2, colour %3, centred %4, title line %5, text '%6', unsaved %7, "
                                "picture %8")
                     .arg(w.TypCart2)
                     .arg(w.EdTailleTextCart2)
                     .arg(w.CoulTextCart2.name())
                     .arg(w.DrapCentrText2)
                     .arg(w.DrapPrLgTitr2)
                     .arg(w.TexteC2)
                     .arg(w.DrapSauverCart2)
                     .arg(digest(w.ImgCarte2));
        lines << QStringLiteral("background %1").arg(w.CoulFondCanv.name());
        lines << TestAccess::memory(w);
        QDirIterator files(f.jeux, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QStringList disk;
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            disk << QDir(f.jeux).relativeFilePath(path) + u' '
                    + (file.open(QIODevice::ReadOnly) ? digest(file.readAll()) : QStringLiteral("unreadable"));
        }
        disk.sort();
        lines << disk;
        lines << QStringLiteral("%1 answers queued, %2 windows closed").arg(dialogs.answers.size()).arg(modalWindows);
        return lines;
    }
};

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

// Enters state again, whatever the window shows: through the pair "P00",
// which no state shows, the changes of the cards dropped.
void reenterState(Shown& s, const QString& state)
{
    s.dialogs.answers.clear();
    if (s.w.DrapSauverCart1 || s.w.DrapSauverCart2)
        s.dialogs.answers = { 2 };
    s.show(QStringLiteral("P00"));
    s.dialogs.answers.clear();
    enterState(s, state);
}

// The controls that Tab reaches in each state of kStates, each state in a
// new window.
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

class TestEditorArrows : public QObject
{
    Q_OBJECT
    testsupport::FakeScreen m_screen;
    testsupport::CannedHttp m_http;
    platform::ScopedSpeed m_speed { 0.0 };
    // The window of the rows' state, and the snapshot of it that a new window
    // gave once it had entered that state. One window at a time: the editor
    // has one main window.
    std::unique_ptr<Shown> m_shown;
    QString m_state;
    QStringList m_entered;

    Shown& shownIn(const QString& state)
    {
        if (m_shown == nullptr || m_state != state) {
            m_shown.reset();
            m_state.clear();
            m_shown = std::make_unique<Shown>();
            enterState(*m_shown, state);
            m_state = state;
            m_entered = m_shown->snapshot();
        }
        return *m_shown;
    }

private slots:
    // A row that failed may have left its window anyhow: the next row gets a
    // new one.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_shown.reset();
    }

    void cleanupTestCase() { m_shown.reset(); }

    // Every control that Tab reaches, in each state of the window, against
    // each arrow.
    void arrows_onEveryControl_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        m_shown.reset();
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
        Shown& s = shownIn(state);
        WinMain& w = s.w;
        // Each row starts from the state as a new window enters it.
        reenterState(s, state);
        QCOMPARE(s.snapshot(), m_entered);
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
        m_shown.reset();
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
};

int main(int argc, char** argv)
{
    bdxcreator::App app(argc, argv);
    app._ApplicationAddMenuHandlers();
    TestEditorArrows test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_arrows.moc"
