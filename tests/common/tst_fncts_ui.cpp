/*
 * Drives the Fncts dialog, sound, timing and widget helpers, mostly with doubles in place of the
 * sound, dialog, beeper and keyboard services. A test sets up a double as a local, calls the
 * helper, then reads what the double recorded. Time is counted in ticks that a test can advance
 * itself. The clock, the time of the last sound played and the flags DrapMenu and DrapDiagBox
 * carry over from test to test, so tests set or clear what they depend on. The first sound test is
 * the exception: it needs a process in which nothing has played.
 */
#include "Fncts/DialogBox.h"
#include "Fncts/Dialogs.h"
#include "Fncts/Flags.h"
#include "Fncts/Placement.h"
#include "Fncts/Small.h"
#include "Fncts/Sound.h"
#include "PlatformDoubles.h"
#include "platform/Ticks.h"
#include "platform/WorkerThread.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// QtTest runs the private slots in the order they are declared here, so moving
// playT_firstRequestAfterStartPlays down would spoil what it checks.
class TestFnctsUi : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: nothing has been played yet in this process.
    void playT_firstRequestAfterStartPlays();
    void playT_guardDropsRequestsWithinFiveTicks_data();
    void playT_guardDropsRequestsWithinFiveTicks();
    void playT_soundStillPlayingPlaysAgainOverItself();
    void playT_fromWorkerPlaysAndCopiesOnMainThread();
    void playT_nullSoundDoesNothingAndKeepsTheGuard();
    void playT_waitEndsWithTheClip();

    void dialogs_restoreDrapMenuAsItWas_data();
    void dialogs_restoreDrapMenuAsItWas();
    void myDialogBox_passesCaptionsAndMendsEmptyTexts_data();
    void myDialogBox_passesCaptionsAndMendsEmptyTexts();
    void myDialogBox_escapeOnTheRealBoxGivesZero();
    void beepNbT_beepsTenTicksApart_data();
    void beepNbT_beepsTenTicksApart();
    void pause_withEventsIsReportedAndStillWaits();

    void fileDialogs_startFolderRule_data();
    void fileDialogs_startFolderRule();
    void fileDialogs_passTitleFilterAndReturnTheChosenLink();
    void dossPasPack_onlyRealFolders();

    void decPosCtrl_movesSlidersAndProgressBarsOnly();
    void pressPapTxt_emptyTextClearsTheClipboard();
    void typeCompil_describesThisPlatform();
    void menuLabEt_bothWays_data();
    void menuLabEt_bothWays();
    void kbAsyncShCutKey_followsControl();
    void wAcrashWinClose_emptiesPopupMenusOnly();
    void memeDate_dropsFractionsAndKeepsNone();

private:
    QTemporaryDir m_dir;
    // Held as a member and not as a local, so one speed setting covers all the tests.
    std::unique_ptr<platform::ScopedSpeed> m_speed = std::make_unique<platform::ScopedSpeed>(0.0);
};

namespace {

// Gives the path of a sound file in dir, creating it on first use. Later calls with the same name
// leave the file as it is. Four bytes are enough, since the fake sounds do not need audio that can
// be played.
QString soundFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write("RIFF");
    return path;
}

// Moves the clock past any earlier play.
void clearGuard()
{
    // The guard is kept inside Fncts and outlives the fake sounds of a test. A thousand ticks is
    // far beyond its five, so the next request is sure to pass it.
    platform::advanceTicks(1000);
}

} // namespace

void TestFnctsUi::playT_firstRequestAfterStartPlays()
{
    testsupport::FakeSounds sounds;
    platform::SoundRef clip = sounds.open(soundFile(m_dir, "Bravo.wav"));
    QVERIFY(clip);
    // clearGuard is not called before this: the guard's starting value must itself let a request
    // through.
    Fncts::PlayT(clip, false);
    QCOMPARE(sounds.log(), QStringList{"play " + clip->filePath()});
}

