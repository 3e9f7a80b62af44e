#include "board/OverlayLabel.h"
#include "windows/ModalWindow.h"

#include "Fncts/Flags.h"
#include "ModalCloser.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Registers itself for its own lifetime. The destructor leaves no beeper registered rather than
// bringing back an earlier one, so two must not overlap. The tests declare it before the dialog,
// which is therefore destroyed first.
class CountingBeeper : public platform::BeepService
{
public:
    CountingBeeper() { platform::setBeeper(this); }
    ~CountingBeeper() override { platform::setBeeper(nullptr); }
    void beep() override { ++count; }
    int count = 0;
};

// Keeps only the plain messages. Message boxes get the answer 1 and file dialogs get no file, so
// neither waits for a user.
class RecordingDialogs : public platform::DialogService
{
public:
    RecordingDialogs() { platform::setDialogs(this); }
    ~RecordingDialogs() override { platform::setDialogs(nullptr); }
    qint16 messageBox(const platform::MessageBoxRequest&, QWidget*) override { return 1; }
    void plainMessage(const QString& text, QWidget*) override { plain << text; }
    std::optional<QString> fileDialog(const platform::FileDialogRequest&, QWidget*) override { return std::nullopt; }
    QStringList plain;
};

// A dialog with an OK and a cancel button, both answering.
class TwoButtonDialog : public brindlex::ModalWindow
{
public:
    TwoButtonDialog()
    {
        // The dialog is the parent of both buttons and deletes them, so the raw pointers last as
        // long as it does.
        ok = new QPushButton(QStringLiteral("OK"), this);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        connect(ok, &QPushButton::clicked, this, [this] { closeAnswered(QDialog::Accepted); });
        connect(cancel, &QPushButton::clicked, this, [this] { closeAnswered(QDialog::Rejected); });
        setCancelButton(cancel);
    }
    QPushButton* ok;
    QPushButton* cancel;
    int closingWorkRuns = 0;

protected:
    void closingWork() override { ++closingWorkRuns; }
};

// Runs `step` on the dialog once it is shown modally.
void whenShown(QDialog& dialog, std::function<void()> step)
{
    // An interval of 0 fires on each pass of the event loop; passes before the dialog is visible
    // do nothing. As a child of the dialog, the timer cannot outlive it.
    auto* timer = new QTimer(&dialog);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, &dialog, [timer, &dialog, step] {
        if (dialog.isVisible()) {
            // Stopped before the step, because a step may open a nested dialog whose event loop
            // would fire this timer again and run the step a second time.
            timer->stop();
            const testsupport::ModalCloser closer(&dialog);
            step();
        }
    });
    timer->start();
}

} // namespace

