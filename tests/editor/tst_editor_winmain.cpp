/*
 * Checks the main window as it stands straight after construction, without showing it. Every test
 * slot builds its own WinMain on the stack and reads it through its accessors, so a value set in
 * one test is gone before the next. The App created in main lives around the whole run, because
 * the slots reach the menu bar and the window host through it and through free functions. What the
 * controls set off is read back either from gestionnairesAppeles(), the handler names in the order
 * they ran, or from a QSignalSpy. A slot whose name ends in _data fills a table that Qt Test feeds
 * row by row to the slot named without that ending.
 */
#include "app/App.h"
#include "app/MenuBar1.h"
#include "window/WinMain.h"

#include "Fncts/Flags.h"
#include "UpdateCheck.h"
#include "PlatformDoubles.h"
#include "platform/WorkerThread.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using bdxcreator::WinMain;

// The main window as its constructor leaves it, before the opening event.
class TestEditorWinMain : public QObject
{
    Q_OBJECT

private slots:
    // The menu bar is compared as a pointer: the window must hold the very object that menuBar1()
    // hands out, not one built like it.
    void construction_hiddenFixedSizeTitledWithTheMenuBar()
    {
        WinMain w;
        QVERIFY(!w.isVisible());
        // The design size is asked of contenu(), the parent of the placed controls, because the
        // window's own size may also take in the menu bar.
        QCOMPARE(w.contenu()->size(), QSize(940, 758));
        QCOMPARE(w.windowTitle(), QStringLiteral("BdxCreator"));
        QCOMPARE(w.menuWidget(), static_cast<QWidget*>(bdxcreator::menuBar1()));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
        // Equal minimum and maximum sizes are how Qt expresses a window that cannot be resized, so
        // this holds together with the absent maximize button above.
        QCOMPARE(w.minimumSize(), w.maximumSize());
    }