void TestFnctsUi::playT_guardDropsRequestsWithinFiveTicks_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("sameSound");
    QTest::addColumn<bool>("secondPlays");
    // The guard covers a gap of up to and including 5 ticks, so 5 and 6 are the two sides of its
    // edge. The rows with the same sound show that it works by time and not by clip.
    QTest::newRow("3 ticks, other sound") << 3 << false << false;
    QTest::newRow("5 ticks, other sound") << 5 << false << false;
    QTest::newRow("6 ticks, other sound") << 6 << false << true;
    QTest::newRow("3 ticks, same sound") << 3 << true << false;
    QTest::newRow("6 ticks, same sound") << 6 << true << true;
}

void TestFnctsUi::playT_guardDropsRequestsWithinFiveTicks()
{
    QFETCH(int, gap);
    QFETCH(bool, sameSound);
    QFETCH(bool, secondPlays);
    testsupport::FakeSounds sounds;
    sounds.clipDurationMs = 50; // ended before the second request
    platform::SoundRef first = sounds.open(soundFile(m_dir, "SonCarte1.wav"));
    // For the same sound both names refer to one clip, so the file is opened once.
    platform::SoundRef second = sameSound ? first : sounds.open(soundFile(m_dir, "SonCarte2.wav"));
    clearGuard();
    Fncts::PlayT(first, false);
    platform::advanceTicks(gap);
    Fncts::PlayT(second, false);
    QCOMPARE(sounds.log().size(), secondPlays ? 2 : 1);
    // A dropped request does not move the guard: 6 ticks after the first one
    // plays again.
    if (!secondPlays) {
        // Brings the total to exactly 6 ticks, for instance 3 + 3 or 5 + 1. Had the dropped
        // request moved the guard, only 3 or 1 ticks would have passed since then and this one
        // would be dropped too.
        platform::advanceTicks(6 - gap);
        Fncts::PlayT(second, false);
        QCOMPARE(sounds.log().size(), 2);
    }
}

void TestFnctsUi::playT_soundStillPlayingPlaysAgainOverItself()
{
    testsupport::FakeSounds sounds;
    sounds.clipDurationMs = 2000;
    platform::SoundRef clip = sounds.open(soundFile(m_dir, "Applause.wav"));
    clip->setVolume(35);
    clearGuard();
    Fncts::PlayT(clip, false);
    // Past the guard's 5 ticks, but well before the 2000 ms clip ends, so the second request meets
    // a clip that is still playing.
    platform::advanceTicks(10);
    QVERIFY(clip->isPlaying());
    Fncts::PlayT(clip, false);
    const QString line = "play " + clip->filePath();
    QCOMPARE(sounds.log(), (QStringList{line, line}));
    // The log shows two plays under one path while the original clip counts one, so the second
    // play came from another object.
    QCOMPARE(static_cast<testsupport::FakeClip&>(*clip).plays.load(), 1); // the copy played
    // The copy is made from the clip, its file not opened again.
    QCOMPARE(sounds.opened().size(), 1);
    QCOMPARE(sounds.copies(), QStringList{clip->filePath()});
}

void TestFnctsUi::playT_fromWorkerPlaysAndCopiesOnMainThread()
{
    testsupport::FakeSounds sounds;
    sounds.clipDurationMs = 2000;
    platform::SoundRef clip = sounds.open(soundFile(m_dir, "SonCarte3.wav"));
    clearGuard();
    platform::WorkerThread worker;
    // The lambda takes its own copy of the SoundRef, so it does not depend on the local variable
    // of this function.
    worker.setRun([clip](platform::WorkerThread&) {
        Fncts::PlayT(clip, false);
        platform::advanceTicks(10);
        Fncts::PlayT(clip, false); // still playing: a copy, made on the main thread
    });
    worker.Start();
    QVERIFY(worker.wait(5000));
    // QTRY_COMPARE keeps handling events until the count is reached. A plain compare could run
    // before the main thread had dealt with work handed over by the worker.
    QTRY_COMPARE(sounds.log().size(), 2);
    QCOMPARE(sounds.opened().size(), 1);
    QCOMPARE(sounds.copies().size(), 1);
}