class TestModal : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and each data row, so a flag left cleared by a failed
    // one does not reach the next.
    void init() { Fncts::DrapMenu = true; }

    void modal_clearsMenusWhileOpenAndGivesThemBack()
    {
        TwoButtonDialog dialog;
        // Starts as true, the value that fails the check below, so a step that never ran is
        // noticed.
        bool menusWhileOpen = true;
        whenShown(dialog, [&] {
            menusWhileOpen = Fncts::DrapMenu;
            dialog.ok->click();
        });
        QCOMPARE(dialog.showModal(), int(QDialog::Accepted));
        QVERIFY(!menusWhileOpen);
        QVERIFY(Fncts::DrapMenu);
        QCOMPARE(dialog.closingWorkRuns, 1);
        QVERIFY(!dialog.DrapMovableModal);
    }

    void modal_refusesOtherClosesWithABeepWhileAwaitingAnswer_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("window close") << 0;
        QTest::newRow("reject") << 1;
        // The cancel button is removed for this row, since Escape would otherwise press it and
        // close the dialog.
        QTest::newRow("escape without cancel button") << 2;
    }
    void modal_refusesOtherClosesWithABeepWhileAwaitingAnswer()
    {
        QFETCH(int, how);
        CountingBeeper beeper;
        TwoButtonDialog dialog;
        if (how == 2)
            dialog.setCancelButton(nullptr);
        bool stayedOpen = false;
        bool menusStillOff = false;
        whenShown(dialog, [&] {
            if (how == 0)
                dialog.close();
            else if (how == 1)
                dialog.reject();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
            // Noted in variables and verified after showModal(): a failing QVERIFY in here would
            // return from the lambda only, and the test would go on.
            stayedOpen = dialog.isVisible();
            menusStillOff = !Fncts::DrapMenu;
            dialog.ok->click();
        });
        dialog.showModal();
        QVERIFY(stayedOpen);
        QVERIFY(menusStillOff);
        QCOMPARE(beeper.count, how == 2 ? 0 : 1); // Escape alone does nothing, silently
        QVERIFY(Fncts::DrapMenu);
    }

    // An answer that stops at a failed check leaves its window open; the
    // closer made first in the answer closes it as the answer returns, and
    // the menus come back.
    void closer_closesTheWindowAnAnswerLeftOpen_data()
    {
        QTest::addColumn<bool>("programs");
        QTest::newRow("a window of the programs, which refuses closes") << true;
        QTest::newRow("a plain dialog") << false;
    }
    void closer_closesTheWindowAnAnswerLeftOpen()
    {
        QFETCH(bool, programs);
        CountingBeeper beeper;
        TwoButtonDialog window;
        QDialog plain;
        QDialog& dialog = programs ? static_cast<QDialog&>(window) : plain;
        // open() returns at once and stands in for showModal() here, so the preparation is made by
        // hand.
        if (programs)
            window.prepareModal();
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        {
            const testsupport::ModalCloser closer(&dialog);
            QVERIFY(dialog.isVisible());
        }
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(Fncts::DrapMenu);
        // In the plain row the window is never opened, so its closing work must not run.
        QCOMPARE(window.closingWorkRuns, programs ? 1 : 0);
        QCOMPARE(beeper.count, 0);
    }

    void modal_escapePressesTheCancelButton()
    {
        TwoButtonDialog dialog;
        whenShown(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        QCOMPARE(dialog.showModal(), int(QDialog::Rejected));
        QVERIFY(Fncts::DrapMenu);
    }

    void modal_nestedDialogsRestoreTheFlagInReverseOrder_data()
    {
        QTest::addColumn<bool>("flagBefore");
        QTest::newRow("menus on before") << true;
        QTest::newRow("menus off before (during a load)") << false;
    }
    void modal_nestedDialogsRestoreTheFlagInReverseOrder()
    {
        QFETCH(bool, flagBefore);
        // Replaces the true set by init(). With true, the outer dialog saves true and clears the
        // flag, the inner one saves false and gives false back, then the outer one gives true
        // back.
        Fncts::DrapMenu = flagBefore;
        TwoButtonDialog outer;
        bool flagAfterInner = true;
        bool innerSaw = true;
        whenShown(outer, [&] {
            TwoButtonDialog inner;
            whenShown(inner, [&] {
                innerSaw = inner.DrapMenuTemp;
                inner.cancel->click();
            });
            inner.showModal();
            flagAfterInner = Fncts::DrapMenu;
            outer.ok->click();
        });
        outer.showModal();
        QVERIFY(!innerSaw);        // the inner dialog found the flag cleared
        QVERIFY(!flagAfterInner);  // and left it cleared
        QCOMPARE(bool(Fncts::DrapMenu), flagBefore);
    }

    void modal_preparedTwiceKeepsTheFirstSavedValue()
    {
        TwoButtonDialog dialog;
        dialog.prepareModal();
        dialog.prepareModal(); // a second preparation before the show
        // The first preparation saved true and cleared the flag. Had the second saved again, this
        // would be false and the menus would stay off after the close.
        QVERIFY(dialog.DrapMenuTemp);
        whenShown(dialog, [&] { dialog.ok->click(); });
        dialog.showModal();
        QVERIFY(Fncts::DrapMenu);
    }

    void modal_hasNoCloseBoxAndIsMovable()
    {
        TwoButtonDialog dialog;
        // Read before any show, so these must already hold once the window is constructed.
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(dialog.isModal());
    }

    void overlay_windowHoldsTwoHiddenLabelsOnceOpen()
    {
        TwoButtonDialog dialog;
        // Label 0 exists from construction, with the text "UI"; opening adds label 1 and blanks
        // both texts.
        auto* first = dialog.LabBlockUI(0);
        QVERIFY(first);
        QVERIFY(!dialog.LabBlockUI(1));
        QCOMPARE(first->text(), QStringLiteral("UI"));
        QCOMPARE(first->geometry(), QRect(0, 0, 16, 16));

        whenShown(dialog, [&] { dialog.ok->click(); });
        dialog.showModal();

        auto* second = dialog.LabBlockUI(1);
        QVERIFY(second);
        QVERIFY(!dialog.LabBlockUI(2));
        QCOMPARE(first->objectName(), QStringLiteral("LabBlockUI"));
        QCOMPARE(second->objectName(), QStringLiteral("LabBlockUI1"));
        for (auto* label : { first, second }) {
            QCOMPARE(label->text(), QStringLiteral(" "));
            QVERIFY(label->isHidden());
            QCOMPARE(label->geometry(), QRect(0, 0, 16, 16));
        }
        QCOMPARE(first->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }

    void overlay_reportsLayoutFaults()
    {
        RecordingDialogs dialogs;
        QWidget window;
        // Puts a widget between the label and its window, the first fault to report.
        auto* container = new QWidget(&window);
        auto* label = new brindlex::LabBlockUI(container);
        brindlex::LabBlockUI::LabBlockUI_Open(label);
        QCOMPARE(dialogs.plain.size(), 1);
        QVERIFY(dialogs.plain.first().endsWith(QStringLiteral("LabBlockUI, LabBlockUI(0).Parent is not Nil")));
        QVERIFY(brindlex::LabBlockUI::member(&window, 1)); // the window still opens

        // A label at index 2 is one too many. The count going from 1 to 2 shows that this call
        // gives a single message.
        new brindlex::LabBlockUI(&window, 2);
        brindlex::LabBlockUI::LabBlockUI_Open(label);
        QCOMPARE(dialogs.plain.size(), 2);
        QVERIFY(dialogs.plain.last().endsWith(QStringLiteral("LabBlockUI, LabBlockUI(2) is not Nil")));
    }

    void overlay_clickBeepsAndIsNotHandled()
    {
        CountingBeeper beeper;
        QWidget window;
        auto* label = brindlex::LabBlockUI::install(&window);
        // Calls the handler directly, so the window need not be shown; false means the click was
        // not handled.
        QVERIFY(!brindlex::LabBlockUI::LabBlockUI_MouseDown(label, 3, 3));
        QCOMPARE(beeper.count, 1);
    }
};

// The .moc is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestModal)
#include "tst_modal.moc"
