// Time, main-thread stalls and peak memory of a pair note full of big
// pictures, opened in the game's note window: 12 distinct grey PNGs of
// 20000x10000 (200 MP each, about 190 KB on disk), 3 of them, 6 <img> of one
// of them each with its own query string, and 50 hard links of one 8 MP
// JPEG; and, as a yardstick, a note of text alone. The notes are made first, by this program; each then opens in a
// process of its own, so that its peak memory is its own.
//
// Run: <build>/bin/bench_notes
// Prints, for each note: the time from the opening to the note shown (its
// window exposed and laid out), to its pictures all in place, the longest
// time the main thread did not answer (a timer of 5 ms), how many pictures
// show and how many show as pictures that cannot be read, and the process's
// peak resident memory (VmHWM) with that peak before the note (Qt alone).

#include "windows/WinCopyRgPaire.h"

#include "BigPictures.h"
#include "DialogsTestHost.h"
#include "PeakMemory.h"
#include "ReadFile.h"
#include "app/MemorySettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

// Whether the view still decodes a picture (a view that decodes none aside
// from its layout never does).
template<typename View>
bool decoding(const View& view)
{
    if constexpr (requires { view.picturesDecoding(); })
        return view.picturesDecoding();
    else
        return false;
}

// The note of a card game in folder: NotesCartes/Chat.html, whose <img> have
// sources.
bool writeNote(const QString& folder, const QStringList& sources)
{
    QByteArray html = "<p>Un chat</p><p>";
    for (const QString& source : sources)
        html += "<img src=\"" + source.toUtf8() + "\">";
    html += "</p>";
    QFile note(folder + QStringLiteral("/NotesCartes/Chat.html"));
    return note.open(QIODevice::WriteOnly) && note.write(html) == html.size();
}

bool makeNotes(const QString& root)
{
    const auto notes = [&root](const char* game) { return root + u'/' + QLatin1String(game) + QStringLiteral("/NotesCartes"); };
    for (const char* game : {"text", "twelve", "three", "queries", "links"}) {
        if (!QDir().mkpath(notes(game)))
            return false;
    }
    QStringList twelve;
    QStringList three;
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("g%1.png").arg(i);
        if (!testsupport::writeBlackPng(notes("twelve") + u'/' + name, QSize(20000, 10000)))
            return false;
        twelve << name;
        if (i < 3) {
            if (!QFile::copy(notes("twelve") + u'/' + name, notes("three") + u'/' + name))
                return false;
            three << name;
        }
    }
    if (!QFile::copy(notes("twelve") + QStringLiteral("/g0.png"), notes("queries") + QStringLiteral("/g0.png")))
        return false;
    QStringList queries;
    for (int i = 1; i <= 6; ++i)
        queries << QStringLiteral("g0.png?q=%1").arg(i);
    QStringList links {QStringLiteral("photo.jpg")};
    if (!testsupport::writePhoto(notes("links") + QStringLiteral("/photo.jpg"), QSize(3264, 2448), 1))
        return false;
    for (int i = 1; i < 50; ++i) {
        links << QStringLiteral("photo%1.jpg").arg(i);
        if (::link(QFile::encodeName(notes("links") + QStringLiteral("/photo.jpg")).constData(),
                   QFile::encodeName(notes("links") + u'/' + links.last()).constData())
            != 0)
            return false;
    }
    return writeNote(root + QStringLiteral("/text"), {}) && writeNote(root + QStringLiteral("/twelve"), twelve) && writeNote(root + QStringLiteral("/three"), three)
        && writeNote(root + QStringLiteral("/queries"), queries) && writeNote(root + QStringLiteral("/links"), links);
}

// Opens the note of the card game in folder, as the game does once a pair is
// found, and prints what it took.
int openNote(const QString& folder)
{
    using namespace brindlex;
    DialogsTestHost host;
    host.dossJeuCourant = QFileInfo(folder);
    host.fichWinCopRight = QFileInfo(folder + QStringLiteral("/NotesCartes/Chat.html"));
    const long before = peakKilobytes();

    // The main thread's longest silence, told by a timer it should answer
    // every 5 ms.
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.elapsed());
        sinceTick.restart();
    });

    QPointer<WinCopyRgPaire> window;
    double shownMs = -1;
    double settledMs = -1;
    QTimer::singleShot(0, [&] {
        clock.start();
        sinceTick.start();
        heartbeat.start();
        // The next tick comes once the opening lets the main thread go.
        QTimer::singleShot(0, [&] {
            window = winCopyRgPaire();
            window->open();
        });
    });
    while (settledMs < 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!window)
            continue;
        NoteHtmlView* view = window->CopyRgPaireHTMLView();
        if (shownMs < 0 && window->windowHandle() && window->windowHandle()->isExposed()) {
            view->document()->size(); // laid out, its pictures asked for
            shownMs = double(clock.nsecsElapsed()) / 1e6;
        }
        if (shownMs >= 0 && !decoding(*view))
            settledMs = double(clock.nsecsElapsed()) / 1e6;
    }
    // A little more of the event loop: the stall of the last picture's arrival.
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    heartbeat.stop();

    int shown = 0;
    int unreadable = 0;
    NoteHtmlView* view = window->CopyRgPaireHTMLView();
    const QRegularExpression source(QStringLiteral("src=\"([^\"]*)\""));
    QFile note(host.fichWinCopRight.filePath());
    note.open(QIODevice::ReadOnly);
    const QString html = QString::fromUtf8(note.readAll());
    for (auto it = source.globalMatch(html); it.hasNext();) {
        const QImage picture =
            view->document()->resource(QTextDocument::ImageResource, QUrl(it.next().captured(1))).value<QImage>();
        (picture.width() > 16 ? shown : unreadable) += 1;
    }
    std::printf("shown %8.1f ms  settled %8.1f ms  longest stall %7.1f ms  %2d shown, %2d unreadable  peak %7.1f MB  "
                "(before %6.1f MB)\n",
                shownMs, settledMs, double(longestStall), shown, unreadable, peakKilobytes() / 1024.0,
                before / 1024.0);
    delete window;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // As the game does at its start.
    brindlex::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" BDX_OFFSCREEN_SCREEN);
    QApplication app(argc, argv);
    common::allowLargePictures();
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--note"))
        return openNote(args.at(2));

    QTemporaryDir dir;
    std::printf("making the notes...\n");
    std::fflush(stdout);
    if (!makeNotes(dir.path())) {
        std::printf("the notes could not be made\n");
        return 1;
    }
    const std::pair<const char*, const char*> cases[] = {
        {"text", "the yardstick: a note of text alone"},
        {"twelve", "12 distinct grey PNGs of 20000x10000"},
        {"three", "3 distinct grey PNGs of 20000x10000"},
        {"queries", "6 <img> of one such PNG, each with a query"},
        {"links", "50 hard links of one 8 MP JPEG"},
    };
    int status = 0;
    for (const auto& [folder, title] : cases) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--note"), dir.filePath(QLatin1String(folder))});
        child.waitForFinished(-1);
        const QByteArray line = child.readAllStandardOutput().trimmed();
        std::printf("%-46s %s\n", title, child.exitCode() == 0 ? line.constData() : "FAILED");
        std::fflush(stdout);
        status |= child.exitCode();
    }
    return status;
}