void TestFnctsUi::playT_nullSoundDoesNothingAndKeepsTheGuard()
{
    testsupport::FakeSounds sounds;
    platform::SoundRef clip = sounds.open(soundFile(m_dir, "Hourra.wav"));
    clearGuard();
    // A null sound must not start the guard. No tick passes before the next request, so it would
    // be dropped if this call counted as a play.
    Fncts::PlayT(nullptr, false);
    Fncts::PlayT(clip, false);
    QCOMPARE(sounds.log().size(), 1);
}

void TestFnctsUi::playT_waitEndsWithTheClip()
{
    testsupport::FakeSounds sounds;
    sounds.clipDurationMs = 1000;
    platform::SoundRef clip = sounds.open(soundFile(m_dir, "Buzzer.wav"));
    clearGuard();
    const qint64 before = platform::msNow();
    Fncts::PlayT(clip, true);
    // With true, PlayT returns only once the clip has ended.
    QVERIFY(!clip->isPlaying());
    const qint64 waited = platform::msNow() - before;
    // The clip lasts 1000 ms, so a shorter wait would cut it off. The upper limit allows less than
    // 100 ms of delay after its end.
    QVERIFY2(waited >= 1000 && waited < 1100, qPrintable(QString::number(waited)));
}

void TestFnctsUi::dialogs_restoreDrapMenuAsItWas_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("before");
    // Each kind runs with DrapMenu true and false before the call, because a dialog that just set
    // it to true at the end would pass only half the rows.
    for (const char* kind : {"box", "nested box", "file dialog", "folder dialog"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, True before").arg(kind))) << QString(kind) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, False before").arg(kind))) << QString(kind) << false;
    }
}

void TestFnctsUi::dialogs_restoreDrapMenuAsItWas()
{
    QFETCH(QString, kind);
    QFETCH(bool, before);
    testsupport::ScriptedDialogs dialogs;
    // One answer for each box: the nested case uses both, a single box only the first. No file is
    // scripted, so the file and folder dialogs act as cancelled.
    dialogs.answers = {1, 1};
    Fncts::DrapMenu = before;
    Fncts::DrapDiagBox = false;
    bool diagBoxAfterInner = false;

    if (kind == "box" || kind == "nested box") {
        if (kind == "nested box") {
            // Called while the outer box is showing, so the second MyDialogBox starts inside the
            // first.
            dialogs.duringNextBox = [&] {
                Fncts::MyDialogBox("Dedans", QString(), "OK", QString(), QString(), 0, nullptr);
                // Read between the end of the inner box and the end of the outer one. The inner
                // box must put back the true it found and not simply clear the flag.
                diagBoxAfterInner = Fncts::DrapDiagBox;
            };
        }
        QCOMPARE(Fncts::MyDialogBox("Dehors", QString(), "OK", QString(), QString(), 0, nullptr), qint16(1));
        QCOMPARE(int(dialogs.boxes.size()), kind == "box" ? 1 : 2);
        for (const auto& box : dialogs.boxes) {
            // The state the double noted while each box was up: menus off and the dialog flag on,
            // for the inner box as well as the outer.
            QCOMPARE(box.drapMenu, false);
            QCOMPARE(box.drapDiagBox, true);
        }
        if (kind == "nested box")
            QVERIFY(diagBoxAfterInner); // the outer box still shows
    } else {
        const QFileInfo chosen = kind == "file dialog"
            ? Fncts::MyDialogLoad(QFileInfo(), "Choisir", "Tous (*)", nullptr)
            : Fncts::MyDialogFolder(QFileInfo(), "Choisir", nullptr);
        QVERIFY(chosen.filePath().isEmpty()); // cancelled: none
        QCOMPARE(int(dialogs.fileDialogs.size()), 1);
        QCOMPARE(dialogs.fileDialogs[0].drapMenu, false);
        QCOMPARE(dialogs.fileDialogs[0].drapDiagBox, true);
    }
    QCOMPARE(bool(Fncts::DrapMenu), before);
    QCOMPARE(bool(Fncts::DrapDiagBox), false);
    // An override cursor set for the dialog must be taken off again, or it would stay over the
    // whole application.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TestFnctsUi::myDialogBox_passesCaptionsAndMendsEmptyTexts_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("alternate");
    QTest::addColumn<QString>("shownMessage");
    QTest::addColumn<bool>("errorFirst");
    // The blank replaces only the message; the explanation is just as empty and is passed on
    // unchanged.
    QTest::newRow("empty message shows a blank") << "" << "OK" << "" << "" << " " << false;
    QTest::newRow("three buttons") << "Quitter ?" << "Quitter" << "Annuler" << "Autre" << "Quitter ?" << false;
    // The empty caption does not stop the box. A plain error message reports it, and the box is
    // still shown.
    QTest::newRow("empty action caption: error box first") << "Jeu" << "" << "" << "" << "Jeu" << true;
}

