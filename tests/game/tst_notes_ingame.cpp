// Pair notes in the game itself: the game runs as its own process (the
// program's start, App::run, in this test program started again), on its
// own window and screen, with a copy of "Classic" whose every pair has an
// HTML note. That process deals the card game, turns the two cards of a
// pair as a user does, and once the pair's note shows either watches the
// note window's own pixels until its picture is seen, then closes the note
// and the game, or ends the program half a second after the note showed, or
// tells what the note cost its main thread, opened and made narrower, and
// how it shows. It ends with the test.

#include "app/App.h"
#include "board/BoardGeometry.h"
#include "board/WinMain.h"
#include "windows/NoteLayout.h"
#include "windows/WinCopyRgPaire.h"

#include "BigPictures.h"
#include "NoteShapes.h"
#include "OwnWindowApp.h"
#include "PeakMemory.h"
#include "ProgramProcess.h"
#include "TestParts.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The game's own process: the card game to deal, and what it does once the
// pair's note shows: "look", "quit" or "cost".
const char kChildArgument[] = "--find-a-pair";
// Style sheets by name.
using StyleSheets = QMap<QString, QByteArray>;
// A row's note and the names a process asks for, made as the row runs: the
// rows' listing, which each part of the program runs, makes none of their
// megabytes.
using NoteMaker = std::function<testsupport::NoteShape()>;
using NamesMaker = std::function<QStringList()>;
QString g_cardGame;
QString g_then;

// How long the game watches its note for the picture: ten times what a
// quiet machine needs (the sanitizers' build decodes a 3000x2000 PNG and
// shows it within 2 s).
constexpr int kSeenBoundMs = 20000;
// A start, a deal and two turns take a few seconds on a quiet machine.
constexpr int kTurnedBoundMs = 6 * testsupport::kWaitBoundMs;
// How long a note may take to show, as HTML or as text, its window made
// narrower included: a quiet machine takes 2 to 3 s for a note past its
// budget (its reading and layout are stopped after 2 s of work), seconds
// for the ordinary note of 2000 paragraphs (read on the game's worker after
// its process, slowed by the sanitizers); beside other tests at load 50,
// that note took 111 s.
constexpr int kSettledBoundMs = 150000;
// The most work the game's main thread may do at a stretch, between two of
// its events, for a note without pictures: ten times what a quiet machine
// needs (15 to 72 ms; Qt lays a long text out in steps between events, a
// table whole), where the view's setting of a table of 5000 rows, which its
// process had not measured, held it 3.3 s.
constexpr int kStretchBoundMs = 1000;
// The most work the game's main thread may do for a note from its showing
// until its last picture is in place: over ten times what a quiet machine
// needs (0.10 to 0.13 s; 0.13 to 0.27 s beside a busy loop per core and the
// suite, at load 15 to 51), where laying the note out again for each
// picture that arrived at another size took 2.7 to 4.4 s.
constexpr int kArrivalsBoundMs = 2000;
// The most work the game's main thread may do for a note whose process asks
// past the answers' budget: that budget, then what showing the note as text
// costs it. A note of 150,000 names of missing sheets, each answered, held
// it 10.8 s; a program that asked 300,000 such names at once, 19 to 26 s.
constexpr qint64 kPastBudgetWorkBoundMs = brindlex::notices::kNoteAnswersBudgetMs + testsupport::kNoteMainWorkBoundMs;
// The most the game may grow by for such a note, in MB: 74 to 150 MB (the
// sanitizers' allocator keeps what is freed a while), where it grew by 369
// to 415 MB as it answered every name.
constexpr qint64 kPastBudgetGrowthMb = 250;
// The most the game may grow by, in MB, for a note whose process asks
// 300,000 names at once: reading and parsing that many questions fills the
// sanitizers' allocator's keep of freed blocks (256 MB), so that the game
// grew by 118 to 340 MB as it answered within the budget (quiet and at load
// 19); for any other note of those rows, by a few tens of MB, where one
// given a sheet of 4 MB at each asking grew by 1.6 GB.
constexpr qint64 kAskedAtOnceGrowthMb = 600;
constexpr qint64 kAskedGrowthMb = 300;
// When the game ends its program after the note shows.
constexpr int kQuitAfterMs = 500;
// The longest the program's end may wait before it lets its windows go: it
// waits a quarter of a second at most for a decode, whatever the load.
constexpr int kQuitWaitBoundMs = 2000;
// The longest the process may take to end after that: the sanitizers'
// check at the exit included, a busy machine took up to 6.7 s, a quiet one
// under 2 s.
constexpr int kEndBoundMs = 30000;

double monotonicMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}



using testsupport::tell;


// What the note window shows, as its screen holds its pixels: the share of
// them that are the notes' red, and how many dark pixels (its text) lie in
// its view above the first red line.
struct Seen
{
    double red = 0;
    int textAbove = 0;
};

// The share of the note window's pixels near colour, in percent.
double sharePercent(const QImage& seen, const QColor& colour)
{
    qint64 near = 0;
    for (int y = 0; y < seen.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
        near += std::count_if(line, line + seen.width(),
                              [&colour](QRgb pixel) { return testsupport::nearColour(QColor(pixel), colour, 40); });
    }
    return 100.0 * double(near) / (double(seen.width()) * seen.height());
}

