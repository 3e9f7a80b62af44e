// Pair notes in the game itself: the game runs as its own process (the
// program's start, App::run, in this test program started again), on its
// own window and screen, with a copy of "Classic" whose every pair has an
// HTML note. That process deals the card game, turns the two cards of a
// pair as a user does, and once the pair's note shows either watches the
// note window's own pixels until its picture is seen, then closes the note
// and the game, or ends the program half a second after the note showed. It
// ends with the test.

#include "app/App.h"
#include "board/BoardGeometry.h"
#include "board/WinMain.h"
#include "windows/WinCopyRgPaire.h"

#include "BigPictures.h"
#include "OwnWindowApp.h"
#include "ProgramProcess.h"
#include "TestParts.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

namespace {

// The game's own process: the card game to deal, and what it does once the
// pair's note shows: "look" or "quit".
const char kChildArgument[] = "--find-a-pair";
QString g_cardGame;
QString g_then;

// How long the game watches its note for the picture: ten times what a
// quiet machine needs (the sanitizers' build decodes a 3000x2000 PNG and
// shows it within 2 s).
constexpr int kSeenBoundMs = 20000;
// A start, a deal and two turns take a few seconds on a quiet machine.
constexpr int kTurnedBoundMs = 6 * testsupport::kWaitBoundMs;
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
// window. The about window of a first start is closed first.
void childSteps()
{
    if (g_cardGame.isEmpty())
        return;
    struct Steps
    {
        int step = 0;
        QList<QPoint> pair;
        QElapsedTimer noteShown;
    };
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, steps = std::make_shared<Steps>()] {
        if (testsupport::closeFirstStartAbout())
            return;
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

Q_COREAPP_STARTUP_FUNCTION(childSteps)

class TestNotesInGame : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_racine;
    int m_games = 0;

    // A copy of the build's "Classic" whose every pair has the note html,
    // and whose notes' folder has a picture at picturePath, that
    // writePicture writes.
    QString cardGame(const QByteArray& html, const QString& picturePath,
                     const std::function<bool(const QString&)>& writePicture)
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
            QFile note(notes.filePath(card.section(u'-', 0, 0) + QStringLiteral(".html")));
            if (!note.open(QIODevice::WriteOnly | QIODevice::Truncate) || note.write(html) != html.size())
                return QString();
        }
        return folder;
    }

    // The game's process on folder, doing then once its note shows (see
    // childSteps()), with the leak check at its end; it ends with the test.
    static testsupport::ProgramProcess startGame(const QString& folder, const QString& then)
    {
        return testsupport::ProgramProcess({QLatin1String(kChildArgument), folder, then}, QString(),
                                           testsupport::LeakCheck::AtTheEnd);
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