void TestFnctsUi::myDialogBox_passesCaptionsAndMendsEmptyTexts()
{
    QFETCH(QString, message);
    QFETCH(QString, action);
    QFETCH(QString, cancel);
    QFETCH(QString, alternate);
    QFETCH(QString, shownMessage);
    QFETCH(bool, errorFirst);
    testsupport::ScriptedDialogs dialogs;
    dialogs.answers = {1};
    QCOMPARE(Fncts::MyDialogBox(message, QString(), action, cancel, alternate, 0, nullptr), qint16(1));
    QCOMPARE(int(dialogs.boxes.size()), 1);
    const auto& shown = dialogs.boxes[0].request;
    QCOMPARE(shown.message, shownMessage);
    QCOMPARE(shown.explanation, QString());
    // Compared with what was passed in, so an empty caption also reaches the dialog service empty.
    QCOMPARE(shown.actionCaption, action);
    QCOMPARE(shown.cancelCaption, cancel);
    QCOMPARE(shown.alternateCaption, alternate);
    if (errorFirst)
        QCOMPARE(dialogs.plainMessages, QStringList{"Error !\nPlease contact the authors.\nMy DialogBox, BtnAct = ''"});
    else
        QVERIFY(dialogs.plainMessages.isEmpty());
}

// Through the Qt service: Escape on the box gives no button, even with a
// cancel button beside a destructive one.
void TestFnctsUi::myDialogBox_escapeOnTheRealBoxGivesZero()
{
    // MyDialogBox does not return until the box is closed, so the key press has to come from a
    // timer that fires while the box is waiting.
    QTimer presser;
    connect(&presser, &QTimer::timeout, this, [] {
        // Until the box is up there is no active modal widget, the cast gives null and nothing is
        // pressed. The timer repeats every 20 ms, so a later round finds the box.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            QTest::keyClick(box, Qt::Key_Escape);
    });
    presser.start(20);
    Fncts::DrapMenu = true;
    // No ScriptedDialogs exists in this test, so the call shows a real message box.
    const qint16 answer = Fncts::MyDialogBox("Supprimer le jeu ?", QString(), "Garder", "Annuler", "Supprimer", 1,
                                             nullptr);
    presser.stop();
    // Zero is the answer for no button. It must not be confused with the cancel button, though
    // that is there too.
    QCOMPARE(answer, qint16(0));
    QCOMPARE(bool(Fncts::DrapMenu), true);
}

void TestFnctsUi::beepNbT_beepsTenTicksApart_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<qint64>>("offsets");
    QTest::newRow("0") << 0 << QList<qint64>{};
    // A negative count behaves like zero: no beep and no wait.
    QTest::newRow("-1") << -1 << QList<qint64>{};
    QTest::newRow("1") << 1 << QList<qint64>{0};
    QTest::newRow("3") << 3 << QList<qint64>{0, 10, 20};
}

