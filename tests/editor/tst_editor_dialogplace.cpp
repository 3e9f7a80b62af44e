// The places of the naming dialog and of the preferences dialog over the
// main window, under a window manager: this test's windows have frames
// (offscreen-frames.json), so a window's own area and its frame differ.

#include "EditorWindowFixture.h"

#include "PlatformDoubles.h"
#include "ui/ModalWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QtTest>

using bdxcreator::WinMain;
using testsupport::EditorWindowFixture;

namespace {

// While it lives, every dialog that comes up as the active modal window is
// noted with its own area, then cancelled.
struct CancelledDialogs
{
    QStringList names;
    QList<QRect> areas;
    QTimer watcher;

    CancelledDialogs()
    {
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<common::ModalWindow*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !dialog->DrapMovableModal || !dialog->cancelButton())
                return;
            names << QString::fromLatin1(dialog->metaObject()->className());
            areas << dialog->geometry();
            dialog->cancelButton()->click();
        });
        watcher.start();
    }
};

} // namespace

class TestEditorDialogPlace : public QObject
{
    Q_OBJECT

private slots:
    // Both dialogs: their own area's top 30 pixels below the main window's,
    // centred on it within the screen's width, whatever the frames.
    void dialogs_openThirtyPixelsBelowTheMainWindowsTop_data()
    {
        QTest::addColumn<QPoint>("mainAt"); // the place that move() takes
        QTest::addColumn<QPoint>("naming");
        QTest::addColumn<QPoint>("prefs");
        // Frames of 2 pixels: the main window's own area at 22, 62.
        QTest::newRow("20,60") << QPoint(20, 60) << QPoint(22 + 280, 92) << QPoint(22 + 270, 92);
        QTest::newRow("past the right edge") << QPoint(1500, 100) << QPoint(1920 - 380, 132) << QPoint(1920 - 400, 132);
    }
    void dialogs_openThirtyPixelsBelowTheMainWindowsTop()
    {
        QFETCH(QPoint, mainAt);
        QFETCH(QPoint, naming);
        QFETCH(QPoint, prefs);
        testsupport::FakeScreen screen;
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        EditorWindowFixture f;
        WinMain w;
        f.attach(w);
        w.Event_Open();
        w.move(mainAt);
        QTRY_COMPARE(w.geometry().topLeft(), mainAt + QPoint(2, 2));

        CancelledDialogs opened;
        bdxcreator::App* a = bdxcreator::app();
        QVERIFY(a->_FichierNouvJeuC_Action());
        QVERIFY(a->_ApplePrefs_Action());
        QCOMPARE(opened.names, QStringList({ "bdxcreator::WinNomDossJeu", "bdxcreator::WinPrefs" }));
        QCOMPARE(opened.areas[0].topLeft(), naming);
        QCOMPARE(opened.areas[1].topLeft(), prefs);
        QCOMPARE(beeper.count.load(), 0);
    }
};

int main(int argc, char** argv)
{
    bdxcreator::App app(argc, argv);
    TestEditorDialogPlace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_dialogplace.moc"