    // Pins the class and the name of what the accessors return. Other code looks controls up by
    // name, so an accessor and controleNomme() must lead to one object.
    void controls_eachAccessorReturnsItsControlOfItsClass()
    {
        WinMain w;
        // The pairs hold QObject pointers so that timers, the socket and the thread can stand
        // beside the widgets. The class names are written with their namespace, as the meta-object
        // gives them.
        const QList<QPair<QObject*, const char*>> controls {
            { w.CanvC1(), "bdxcreator::Canvas" }, { w.TxtFieldNomC(), "bdxcreator::TextField" },
            { w.PopMenuTypFichC1(), "bdxcreator::PopupMenu" }, { w.LabJeu(), "QLabel" },
            { w.CanvC2(), "bdxcreator::Canvas" }, { w.PopupJeux(), "bdxcreator::PopupMenu" },
            { w.PopupCartes(), "bdxcreator::PopupMenu" }, { w.SocketVerMaJ(), "common::UpdateSocket" },
            { w.TimerVerMaJ(), "QTimer" }, { w.PushButtOuvFich(), "QPushButton" },
            { w.PushButtSauvFich(), "QPushButton" }, { w.PopMenuTypFichC2(), "bdxcreator::PopupMenu" },
            { w.BevButtEditTxt(), "bdxcreator::BevelButton" }, { w.LabTaillTxtCarte(), "QLabel" },
            { w.BevButtCentrTxt(), "bdxcreator::BevelButton" }, { w.EdFieldTaillTxtC1(), "bdxcreator::TextField" },
            { w.SliderWc1(), "QSlider" }, { w.SliderHc1(), "QSlider" }, { w.ChBoxImgC1Prop(), "QCheckBox" },
            { w.PushButtCentrImgC1(), "QPushButton" }, { w.UpDownArrTaillTxtC(), "bdxcreator::UpDownArrows" },
            { w.PushButtAdjWImgC1(), "QPushButton" }, { w.PushButtAdjHImgC1(), "QPushButton" },
            { w.TxtFieldSlidWc1(), "bdxcreator::TextField" }, { w.TxtFieldSlidHc1(), "bdxcreator::TextField" },
            { w.PushButtSelColFdImg(), "QPushButton" }, { w.PushButtInvCart(), "QPushButton" },
            { w.PushButtEffCarte(), "QPushButton" }, { w.TxtAreaC1(), "QTextEdit" },
            { w.UpDownArrWc1(), "bdxcreator::UpDownArrows" }, { w.UpDownArrHc1(), "bdxcreator::UpDownArrows" },
            { w.PushButtSymAxeV(), "QPushButton" }, { w.PushButtSymAxeH(), "QPushButton" },
            { w.PushButtJouerSon(), "QPushButton" }, { w.GroupBoxOrdo(), "QGroupBox" },
            { w.RdButtOrdo(0), "bdxcreator::RdButtOrdo" }, { w.PushButtSelColText(), "QPushButton" },
            { w.ChBoxCoulText(), "QCheckBox" }, { w.LabColFdImg(), "QLabel" }, { w.PushButtRotD(), "QPushButton" },
            { w.PushButtRotG(), "QPushButton" }, { w.PushButtRotC(), "QPushButton" },
            { w.ProgBarCalcul(), "QProgressBar" }, { w.LabCarte1(), "QLabel" }, { w.LabCarte2(), "QLabel" },
            { w.CanvSelColText(), "bdxcreator::Canvas" }, { w.CanvSelColFdImg(), "bdxcreator::Canvas" },
            { w.CanvFocus(), "bdxcreator::Canvas" }, { w.LabNbCartes(), "QLabel" }, { w.TimerAct(), "QTimer" },
            { w.LabScore(), "QLabel" }, { w.TimerQuit(), "QTimer" },
            { w.ThreadPivotImg(), "platform::WorkerThread" }, { w.ChBoxPrLgTitr(), "QCheckBox" },
            { w.LabBlockUI(0), "common::LabBlockUI" },
        };
        // Guards the table itself: the loop below checks just what is listed, so an entry lost
        // from the list would otherwise pass unseen.
        QCOMPARE(controls.size(), 55);
        for (const auto& [control, className] : controls) {
            // Must stay ahead of the next checks, which dereference the pointer. A failed QVERIFY2
            // returns from the slot at once.
            QVERIFY2(control, className);
            // Qt Test compares two C strings by their characters, so the literal and the
            // meta-object's own string need not share an address.
            QCOMPARE(control->metaObject()->className(), className);
            // Found by its name too, the same object each time.
            const QString name = control->objectName();
            // Members of an indexed set share one object name (RdButtOrdo(1) below carries the
            // same name as RdButtOrdo(0)), so a name cannot tell them apart. Objects that are not
            // widgets are left out because the lookup returns a QWidget.
            if (name != QLatin1String("RdButtOrdo") && name != QLatin1String("LabBlockUI")
                && control->isWidgetType()) {
                QCOMPARE(w.controleNomme(name), static_cast<QWidget*>(control));
            }
        }
        // Indices past the end of a set must give null rather than another member: RdButtOrdo has
        // 0 and 1, LabBlockUI has 0 alone.
        QCOMPARE(w.RdButtOrdo(1)->objectName(), QStringLiteral("RdButtOrdo"));
        QCOMPARE(w.RdButtOrdo(2), nullptr);
        QCOMPARE(w.LabBlockUI(1), nullptr);
        QCOMPARE(w.LabBlockUI(2), nullptr);
    }