void TestFnctsUi::beepNbT_beepsTenTicksApart()
{
    QFETCH(int, count);
    QFETCH(QList<qint64>, offsets);
    testsupport::CountingBeeper beeper;
    const qint64 start = platform::ticksNow();
    Fncts::BeepNbT(qint16(count));
    QList<qint64> got;
    // The beeper notes absolute tick times; taking off the start makes them comparable with the
    // offsets in the table.
    for (qint64 t : beeper.at)
        got.append(t - start);
    QCOMPARE(got, offsets);
    // The wait lies between beeps and not after the last one: three beeps end at tick 20, not 30.
    QCOMPARE(platform::ticksNow() - start, offsets.isEmpty() ? 0 : offsets.last());
}

void TestFnctsUi::pause_withEventsIsReportedAndStillWaits()
{
    testsupport::ScriptedDialogs dialogs;
    const qint64 start = platform::ticksNow();
    Fncts::Pause(30, true);
    // The message must not replace the pause: the full 30 ticks still pass.
    QVERIFY(platform::ticksNow() - start >= 30);
    QCOMPARE(dialogs.plainMessages,
             QStringList{"Error ! Please contact the authors, Fncts - Pause should no longer use App.DoEvents !"});
}

void TestFnctsUi::fileDialogs_startFolderRule_data()
{
    QTest::addColumn<QString>("start");    // relative to the fixture folder; "-" for none
    QTest::addColumn<QString>("expected"); // relative to the fixture folder; "docs" for the fallback
    QTest::newRow("none: documents or program folder") << "-" << "docs";
    QTest::newRow("a folder: itself") << "Jeux" << "Jeux";
    QTest::newRow("a file: its folder") << "Jeux/carte.png" << "Jeux";
    QTest::newRow("a missing item: its folder") << "Jeux/absent.png" << "Jeux";
    // The link leads to Jeux/Classic, but the dialog opens in Jeux, where the link itself lies. A
    // link is treated like a file here.
    QTest::newRow("a link to a folder: its folder") << "Jeux/lien" << "Jeux";
}

void TestFnctsUi::fileDialogs_startFolderRule()
{
    QFETCH(QString, start);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("Jeux/Classic"));
    QFile card(dir.filePath("Jeux/carte.png"));
    QVERIFY(card.open(QIODevice::WriteOnly));
    card.close();
    QVERIFY(QFile::link(dir.filePath("Jeux/Classic"), dir.filePath("Jeux/lien")));

    QString expectedPath;
    if (expected == "docs") {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Not every machine has a documents folder, so the expected path follows the same fallback
        // to the program's own folder.
        expectedPath = QFileInfo(docs).isDir() ? docs : QCoreApplication::applicationDirPath();
    } else {
        expectedPath = dir.filePath(expected);
    }
    // A default QFileInfo has an empty path and serves as the none item.
    const QFileInfo startItem = start == "-" ? QFileInfo() : QFileInfo(dir.filePath(start));

    testsupport::ScriptedDialogs dialogs;
    // The dialogs are cancelled for want of a scripted file, but their requests are recorded, and
    // the start folder is all this test reads.
    Fncts::MyDialogLoad(startItem, "Titre", QString(), nullptr);
    Fncts::MyDialogFolder(startItem, "Titre", nullptr);
    QCOMPARE(int(dialogs.fileDialogs.size()), 2);
    QCOMPARE(dialogs.fileDialogs[0].request.startFolder, expectedPath);
    QCOMPARE(dialogs.fileDialogs[1].request.startFolder, expectedPath);
}