QImage windowPixels(brindlex::WinCopyRgPaire& note)
{
    QWindow& window = *note.windowHandle();
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

Seen look(brindlex::WinCopyRgPaire& note)
{
    QWindow& window = *note.windowHandle();
    const QImage seen = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    if (seen.isNull())
        return {};
    QWidget* viewport = note.CopyRgPaireHTMLView()->viewport();
    const QRect view = QRect(viewport->mapTo(&note, QPoint(0, 0)), viewport->size()).intersected(seen.rect());
    Seen what;
    qint64 red = 0;
    int firstRed = -1;
    for (int y = 0; y < seen.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
        const qint64 here = std::count(line, line + seen.width(), qRgb(255, 0, 0));
        red += here;
        if (here > 0 && firstRed < 0 && y >= view.top())
            firstRed = y;
    }
    what.red = double(red) / (double(seen.width()) * seen.height());
    for (int y = view.top(); y < firstRed; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
        what.textAbove += int(std::count_if(line + view.left(), line + view.right() + 1,
                                            [](QRgb p) { return qGray(p) < 100; }));
    }
    return what;
}

// The child's steps, each once the window is at rest after the one before:
// deal the card game, turn the first card of a pair, then the second; once
// the note shows, look or quit; once the note has closed, close the main
// window. The about window of a first start is closed first. Its steps are
// looked for every 20 ms, but for the note's cost while its pictures are
// decoded: each of their arrivals is a step then.
void childSteps()
{
    if (g_cardGame.isEmpty())
        return;
    struct Steps
    {
        int step = 0;
        QList<QPoint> pair;
        QElapsedTimer noteShown;
        // From the pair's second card: the clock and the main thread's work.
        QElapsedTimer sincePair;
        qint64 workAtPair = 0;
        // The main thread's work at the last step, and its most between two
        // steps since the pair: its longest stretch away from its events.
        qint64 workAtStep = -1;
        qint64 longestStretch = 0;
        // The same, once the note first showed, laid out.
        qint64 longestStretchShown = 0;
        // The game's peak memory then, in KB.
        long peakAtPair = 0;
        // The processor time of its ended children then: the media library's
        // scan of its plugins at the game's start (a second or two, more on
        // a busy machine) is not the note's.
        qint64 childrenAtPair = 0;
        // The main thread's work once the note first showed, laid out.
        qint64 workAtShown = -1;
        // The note's cost told, its window made narrower then, to that width.
        bool costTold = false;
        qint64 workAtNarrower = 0;
        int narrowerWidth = 0;
    };
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    const auto steps = std::make_shared<Steps>();
    // The main thread's work since the last step.
    const auto stepTaken = [steps] {
        if (steps->workAtStep < 0)
            return;
        const qint64 work = testsupport::threadWorkMs();
        steps->longestStretch = std::max(steps->longestStretch, work - steps->workAtStep);
        // A step that began before the note first showed laid it out.
        if (steps->workAtShown >= 0 && steps->workAtStep >= steps->workAtShown)
            steps->longestStretchShown = std::max(steps->longestStretchShown, work - steps->workAtStep);
        steps->workAtStep = work;
    };
    QObject::connect(timer, &QTimer::timeout, timer, [timer, steps, stepTaken] {
        if (testsupport::closeFirstStartAbout())
            return;
        stepTaken();
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* note = qobject_cast<brindlex::WinCopyRgPaire*>(modal)) {
            QWindow* window = note->windowHandle();
            if (window == nullptr || !window->isExposed())
                return;
            if (!steps->noteShown.isValid()) {
                steps->noteShown.start();
                tell("note shown");
            }
            const qint64 since = steps->noteShown.elapsed();
            if (g_then == QLatin1String("cost")) {
                brindlex::NoteHtmlView* view = note->CopyRgPaireHTMLView();
                // Shown, its pictures in place and laid out.
                if (note->busy())
                    return;
                if (steps->workAtShown < 0) {
                    // Laid out whole and painted first.
                    view->document()->size();
                    note->CopyRgPaireTxt()->document()->size();
                    QCoreApplication::processEvents();
                    steps->workAtShown = testsupport::threadWorkMs();
                }
                if (view->picturesDecoding()) {
                    // The looks stop until the last picture has arrived: each
                    // woke the main thread, whose work counts as the note's,
                    // every 20 ms for as long as the decodes took, which a
                    // busy machine stretches. Beside a busy loop per core and
                    // 5 more of these games, they took 0.3 to 0.4 s of it,
                    // where the arrivals took 0.1 s; in the suite, past 2 s.
                    auto* pictures = view->findChild<brindlex::notices::NotePictures*>();
                    if (pictures == nullptr)
                        return;
                    timer->stop();
                    auto* arrivals = new QObject(timer);
                    const auto resume = [timer, arrivals, resumed = std::make_shared<bool>(false)] {
                        if (std::exchange(*resumed, true))
                            return;
                        arrivals->deleteLater();
                        timer->start();
                    };
                    // After the view's own work for each arrival.
                    QObject::connect(
                        pictures, &brindlex::notices::NotePictures::pictureDone, arrivals,
                        [view, stepTaken, resume] {
                            stepTaken();
                            if (!view->picturesDecoding())
                                resume();
                        },
                        Qt::QueuedConnection);
                    // Given up: its decodes end with it.
                    QObject::connect(pictures, &QObject::destroyed, arrivals, resume);
                    return;
                }
                view->document()->size();
                note->CopyRgPaireTxt()->document()->size();
                QCoreApplication::processEvents();
                const qint64 work = testsupport::threadWorkMs();
                if (!std::exchange(steps->costTold, true)) {
                    const QImage seen = windowPixels(*note);
                    QTextEdit* shown = note->CopyRgPaireTxt()->isVisible() ? note->CopyRgPaireTxt() : view;
                    tell("note settled: main thread " + QByteArray::number(work - steps->workAtPair)
                         + " ms, since it showed " + QByteArray::number(work - steps->workAtShown)
                         + " ms, at a stretch at most " + QByteArray::number(steps->longestStretch)
                         + " ms (once shown " + QByteArray::number(steps->longestStretchShown) + ")"
                         + " ms, window after " + QByteArray::number(steps->sincePair.elapsed() - since)
                         + " ms, note after " + QByteArray::number(steps->sincePair.elapsed()) + " ms, "
                         + (note->CopyRgPaireTxt()->isVisible() ? "as text" : "as HTML") + ", green "
                         + QByteArray::number(sharePercent(seen, testsupport::kOrdinaryHighlight), 'f', 2) + "% red "
                         + QByteArray::number(sharePercent(seen, testsupport::kOrdinaryTitle), 'f', 2) + "% cream "
                         + QByteArray::number(sharePercent(seen, testsupport::kOrdinaryBody), 'f', 2)
                         + "%, its ended processes worked "
                         + QByteArray::number(testsupport::endedChildrenWorkMs() - steps->childrenAtPair)
                         + " ms, the game grew by " + QByteArray::number((peakKilobytes() - steps->peakAtPair) / 1024)
                         + " MB to " + QByteArray::number(peakKilobytes() / 1024) + " MB");
                    // What the window shows of its note, its start and its end,
                    // on a line.
                    const QString text = shown->toPlainText();
                    const QString ends = text.size() <= 400 ? text : text.left(200) + u'~' + text.right(200);
                    tell("shows: " + QString(ends).replace(u'\n', u'|').replace(u'\r', u'|').toUtf8());
                    steps->workAtNarrower = testsupport::threadWorkMs();
                    steps->narrowerWidth = note->width() - 200;
                    note->resize(steps->narrowerWidth, note->height());
                    return;
                }
                if (note->width() != steps->narrowerWidth)
                    return;
                tell("narrower: main thread " + QByteArray::number(work - steps->workAtNarrower) + " ms");
                note->BoutonFermer()->click();
                return;
            }
            if (g_then == QLatin1String("quit")) {
                if (since >= kQuitAfterMs) {
                    timer->stop();
                    // What the program's end waits for before its windows
                    // go, told once all that it does at its end has run.
                    const double quit = monotonicMs();
                    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [quit] {
                        tell("waited " + QByteArray::number(monotonicMs() - quit, 'f', 0) + " ms");
                    });
                    tell("quitting " + QByteArray::number(quit, 'f', 0));
                    // As the game's quit ends the program, its windows
                    // aside: the note's picture is still being decoded.
                    QCoreApplication::exit(0);
                }
                return;
            }
            const Seen seen = look(*note);
            if (seen.red >= 1.0 / 3 || since > kSeenBoundMs) {
                tell((seen.red >= 1.0 / 3 ? "seen " : "not seen ") + QByteArray::number(100 * seen.red, 'f', 1)
                     + "% red " + QByteArray::number(since) + " ms after the note showed, below "
                     + QByteArray::number(seen.textAbove) + " text pixels");
                note->BoutonFermer()->click();
            }
            return;
        }
        brindlex::WinMain* w = testsupport::programMainWindow();
        if (w == nullptr || !w->isVisible() || !w->InitDistrib || !testsupport::auRepos(*w))
            return;
        brindlex::App* a = brindlex::app();
        const auto turn = [w](QPoint cell) {
            const QRect r = brindlex::geometrie::rectCase(cell.x(), cell.y(), w->Px, w->Py);
            QTest::mouseClick(w->CanvPlat(), Qt::LeftButton, Qt::NoModifier, r.center());
        };
        switch (steps->step++) {
        case 0:
            a->DossJeuCourant = QFileInfo(g_cardGame);
            a->PathJeuCourant = QStringLiteral("\\DurazEdezi\\") + QFileInfo(g_cardGame).fileName();
            a->_OptSmNbC_Action(3);
            return;
        case 1: {
            // The two cells of the first pair dealt.
            std::map<QString, QList<QPoint>> cells;
            for (int cell = 0; cell < brindlex::geometrie::kNbCases; ++cell) {
                const QString name = w->NomCarte[cell % 8][cell / 8];
                if (!name.isEmpty())
                    cells[name.section(u'-', 0, 0)].append(QPoint(cell % 8, cell / 8));
            }
            for (const auto& [name, where] : cells) {
                if (where.size() == 2) {
                    steps->pair = where;
                    break;
                }
            }
            if (steps->pair.size() != 2) {
                tell("no pair dealt");
                break;
            }
            turn(steps->pair.at(0));
            return;
        }
        case 2:
            steps->sincePair.start();
            steps->workAtPair = testsupport::threadWorkMs();
            steps->workAtStep = steps->workAtPair;
            steps->peakAtPair = peakKilobytes();
            steps->childrenAtPair = testsupport::endedChildrenWorkMs();
            turn(steps->pair.at(1));
            tell("pair turned");
            return;
        default:
            break;
        }
        timer->stop();
        tell("closing");
        w->close();
    });
    timer->start();
}

} // namespace