    // A sample of controls with their design rectangles. In these rows the controls locked to the
    // bottom start at y 674 or lower, and those locked to the top start at y 401 or higher up; no
    // row sets both locks.
    void controls_designPlacesOfBothBuilders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("lockTop");
        QTest::addColumn<bool>("lockBottom");
        QTest::newRow("CanvC1") << "CanvC1" << QRect(248, 308, 100, 142) << true << false;
        QTest::newRow("TxtFieldNomC") << "TxtFieldNomC" << QRect(627, 717, 180, 22) << false << true;
        QTest::newRow("PopupJeux") << "PopupJeux" << QRect(94, 20, 290, 20) << true << false;
        QTest::newRow("SliderHc1") << "SliderHc1" << QRect(380, 277, 23, 100) << true << false;
        QTest::newRow("PushButtSauvFich") << "PushButtSauvFich" << QRect(820, 718, 100, 20) << false << true;
        QTest::newRow("TxtAreaC1") << "TxtAreaC1" << QRect(136, 202, 92, 127) << true << false;
        QTest::newRow("GroupBoxOrdo") << "GroupBoxOrdo" << QRect(487, 674, 129, 66) << false << true;
        QTest::newRow("ProgBarCalcul") << "ProgBarCalcul" << QRect(20, 690, 452, 20) << false << true;
        QTest::newRow("CanvFocus") << "CanvFocus" << QRect(910, 0, 30, 20) << true << false;
        QTest::newRow("LabScore") << "LabScore" << QRect(20, 718, 452, 20) << false << true;
        QTest::newRow("ChBoxPrLgTitr") << "ChBoxPrLgTitr" << QRect(452, 401, 176, 20) << true << false;
    }
    // The parent is checked before the rectangle because geometry() counts from the parent: the
    // same numbers under another parent would be another place on the window.
    void controls_designPlacesOfBothBuilders()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(bool, lockTop);
        QFETCH(bool, lockBottom);
        WinMain w;
        QWidget* control = w.controleNomme(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget(), w.contenu());
        QCOMPARE(control->geometry(), geometry);
        // The locks are dynamic properties read by name. One that was not set reads as an invalid
        // QVariant, which toBool() turns into false.
        QCOMPARE(control->property("LockTop").toBool(), lockTop);
        QCOMPARE(control->property("LockBottom").toBool(), lockBottom);
    }

    void controls_settingTheirValuesRanNoHandler()
    {
        WinMain w;
        // Giving a slider a new value emits valueChanged, so a handler connected before the
        // builders set the design values would have left its name here.
        QVERIFY(w.gestionnairesAppeles().isEmpty());
        QCOMPARE(w.SliderWc1()->value(), 10000);
        QCOMPARE(w.SliderHc1()->value(), 10000);
        QCOMPARE(w.SliderHc1()->maximum(), 50000);
        QCOMPARE(w.SliderWc1()->orientation(), Qt::Horizontal);
        QCOMPARE(w.SliderHc1()->orientation(), Qt::Vertical);
        // Both file-type lists must open with the same single row already selected, unlike the
        // game and card lists below, which stay empty until filled.
        for (bdxcreator::PopupMenu* list : { w.PopMenuTypFichC1(), w.PopMenuTypFichC2() }) {
            QCOMPARE(list->ListCount(), 1);
            QCOMPARE(list->List(0), QStringLiteral("Png etc."));
            QCOMPARE(list->ListIndex(), 0);
        }
        QCOMPARE(w.PopupJeux()->ListCount(), 0);
        QCOMPARE(w.PopupCartes()->ListCount(), 0);
        QCOMPARE(w.EdFieldTaillTxtC1()->text(), QStringLiteral("111"));
        QVERIFY(w.ChBoxPrLgTitr()->isChecked());
        QVERIFY(!w.ChBoxImgC1Prop()->isChecked());
        QVERIFY(w.BevButtEditTxt()->isCheckable() && !w.BevButtEditTxt()->isChecked());
        // The window is not shown, so isVisible() would be false for any child. isVisibleTo(&w)
        // tells instead whether the control would appear once the window does.
        QVERIFY(!w.TxtAreaC1()->isVisibleTo(&w));
        QVERIFY(w.TxtFieldSlidWc1()->isReadOnly());
        QCOMPARE(w.LabNbCartes()->text(), QStringLiteral("…"));
    }

    // The colour swatches lie on their buttons: a click there must reach
    // the button, not stop on the swatch.
    void colourSwatches_letClicksThroughToTheirButtons()
    {
        WinMain w;
        for (QWidget* swatch : { static_cast<QWidget*>(w.CanvSelColText()), static_cast<QWidget*>(w.CanvSelColFdImg()) }) {
            const QPoint centre = swatch->geometry().center();
            // childAt() passes over hidden widgets and those transparent to the mouse, so it finds
            // what a click at that point would reach. The centre is taken in the coordinates of
            // the swatch's parent, which are those of contenu() for a control placed directly in
            // it.
            QVERIFY(w.contenu()->childAt(centre) != swatch);
        }
    }

    // Six actions must leave six names in the order they were done, so a handler that ran twice or
    // set off another one would break the comparison.
    void bindings_reachTheHandlersAndBothTypeListsShareOne()
    {
        WinMain w;
        w.SliderWc1()->setValue(500);
        // Row 0 is already selected after construction. Selecting it again must still run the
        // handler, as popupMenu_changeOnlyFromTheUserAndFromSelectingByCode requires of the class.
        w.PopMenuTypFichC2()->setListIndex(0);
        w.ChBoxCoulText()->setChecked(true);
        w.RdButtOrdo(1)->setChecked(true);
        w.PushButtRotC()->click();
        w.TxtFieldNomC()->setText(QStringLiteral("Chat"));
        QCOMPARE(w.gestionnairesAppeles(),
                 QStringList({ "SliderWc1_ValueChanged", "PopMenuTypFichC2_Change", "ChBoxCoulText_Action",
                               "RdButtOrdo_Action", "PushButtRotC_Action", "TxtFieldNomC_TextChange" }));
    }

    // Follows one list through its life with a running count of Change: adding rows leaves it at
    // 0, two selections by code bring it to 2, the user's choice to 3, and neither removal adds to
    // it.
    void popupMenu_changeOnlyFromTheUserAndFromSelectingByCode()
    {
        WinMain w;
        bdxcreator::PopupMenu* list = w.PopupJeux();
        QSignalSpy change(list, &bdxcreator::PopupMenu::Change);
        list->AddRow(QStringLiteral("Animaux"));
        list->AddRow(QStringLiteral("Fleurs"));
        QCOMPARE(list->ListIndex(), -1); // adding selects nothing
        QCOMPARE(change.size(), 0);
        list->setListIndex(1);
        QCOMPARE(change.size(), 1);
        QCOMPARE(list->Text(), QStringLiteral("Fleurs"));
        list->setListIndex(1); // the same row again still raises it
        QCOMPARE(change.size(), 2);
        // Removing the selected row must leave no row selected instead of sliding the selection to
        // a neighbour, and must stay silent.
        list->RemoveRow(1);
        QCOMPARE(list->ListIndex(), -1);
        emit list->activated(0); // the user's choice
        QCOMPARE(change.size(), 3);
        list->DeleteAllRows();
        QCOMPARE(change.size(), 3);
    }

    // Walks the focus chain as the Tab key would and records the controls met. The first four
    // places are pinned exactly; further on, just the relative order of chosen pairs is.
    void tabOrder_followsBothBuildersFocusCanvasFirst()
    {
        WinMain w;
        QList<QWidget*> order;
        QWidget* control = w.CanvFocus();
        // The chain is a ring, so the walk ends on coming back to CanvFocus. The limit of 60 ends
        // it as well if the ring does not lead back there.
        for (int i = 0; i < 60 && control; ++i) {
            order << control;
            control = control->nextInFocusChain();
            // The ring also holds widgets that do not take the Tab key, such as labels, and these
            // are stepped over before a control is recorded.
            while (control && !(control->focusPolicy() & Qt::TabFocus))
                control = control->nextInFocusChain();
            if (control == w.CanvFocus())
                break;
        }
        // value() yields null past the end of the list, so a walk that stopped too soon fails the
        // comparison instead of hitting an assertion.
        QCOMPARE(order.value(0), w.CanvFocus());
        QCOMPARE(order.value(1), w.TxtFieldNomC());
        QCOMPARE(order.value(2), w.PopMenuTypFichC1());
        QCOMPARE(order.value(3), w.PopupJeux());
        const auto before = [&order](QWidget* a, QWidget* b) { return order.indexOf(a) < order.indexOf(b); };
        QVERIFY(before(w.PushButtSauvFich(), w.RdButtOrdo(0)));
        QVERIFY(before(w.RdButtOrdo(0), w.PopMenuTypFichC2()));
        QVERIFY(before(w.PushButtEffCarte(), w.TxtAreaC1()));
        QVERIFY(before(w.ChBoxCoulText(), w.PushButtRotD()));
        QVERIFY(before(w.PushButtRotC(), w.CanvC1()));
        QVERIFY(before(w.CanvC1(), w.ChBoxPrLgTitr()));
        // CanvC2 must be out of the Tab order altogether, while CanvC1, of the same class, is in
        // it.
        QVERIFY(!order.contains(w.CanvC2()));
        QCOMPARE(w.CanvC2()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(w.UpDownArrWc1()->focusPolicy(), Qt::NoFocus);
    }

    // Checks the state that nothing should have started yet: no radio button chosen, no timer
    // active, no thread running, progress bar and overlay hidden.
    void construction_radioButtonsUnselectedTimersOffOverlayLast()
    {
        WinMain w;
        for (int i = 0; i < 2; ++i) {
            QRadioButton* member = w.RdButtOrdo(i);
            QCOMPARE(member->parentWidget(), static_cast<QWidget*>(w.GroupBoxOrdo()));
            // Positions are inside the group box, 22 pixels apart: member 0 lies at y 19 and
            // member 1 at y 41.
            QCOMPARE(member->pos(), QPoint(14, 19 + 22 * i));
            QVERIFY(!member->isChecked());
            QCOMPARE(static_cast<bdxcreator::RdButtOrdo*>(member)->Index(), i);
        }
        for (QTimer* timer : { w.TimerVerMaJ(), w.TimerAct(), w.TimerQuit() })
            QVERIFY(!timer->isActive());
        QCOMPARE(w.TimerQuit()->interval(), w.TimerAct()->interval());
        QCOMPARE(w.TimerAct()->interval(), 10);
        QCOMPARE(w.TimerVerMaJ()->interval(), 1);
        QVERIFY(!w.ThreadPivotImg()->isRunning());
        QVERIFY(!w.ProgBarCalcul()->isVisibleTo(&w));
        QCOMPARE(w.ProgBarCalcul()->value(), 50);
        QCOMPARE(w.ProgBarCalcul()->maximum(), 100);
        QVERIFY(!w.LabBlockUI(0)->isVisibleTo(&w));
        const auto labels = w.findChildren<QWidget*>();
        // Child widgets are kept in stacking order, bottom to top. The overlay must come last so
        // that it covers the other controls when it is shown.
        QCOMPARE(labels.last(), static_cast<QWidget*>(w.LabBlockUI(0)));
        QCOMPARE(w.PushButtRotD()->text(), QStringLiteral("\u293C"));
        QVERIFY(w.LabCarte1()->text().contains(QLatin1Char('\n')));
    }

    // The rotation buttons show a symbol as their text. A font without that symbol would draw a
    // placeholder box, which comparing the text alone cannot reveal.
    void rotationArrows_haveAGlyphInTheirFont()
    {
        WinMain w;
        for (QPushButton* button : { w.PushButtRotD(), w.PushButtRotG(), w.PushButtRotC() }) {
            const QFontMetrics metrics(button->font());
            // The text is turned into UCS-4 first, so that a symbol outside the 16-bit range would
            // be asked for as one code point and not as half of a surrogate pair.
            QVERIFY2(metrics.inFontUcs4(button->text().toUcs4().value(0)), qPrintable(button->objectName()));
        }
    }

    // With two windows alive, the first one built must stay the registered one: the second
    // constructor may not take over winMainIfExists() or the host held by App.
    void accessor_makesOneWindowOnly()
    {
        WinMain w;
        WinMain other;
        QCOMPARE(bdxcreator::winMainIfExists(), &w);
        QCOMPARE(bdxcreator::app()->windowHost()->hostWidget(), static_cast<QWidget*>(&w));
    }
};

// Written out instead of using QTEST_MAIN, which would create a plain QApplication where these
// tests need App. App is declared first, so it is also destroyed last, after the test object.
int main(int argc, char** argv)
{
    bdxcreator::App app(argc, argv);
    TestEditorWinMain test;
    // QTEST_MAIN would do this too; it records the source path that Qt Test uses to find test
    // data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_winmain.moc"