void TestFnctsUi::fileDialogs_passTitleFilterAndReturnTheChosenLink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("Vrai"));
    const QString link = dir.filePath("Raccourci");
    QVERIFY(QFile::link(dir.filePath("Vrai"), link));

    testsupport::ScriptedDialogs dialogs;
    // One entry for each of the two dialogs below, both the same link.
    dialogs.files = {link, link};
    const QFileInfo file = Fncts::MyDialogLoad(QFileInfo(), "Localiser BdxCreator", "Programmes (*)", nullptr);
    const QFileInfo folder = Fncts::MyDialogFolder(QFileInfo(), "Dossier des jeux", nullptr);
    QCOMPARE(file.filePath(), link);
    // The dialog must hand back the link as chosen, not the folder it leads to.
    QVERIFY(file.isSymLink());
    QCOMPARE(folder.filePath(), link);

    QCOMPARE(int(dialogs.fileDialogs.size()), 2);
    QCOMPARE(dialogs.fileDialogs[0].request.kind, platform::FileDialogKind::OpenFile);
    QCOMPARE(dialogs.fileDialogs[0].request.title, QString("Localiser BdxCreator"));
    QCOMPARE(dialogs.fileDialogs[0].request.filter, QString("Programmes (*)"));
    QCOMPARE(dialogs.fileDialogs[1].request.kind, platform::FileDialogKind::SelectFolder);
    QCOMPARE(dialogs.fileDialogs[1].request.title, QString("Dossier des jeux"));
}

void TestFnctsUi::dossPasPack_onlyRealFolders()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("Jeu"));
    QVERIFY(QFile::link(dir.filePath("Jeu"), dir.filePath("Alias")));
    QFile file(dir.filePath("carte.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(Fncts::DossPasPack_f(QFileInfo(dir.filePath("Jeu"))));
    // QFileInfo::isDir follows links and would say yes here, so the function has to look at the
    // link itself.
    QVERIFY(!Fncts::DossPasPack_f(QFileInfo(dir.filePath("Alias"))));
    QVERIFY(!Fncts::DossPasPack_f(QFileInfo(dir.filePath("carte.txt"))));
    QVERIFY(!Fncts::DossPasPack_f(QFileInfo(dir.filePath("absent"))));
    // An ordinary folder is not a package, so the two functions disagree on it as they should.
    QVERIFY(!Fncts::IsPackage_f(QFileInfo(dir.filePath("Jeu"))));
}

void TestFnctsUi::decPosCtrl_movesSlidersAndProgressBarsOnly()
{
    QWidget window;
    auto* slider = new QSlider(Qt::Horizontal, &window);
    auto* progress = new QProgressBar(&window);
    auto* label = new QLabel("Volume", &window);
    auto* field = new QLineEdit(&window);
    auto* button = new QPushButton("OK", &window);
    // All five start from the same rectangle, so a difference below can only come from the shift
    // for that kind of widget.
    for (QWidget* w : std::initializer_list<QWidget*>{slider, progress, label, field, button})
        w->setGeometry(10, 100, 80, 20);
    Fncts::DecPosCtrl(&window);
    // Sliders move down by 2 and progress bars by 3, from 100 to 102 and 103. The left edge and
    // the size stay the same.
    QCOMPARE(slider->geometry(), QRect(10, 102, 80, 20));
    QCOMPARE(progress->geometry(), QRect(10, 103, 80, 20));
    QCOMPARE(label->geometry(), QRect(10, 100, 80, 20));
    QCOMPARE(field->geometry(), QRect(10, 100, 80, 20));
    QCOMPARE(button->geometry(), QRect(10, 100, 80, 20));

    QWidget plain;
    auto* only = new QLabel("Rien", &plain);
    only->setGeometry(5, 6, 7, 8);
    // A window with neither kind of control must pass through unchanged.
    Fncts::DecPosCtrl(&plain);
    QCOMPARE(only->geometry(), QRect(5, 6, 7, 8));
}

void TestFnctsUi::pressPapTxt_emptyTextClearsTheClipboard()
{
    // The text holds a real tab and a single backslash, and both must reach the clipboard as they
    // are.
    Fncts::PressPapTxt("Game:BdxCreator->Brindlex\tJeux\\Classic");
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("Game:BdxCreator->Brindlex\tJeux\\Classic"));
    Fncts::PressPapTxt(QString());
    // The earlier text must be gone: an empty request clears the clipboard and is not ignored.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
}