Q_DECLARE_METATYPE(NoteMaker)
Q_DECLARE_METATYPE(NamesMaker)

Q_COREAPP_STARTUP_FUNCTION(childSteps)

class TestNotesInGame : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_racine;
    int m_games = 0;

    // A copy of the build's "Classic" whose every pair has the note html
    // (its name's ending ending), and whose notes' folder has a picture at
    // picturePath, that writePicture writes.
    QString cardGame(const QByteArray& html, const QString& picturePath,
                     const std::function<bool(const QString&)>& writePicture,
                     const QString& ending = QStringLiteral(".html"))
    {
        const QString folder = m_racine.filePath(QStringLiteral("Notes %1").arg(++m_games));
        if (!testsupport::copierDossier(testsupport::binDir() + QStringLiteral("/BrindlexSupp/DurazEdezi/Classic"),
                                        folder))
            return QString();
        const QDir notes(folder + QStringLiteral("/NotesCartes"));
        if (!QDir().mkpath(QFileInfo(notes.filePath(picturePath)).path()) || !writePicture(notes.filePath(picturePath)))
            return QString();
        const QStringList cards = QDir(folder + QStringLiteral("/Cartes")).entryList(QDir::Files);
        for (const QString& card : cards) {
            QFile note(notes.filePath(card.section(u'-', 0, 0) + ending));
            if (!note.open(QIODevice::WriteOnly | QIODevice::Truncate) || note.write(html) != html.size())
                return QString();
        }
        return folder;
    }

    // The game's process on folder, doing then once its note shows (see
    // childSteps()), with the leak check at its end; it ends with the test.
    static testsupport::ProgramProcess startGame(const QString& folder, const QString& then,
                                                 const QString& program = QString())
    {
        return testsupport::ProgramProcess({QLatin1String(kChildArgument), folder, then}, QString(),
                                           testsupport::LeakCheck::AtTheEnd, program);
    }

    // The game as installed in folder: this program and what it finds beside
    // itself, hard links of the build's (copies on another disk), without
    // BrindlexNote. Its path, empty when it could not be made.
    static QString gameInstalledIn(const QString& folder)
    {
        const QDir build(testsupport::binDir());
        const auto place = [](const QString& from, const QString& to) {
            return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
                || QFile::copy(from, to);
        };
        for (const QString& tree : {QStringLiteral("BrindlexSupp"), QStringLiteral("Brindlex Resources"),
                                    QStringLiteral("ReadMe")}) {
            QDirIterator it(build.filePath(tree), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            if (!QDir().mkpath(folder + u'/' + tree))
                return QString();
            while (it.hasNext()) {
                const QString from = it.next();
                const QString to = folder + u'/' + build.relativeFilePath(from);
                if (it.fileInfo().isDir() ? !QDir().mkpath(to) : !place(from, to))
                    return QString();
            }
        }
        const QString program = folder + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (!place(build.filePath(QStringLiteral("libbdx_media.so")), folder + QStringLiteral("/libbdx_media.so"))
            || !place(QCoreApplication::applicationFilePath(), program))
            return QString();
        return program;
    }

private slots:
    void initTestCase() { QVERIFY(m_racine.isValid()); }

    // A picture without a width, larger than the screen, is seen in the note
    // window once decoded, reduced to the screen, below the note's text,
    // wherever the note puts it: Qt laid the line it left out as tall as the
    // picture, which then began a screen's height below the text, out of
    // sight, and the view, following its cursor into that line, showed
    // neither the text nor the picture.
    void pictureWithoutAWidth_seenInTheNoteWindow_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::newRow("after the text's paragraph")
            << QByteArray("<html><body><p>Note</p><img src=\"img/e.png\"></body></html>");
        QTest::newRow("after text in its paragraph")
            << QByteArray("<html><body><p>Une note <img src=\"img/e.png\"></p></body></html>");
        QTest::newRow("in a table's cell, after text")
            << QByteArray("<html><body><table><tr><td>Note<img src=\"img/e.png\"></td></tr></table></body></html>");
    }
    void pictureWithoutAWidth_seenInTheNoteWindow()
    {
        QFETCH(QByteArray, html);
        // A red 3000x2000 PNG: reduced to 1620x1080 on the 1920x1080 screen.
        const QString folder = cardGame(html, QStringLiteral("img/e.png"), [](const QString& path) {
            QImage red(3000, 2000, QImage::Format_RGB32);
            red.fill(Qt::red);
            return red.save(path);
        });
        QVERIFY(!folder.isEmpty());
        testsupport::ProgramProcess game = startGame(folder, QStringLiteral("look"));
        QVERIFY(game.started());
        game.waitFor("after the note showed", kTurnedBoundMs + kSeenBoundMs);
        const QByteArray told = game.told();
        QVERIFY2(told.contains("note shown"), told.constData());
        QVERIFY2(told.contains("seen ") && !told.contains("not seen"), told.constData());
        const QByteArray seen = told.mid(told.indexOf("seen ")).trimmed();
        qInfo("%s", seen.constData());
        // The note's text above its picture: a word of a few letters.
        const QList<QByteArray> words = seen.split(' ');
        QVERIFY2(words.size() > 3 && words.at(words.size() - 3).toInt() >= 20, seen.constData());
        QVERIFY2(game.waitFor("closing", testsupport::kWaitBoundMs), game.told().constData());
        QVERIFY2(game.waitForEnd(kEndBoundMs),
                 qPrintable(QStringLiteral("still running %1 ms after its close").arg(game.sinceCloseMs())));
        qInfo("ended %lld ms after its close", game.sinceCloseMs());
        QCOMPARE(game.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.process().exitCode(), 0);
    }

    // Whatever the shape of the note, the game's main thread works under a
    // second (in this build, five) from the pair's second card until the
    // note shows, as HTML or as text, its pictures in place, and again for
    // its window made narrower, never long at a stretch; its window shows
    // at once, and the ordinary note of 200 or 2000 paragraphs shows its red
    // title, green highlights and cream body, its sheet of 300 ordinary rules
    // linked or its own. The game held its main thread for 10 to 37 s on
    // the shapes shown as text and showed the ordinary note without its
    // sheet; it laid a note shown as text out itself, for minutes for a
    // paragraph without a space, and for seconds at each width; it laid a
    // table out four times and more where its process had laid it out once,
    // in one stretch, and a note whose pictures arrived at another size than
    // their blanks once for each. A text that cannot be shown whole within
    // the bound shows its start and a line that says so. A note that asks
    // for as many sheets or pictures as its 4 MiB can name, each name its
    // own, shows as text once their answers have taken the main thread's
    // budget for them: each was answered on the main thread, in turn, for
    // seconds in all; the ordinary note whose sheet comes at the end of a
    // chain of imports keeps its style.
    void noteOfAnyShape_withinTheBoundsInTheGame_data()
    {
        // The note, its sheet note.css beside it and further sheets beside it
        // by name.
        QTest::addColumn<NoteMaker>("shape");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("pictures"); // pairs of writeArrivingPictures, beside it
        // "styled", "text" (within its process's budget), "cut" (its start
        // and the line), "any"
        QTest::addColumn<QString>("shown");
        // Whether it asks past the answers' budget.
        QTest::addColumn<bool>("pastBudget");
        const auto add = [](const char* row, const NoteMaker& note, const char* shown, int pictures = 0,
                            bool pastBudget = false) {
            QTest::newRow(row) << note << QStringLiteral(".html") << pictures << QString(shown) << pastBudget;
        };
        add("ordinary, 200 paragraphs, its sheet linked", [] { return testsupport::ordinaryNote(200, false); }, "styled");
        add("ordinary, 200 paragraphs, its own sheet", [] { return testsupport::ordinaryNote(200, true); }, "styled");
        add("ordinary, 2000 paragraphs, its sheet linked", [] { return testsupport::ordinaryNote(2000, false); },
            "styled");
        add("ordinary, 2000 paragraphs, its own sheet", [] { return testsupport::ordinaryNote(2000, true); }, "styled");
        add("a span in 1400 nested divisions", [] { return testsupport::nestedDivisionsNote(1400); }, "text");
        add("200 paragraphs of 2000 classes", [] { return testsupport::classListsNote(); }, "text");
        add("200 paragraphs whose titles hold 2000 words", [] { return testsupport::titleWordsNote(); }, "text");
        add("20 nested tables", [] { return testsupport::nestedTablesNote(20); }, "text");
        add("a paragraph of 500,000 letters without a space", [] { return testsupport::longWordNote(500'000); },
            "cut");
        QTest::newRow("a paragraph of 500,000 letters without a space, a .txt note")
            << NoteMaker([] { return testsupport::NoteShape {testsupport::longWordText(500'000), {}}; })
            << QStringLiteral(".txt") << 0 << QStringLiteral("cut") << false;
        add("a table of 5000 rows of three cells", [] { return testsupport::tableNote(5000); }, "any");
        QStringList pictures;
        for (int i = 0; i < 16; ++i)
            pictures << QStringLiteral("g%1.png").arg(i) << QStringLiteral("c%1.png").arg(i);
        add("10,000 paragraphs and 32 pictures, 16 of them cut short",
            [pictures] { return testsupport::picturesNote(10'000, pictures); }, "any", 16);
        add("ordinary, its sheet at the end of a chain of 3 imported sheets",
            [] { return testsupport::importChainNote(3); }, "styled");
        add("ordinary, its sheet at the end of a chain of 50 imported sheets",
            [] { return testsupport::importChainNote(50); }, "styled");
        add("150,000 imports of missing sheets, each of a name of its own",
            [] { return testsupport::manyImportsNote(150'000); }, "text", 0, true);
        add("140,000 imports of one sheet, each of a name of its own",
            [] { return testsupport::manyImportsNote(140'000, true); }, "text", 0, true);
        add("70,000 missing background pictures, each of a name of its own",
            [] { return testsupport::manyBackgroundsNote(70'000); }, "text", 0, true);
    }
    void noteOfAnyShape_withinTheBoundsInTheGame()
    {
        QFETCH(NoteMaker, shape);
        QFETCH(QString, ending);
        const testsupport::NoteShape made = shape();
        const QByteArray& note = made.html;
        const QByteArray& sheet = made.sheet;
        const StyleSheets& imported = made.imported;
        QFETCH(int, pictures);
        QFETCH(QString, shown);
        QFETCH(bool, pastBudget);
        const QString folder = cardGame(
            note, QStringLiteral("note.css"),
            [&sheet, &imported, pictures](const QString& path) {
                QFile file(path);
                const QDir notes = QFileInfo(path).dir();
                for (auto it = imported.cbegin(); it != imported.cend(); ++it) {
                    QFile more(notes.filePath(it.key()));
                    if (!more.open(QIODevice::WriteOnly) || more.write(it.value()) != it.value().size())
                        return false;
                }
                return file.open(QIODevice::WriteOnly) && file.write(sheet) == sheet.size()
                    && testsupport::writeArrivingPictures(notes.path(), pictures).size() == 2 * pictures;
            },
            ending);
        QVERIFY(!folder.isEmpty());
        testsupport::ProgramProcess game = startGame(folder, QStringLiteral("cost"));
        QVERIFY(game.started());
        QVERIFY2(game.waitFor("narrower: ", kTurnedBoundMs + kSettledBoundMs), game.told().constData());
        const QByteArray told = game.told();
        const QByteArray settled = told.mid(told.indexOf("note settled: ")).split('\n').first().trimmed();
        const QByteArray text = told.mid(told.indexOf("shows: ") + 7).split('\n').first();
        qInfo("%s", settled.constData());
        qInfo("%s", told.mid(told.indexOf("narrower: ")).split('\n').first().trimmed().constData());
        const qint64 work = testsupport::toldNumber(told, "main thread ");
        const qint64 windowAfter = testsupport::toldNumber(told, "window after ");
        const qint64 narrower = testsupport::toldNumber(told, "narrower: main thread ");
        const qint64 sinceShown = testsupport::toldNumber(told, "since it showed ");
        const qint64 stretch = testsupport::toldNumber(settled, "at a stretch at most ");
        QVERIFY2(windowAfter >= 0 && windowAfter < testsupport::kWaitBoundMs, settled.constData());
        QVERIFY2(work >= 0 && work < (pastBudget ? kPastBudgetWorkBoundMs : testsupport::kNoteMainWorkBoundMs),
                 settled.constData());
        QVERIFY2(sinceShown >= 0 && sinceShown < kArrivalsBoundMs, settled.constData());
        // The pictures' one layout once arrived is bounded as their arrivals;
        // before, a note of 10,000 paragraphs is set in one stretch, 1.9 to
        // 2.3 s in this build (beside the suite), as its whole work is bounded.
        const qint64 stretchShown = testsupport::toldNumber(settled, "(once shown ");
        QVERIFY2(stretch >= 0 && stretch < (pictures > 0 ? testsupport::kNoteMainWorkBoundMs : kStretchBoundMs),
                 settled.constData());
        QVERIFY2(pictures == 0 || (stretchShown >= 0 && stretchShown < kArrivalsBoundMs), settled.constData());
        QVERIFY2(narrower >= 0 && narrower < testsupport::kNoteMainWorkBoundMs, told.constData());
        const qint64 grew = testsupport::toldNumber(told, "the game grew by ");
        QVERIFY2(grew >= 0 && (!pastBudget || grew < kPastBudgetGrowthMb), settled.constData());
        // The shares of the window in each colour: "green G% red R% cream C%".
        const auto share = [&settled](const char* colour) {
            const qsizetype at = settled.indexOf(colour);
            return at < 0 ? -1.0 : settled.mid(at + qstrlen(colour)).split('%').first().toDouble();
        };
        if (shown == QLatin1String("styled")) {
            QVERIFY2(settled.contains("as HTML") && share("green ") > 0.2 && share("red ") > 0.05
                         && share("cream ") > 40,
                     settled.constData());
        } else if (shown != QLatin1String("any")) {
            QVERIFY2(settled.contains("as text"), settled.constData());
            // Its text, none of its markup.
            QVERIFY2(!text.contains('<') && !text.contains('>'), text.constData());
            const QByteArray tooLong = brindlex::NoteTextShowing::tooLongLine().toUtf8();
            if (shown == QLatin1String("cut")) {
                QVERIFY2(text.startsWith("Note|xxxx") && text.endsWith("xxxx|" + tooLong), text.constData());
            } else {
                QVERIFY2(!text.contains(tooLong), text.constData());
                // Its layout process, ended, worked within its budget.
                const qint64 children = testsupport::toldNumber(settled, "processes worked ");
                QVERIFY2(children >= 0 && children < 2 * brindlex::notices::kNoteWorkBudgetMs, settled.constData());
            }
        }
        QVERIFY2(game.waitFor("closing", testsupport::kWaitBoundMs), game.told().constData());
        // Its end after a large note, the sanitizers' check of its memory
        // included: 30 s was passed at load 46.
        QVERIFY2(game.waitForEnd(testsupport::kCloseBoundMs),
                 qPrintable(QStringLiteral("still running %1 ms after its close").arg(game.sinceCloseMs())));
        QCOMPARE(game.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.process().exitCode(), 0);
    }

    // An HTML note shows as its text, at once, when the game finds no
    // BrindlexNote beside itself that it can start, or one that ends at once,
    // or one that asks again and again: an ordinary note that would show
    // styled, whose text is longer than what shows without a process, so
    // that its start shows, and a line that says the rest is too long.
    // Without the failed start or the end heard, it stayed blank until the
    // wait for a silent process (30 s) ran out. A process that asked 400
    // times for the note's sheet of 4 MB (under one name, or under 400 names
    // that lead to it) was given it each time, the main thread spending
    // seconds and the game's memory growing by 1.6 GB, each question
    // restarting the wait; one that asked a million times for one missing
    // sheet held the main thread as long; one that asked a new name every 10
    // s left the note blank until it ended. One that asks for 300,000 names,
    // each its own, of missing sheets, of the note's sheet or of missing
    // pictures, is answered until the answers have taken the main thread's
    // budget for them: answered one by one, they held it for tens of seconds.
    void noteAsText_withoutALayoutProcessThatRuns_data()
    {
        QTest::addColumn<QByteArray>("script"); // BrindlexNote's lines, none for no file
        QTest::addColumn<int>("mode");
        // The names of the sheets it asks for, written in its file "asks"
        // beside it; the note links big.css, a sheet of 4 MB.
        QTest::addColumn<NamesMaker>("asking");
        QTest::addColumn<bool>("pictures"); // the names are asked as pictures
        QTest::addColumn<int>("times"); // how many times it asks them in turn
        QTest::addColumn<int>("within"); // ms from the pair's second card
        QTest::addColumn<bool>("pastBudget"); // whether it asks past the answers' budget
        const int atOnce = brindlex::notices::kNoteStepWaitMs / 2;
        // Past the answers' budget: its processor time, which a busy machine
        // spreads over tens of seconds (33.7 s beside the whole suite at load
        // 60), ten times over; answered one by one, 125 to 142 s.
        const int pastBudget = brindlex::notices::kNoteStepWaitMs + 10 * brindlex::notices::kNoteAnswersBudgetMs;
        const NamesMaker none = [] { return QStringList(); };
        const QByteArray asking = "#!/bin/sh\ncat \"$(dirname \"$0\")/asks\"\nexec sleep 120\n";
        QTest::newRow("missing") << QByteArray() << 0 << none << false << 0 << atOnce << false;
        QTest::newRow("not executable") << QByteArray("#!/bin/sh\nexit 0\n") << 0644 << none << false << 0
                                        << atOnce << false;
        QTest::newRow("not a program") << QByteArray("not a program\n") << 0755 << none << false << 0
                                       << atOnce << false;
        QTest::newRow("ends at once") << QByteArray("#!/bin/sh\nexit 0\n") << 0755 << none << false << 0
                                      << atOnce << false;
        QTest::newRow("killed at once") << QByteArray("#!/bin/sh\nkill -9 $$\n") << 0755 << none << false
                                        << 0 << atOnce << false;
        QTest::newRow("asks 400 times for one sheet of 4 MB")
            << asking << 0755 << NamesMaker([] { return QStringList {QStringLiteral("big.css")}; }) << false << 400
            << atOnce << false;
        QStringList names;
        for (int k = 0; k < 400; ++k)
            names << QStringLiteral("./").repeated(k) + QStringLiteral("big.css");
        QTest::newRow("asks for one sheet of 4 MB under 400 names")
            << asking << 0755 << NamesMaker([names] { return names; }) << false << 1 << atOnce << false;
        QTest::newRow("asks a million times for a missing sheet")
            << asking << 0755 << NamesMaker([] { return QStringList {QStringLiteral("absent.css")}; }) << false
            << 1'000'000 << atOnce << false;
        const auto each = [](const char* name) {
            return NamesMaker([name] {
                QStringList names;
                for (int k = 0; k < 300'000; ++k)
                    names << QString::fromLatin1(name).arg(k);
                return names;
            });
        };
        QTest::newRow("asks for 300,000 missing sheets, each of a name of its own")
            << asking << 0755 << each("absent%1.css") << false << 1 << pastBudget << true;
        QTest::newRow("asks for the note's sheet of 4 MB under 300,000 names")
            << asking << 0755 << each("big.css?%1") << false << 1 << pastBudget << true;
        QTest::newRow("asks for 300,000 missing pictures, each of a name of its own")
            << asking << 0755 << each("absent%1.png") << true << 1 << pastBudget << true;
        // A new name every 10 s, never silent for the wait's 30 s: the note
        // shows as text once its step's deadline has passed.
        names.clear();
        for (int k = 100; k < 160; ++k)
            names << QStringLiteral("n%1.css").arg(k);
        const int size = int(brindlex::notices::noteMessage(brindlex::notices::NoteMessage::SheetAsked, QUrl(names.first())).size());
        QTest::newRow("asks a new name every 10 s")
            << QByteArray("#!/bin/sh\ni=0\nwhile [ $i -lt 60 ]; do\n  dd if=\"$(dirname \"$0\")/asks\" bs=" + QByteArray::number(size)
                          + " skip=$i count=1 2>/dev/null\n  i=$((i + 1))\n  sleep 10\ndone\n")
            << 0755 << NamesMaker([names] { return names; }) << false << 1
            << brindlex::notices::kNoteStepDeadlineMs + atOnce << false;
    }
    void noteAsText_withoutALayoutProcessThatRuns()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, mode);
        QFETCH(NamesMaker, asking);
        const QStringList asks = asking();
        QFETCH(bool, pictures);
        QFETCH(int, times);
        QFETCH(int, within);
        QFETCH(bool, pastBudget);
        testsupport::NoteShape note = testsupport::ordinaryNote(200, false);
        note.html.replace("</head>", "<link rel=\"stylesheet\" type=\"text/css\" href=\"big.css\"></head>");
        const QString folder = cardGame(note.html, QStringLiteral("note.css"), [&note](const QString& path) {
            QFile file(path);
            QFile big(QFileInfo(path).path() + QStringLiteral("/big.css"));
            return file.open(QIODevice::WriteOnly) && file.write(note.sheet) == note.sheet.size()
                && big.open(QIODevice::WriteOnly) && big.write(QByteArray(4'000'000, ' ')) == 4'000'000;
        });
        QVERIFY(!folder.isEmpty());
        const QString installed = m_racine.filePath(QStringLiteral("Installed %1").arg(++m_games));
        const QString program = gameInstalledIn(installed);
        QVERIFY(!program.isEmpty());
        if (!script.isEmpty()) {
            const QByteArray layout = QFile::encodeName(installed + QStringLiteral("/BrindlexNote"));
            QFile file(QString::fromLocal8Bit(layout));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(script) == script.size());
            file.close();
            QCOMPARE(::chmod(layout.constData(), mode_t(mode)), 0);
            QByteArray questions;
            for (const QString& name : asks) {
                questions += brindlex::notices::noteMessage(pictures ? brindlex::notices::NoteMessage::PictureAsked
                                                                     : brindlex::notices::NoteMessage::SheetAsked,
                                                            QUrl(name));
            }
            QFile asked(installed + QStringLiteral("/asks"));
            QVERIFY(asked.open(QIODevice::WriteOnly));
            for (int time = 0; time < times; ++time)
                QVERIFY(asked.write(questions) == questions.size());
        }
        testsupport::ProgramProcess game = startGame(folder, QStringLiteral("cost"), program);
        QVERIFY(game.started());
        QVERIFY2(game.waitFor("narrower: ", kTurnedBoundMs + kSettledBoundMs), game.told().constData());
        const QByteArray told = game.told();
        const QByteArray settled = told.mid(told.indexOf("note settled: ")).split('\n').first().trimmed();
        const QByteArray text = told.mid(told.indexOf("shows: ") + 7).split('\n').first();
        qInfo("%s", settled.constData());
        QVERIFY2(settled.contains("as text"), settled.constData());
        // Its text, none of its markup, its start and the line.
        QVERIFY2(text.startsWith("Les animaux de la ferme|Partie 1|Le chat dort au soleil")
                     && text.endsWith("|" + brindlex::NoteTextShowing::tooLongLine().toUtf8()) && !text.contains('<')
                     && !text.contains('>'),
                 text.constData());
        const qint64 noteAfter = testsupport::toldNumber(told, "note after ");
        QVERIFY2(noteAfter >= 0 && noteAfter < within, settled.constData());
        const qint64 work = testsupport::toldNumber(told, "main thread ");
        QVERIFY2(work >= 0 && work < (pastBudget ? kPastBudgetWorkBoundMs : testsupport::kNoteMainWorkBoundMs),
                 settled.constData());
        const qint64 grew = testsupport::toldNumber(told, "the game grew by ");
        QVERIFY2(grew >= 0 && grew < (pastBudget ? kAskedAtOnceGrowthMb : kAskedGrowthMb), settled.constData());
        QVERIFY2(game.waitFor("closing", testsupport::kWaitBoundMs), game.told().constData());
        QVERIFY2(game.waitForEnd(kEndBoundMs),
                 qPrintable(QStringLiteral("still running %1 ms after its close").arg(game.sinceCloseMs())));
        QCOMPARE(game.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.process().exitCode(), 0);
    }

    // The program ends within the bound when it is ended half a second after
    // a note of a 100 MP picture shows: the picture's decode, which takes
    // seconds, is abandoned, and the end waits for it a fraction of a second
    // at most. That wait is measured as the program's end runs, which the
    // machine's load does not stretch; the process's end, which the load
    // does, within a bound of its own.
    void quitAsTheNotesPictureDecodes_endsWithinTheBound()
    {
        // Black, 16 bits a channel: decoded whole, at 8 bytes a pixel.
        const QString folder = cardGame("<html><body><p>Note</p><img src=\"img/noir.png\"></body></html>",
                                        QStringLiteral("img/noir.png"), [](const QString& path) {
                                            return testsupport::writeBlackPng(path, QSize(10000, 10000), true);
                                        });
        QVERIFY(!folder.isEmpty());
        testsupport::ProgramProcess game = startGame(folder, QStringLiteral("quit"));
        QVERIFY(game.started());
        QVERIFY2(game.waitFor("quitting ", kTurnedBoundMs), game.told().constData());
        const qint64 quit = testsupport::toldNumber(game.told(), "quitting ");
        const bool ended = game.waitForEnd(kEndBoundMs);
        const qint64 sinceQuit = qint64(monotonicMs()) - quit;
        QVERIFY2(ended, qPrintable(QStringLiteral("still running %1 ms after the quit").arg(sinceQuit)));
        const QByteArray told = game.told();
        const qint64 waited = testsupport::toldNumber(told, "waited ");
        qInfo("waited %lld ms, ended %lld ms after the quit", waited, sinceQuit);
        QVERIFY2(waited >= 0 && waited < kQuitWaitBoundMs, told.constData());
        QVERIFY2(sinceQuit < kEndBoundMs, qPrintable(QStringLiteral("%1 ms").arg(sinceQuit)));
        QCOMPARE(game.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.process().exitCode(), 0);
    }
};

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], kChildArgument) == 0) {
        g_cardGame = QString::fromLocal8Bit(argv[2]);
        g_then = QString::fromLocal8Bit(argv[3]);
        return testsupport::runProgram(argv[0], &brindlex::App::run);
    }
    QApplication application(argc, argv);
    TestNotesInGame test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}

#include "tst_notes_ingame.moc"