void TestFnctsUi::typeCompil_describesThisPlatform()
{
    // WordSize is the pointer width of the build, so a 64-bit build gives a text beginning "Linux
    // 64-bit".
    QCOMPARE(Fncts::TypeCompil(), QStringLiteral("Linux %1-bit (%2)").arg(QSysInfo::WordSize).arg(BDX_VERSION));
}

void TestFnctsUi::menuLabEt_bothWays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("toCaption");
    QTest::addColumn<QString>("expected");
    // In a Qt caption a single & marks the shortcut letter and is not shown, so a real one must be
    // doubled.
    QTest::newRow("to caption") << "Tom & Jerry" << true << "Tom && Jerry";
    QTest::newRow("to caption, two") << "A&B&C" << true << "A&&B&&C";
    QTest::newRow("back") << "Tom && Jerry" << false << "Tom & Jerry";
    // Pairs are taken from the left: the first two become one &, and the third has no partner and
    // stays, which leaves two.
    QTest::newRow("back, three in a row") << "&&&" << false << "&&";
    QTest::newRow("no ampersand") << "Classic" << true << "Classic";
}

void TestFnctsUi::menuLabEt_bothWays()
{
    QFETCH(QString, text);
    QFETCH(bool, toCaption);
    QFETCH(QString, expected);
    QCOMPARE(Fncts::MenuLabEt(text, toCaption), expected);
    // The way there and back is checked only from plain text. The other way need not return the
    // same caption: "&&&" becomes "&&", and doubling that gives four.
    if (toCaption)
        QCOMPARE(Fncts::MenuLabEt(expected, false), text);
}

void TestFnctsUi::kbAsyncShCutKey_followsControl()
{
    testsupport::FakeKeys keys;
    QVERIFY(!Fncts::KbAsyncShCutKey());
    // Shift and Alt together must not count; only Control makes the answer true.
    keys.setModifiers(Qt::ShiftModifier | Qt::AltModifier);
    QVERIFY(!Fncts::KbAsyncShCutKey());
    keys.setModifiers(Qt::ControlModifier);
    QVERIFY(Fncts::KbAsyncShCutKey());
}

void TestFnctsUi::wAcrashWinClose_emptiesPopupMenusOnly()
{
    QWidget window;
    auto* popup = new QComboBox(&window);
    popup->addItems({"Impatient", "ChuToyDG"});
    auto* label = new QLabel("Son", &window);
    Fncts::WAcrashWinClose(&window);
    // The list is emptied but the combo box itself remains in the window.
    QCOMPARE(popup->count(), 0);
    QCOMPARE(label->text(), QString("Son"));
    QWidget empty;
    // A window without children must be accepted too.
    Fncts::WAcrashWinClose(&empty);
}

void TestFnctsUi::memeDate_dropsFractionsAndKeepsNone()
{
    QVERIFY(!Fncts::MemeDate(QDateTime()).isValid());
    // The 650 milliseconds are the part that must disappear. They are cut and not rounded, so
    // 18:04:07.650 becomes 18:04:07 and not 18:04:08.
    const QDateTime date(QDate(2026, 12, 12), QTime(18, 4, 7, 650));
    const QDateTime copy = Fncts::MemeDate(date);
    QCOMPARE(copy, QDateTime(QDate(2026, 12, 12), QTime(18, 4, 7)));
    QCOMPARE(copy.timeSpec(), Qt::LocalTime);
}

// Widgets and the clipboard need a full application object, which QTEST_MAIN provides and the
// guiless variant does not.
QTEST_MAIN(TestFnctsUi)
#include "tst_fncts_ui.moc"
