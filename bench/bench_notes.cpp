// Time, main-thread stalls and peak memory of pair notes opened in the
// game's note window: notes full of big pictures (12 distinct grey PNGs of
// 20000x10000, 200 MP each, about 190 KB on disk, 3 of them, 6 <img> of one
// of them each with its own query string, 50 hard links of one 8 MP JPEG);
// notes whose style sheets are many names of one file (300 links with query
// strings to a sheet of 4,000,029 bytes, a sheet that imports itself 3000
// times under query strings); notes of 2000 paragraphs whose sheets hold
// many rules for them (181,818 rules "p { color: #xxxxxx; }" in a linked
// sheet of 4,000,029 bytes, or in the note's own <style>; 45,454 such rules
// in a linked sheet of 1 MB; 330 rules "*", as many as the bound on style
// work lets such a note have, and no style at all); a note of one 3000x2000
// PNG without a width, in a paragraph of its own or after the text's
// paragraph;
// five notes in a row, each of a distinct 100 MP 16-bit PNG and closed 1 s
// after it shows; a quit 0.5 s after such a note shows; and a note of a 50x50
// PNG right after a note closed 1 s after it shows, whose picture is a GIF
// of a 20000x10000 screen or a TIFF of 14000x14000 in one strip (their
// decode reads once, then runs for seconds). As a yardstick, a note of text
// alone. And notes of the shapes whose cost lies in Qt's reading or layout
// of them (tests/support/NoteShapes): the ordinary note of 200 or 2000
// paragraphs whose sheet of 300 ordinary rules is linked or its own; a span
// in 1400 or 1000 nested divisions with two descendant rules; 200 paragraphs
// of 2000 classes each and 3000 class rules; 200 paragraphs whose titles
// hold 2000 words each and 3000 rules [title~=]; 20 tables nested one in
// another; a paragraph of 2,000,000 letters without a space, as HTML and as
// a ".txt" note; a table of 5000 rows of three cells; 10,000 paragraphs and
// 24 pictures, half of which arrive at another size than their headers say
// (cut short); the ordinary note of 200 paragraphs whose sheet comes at the
// end of a chain of 3 or 50 imported sheets; notes that name as many sheets
// or pictures as their 4 MiB can hold, each name its own: 150,000 imports of
// missing sheets, 140,000 imports of one sheet under query strings, 70,000
// missing background pictures. The notes are made first, by this program;
// each case then runs in a process of its own, so that its peak memory is
// its own.
//
// Run: <build>/bin/bench_notes [case...]
// Prints, for each note: the time from the opening to the note shown (its
// window exposed, the note read and laid out), to its pictures all in place, the longest
// time the main thread did not answer (a timer of 5 ms), how many pictures
// show and how many show as pictures that cannot be read, and the process's
// peak resident memory (VmHWM) with that peak before the note (Qt alone).
// The picture without a width: how it is laid out and what the window shows
// of it while it is decoded and once it is there. The quit: the time from
// the quit to the process's end. The note after a closed one: the time from
// its showing to its picture in place.

#include "windows/NoteDecoder.h"
#include "windows/WinCopyRgPaire.h"

#include "BigPictures.h"
#include "NoteShapes.h"
#include "DialogsTestHost.h"
#include "PeakMemory.h"
#include "ReadFile.h"
#include "TestSupport.h"
#include "app/MemorySettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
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

// Whether the view still reads or lays out its note away from the window (a
// view that does both as the note is set never does).
template<typename View>
bool busy(const View& view)
{
    if constexpr (requires { view.busy(); })
        return view.busy();
    else
        return false;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The note of a card game in folder: NotesCartes/Chat.html, whose <img> have
// sources, in a paragraph of their own after the text's, or after the text's
// paragraph when ownParagraph is false; head, then body before the text.
bool writeNote(const QString& folder, const QStringList& sources, const QByteArray& head = {},
               bool ownParagraph = true, const QByteArray& body = {})
{
    QByteArray html = "<html><head>" + head + "</head><body>" + body + "<p>Un chat</p>";
    html += ownParagraph ? "<p>" : "";
    for (const QString& source : sources)
        html += "<img src=\"" + source.toUtf8() + "\">";
    html += ownParagraph ? "</p>" : "";
    html += "</body></html>";
    return writeBytes(folder + QStringLiteral("/NotesCartes/Chat.html"), html);
}

// count rules for selector, each of its own colour, in a sheet of size
// bytes (a comment makes up the rest).
QByteArray paragraphRules(int count, qsizetype size, const QByteArray& selector = "p")
{
    QByteArray rules;
    for (int i = 0; i < count; ++i)
        rules += selector + " { color: #" + QByteArray::number(i * 37 % 0x1000000, 16).rightJustified(6, '0') + "; }\n";
    if (rules.size() + 4 <= size)
        rules += "/*" + QByteArray(size - rules.size() - 4, 'x') + "*/";
    return rules;
}

// The monotonic clock, in ms, the same in every process.
double monotonicMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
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
    if (!(writeNote(root + QStringLiteral("/text"), {}) && writeNote(root + QStringLiteral("/twelve"), twelve)
          && writeNote(root + QStringLiteral("/three"), three) && writeNote(root + QStringLiteral("/queries"), queries)
          && writeNote(root + QStringLiteral("/links"), links)))
        return false;

    // Style sheets: one rule and a comment, 4,000,029 bytes, linked 300
    // times; a sheet of 3000 imports of itself and a rule.
    for (const char* game : {"sheets", "selfimport", "nowidth", "nowidthafter", "quit", "rules4mb", "rules1mb",
                             "rulesinline", "rulesbound", "paragraphs"}) {
        if (!QDir().mkpath(notes(game)))
            return false;
    }
    const QByteArray rule = "p { color: #ff0000 }\n";
    if (!writeBytes(notes("sheets") + QStringLiteral("/big.css"),
                    rule + "/*" + QByteArray(4'000'029 - rule.size() - 4, 'x') + "*/"))
        return false;
    QByteArray head;
    for (int k = 1; k <= 300; ++k)
        head += "<link rel=\"stylesheet\" type=\"text/css\" href=\"big.css?k=" + QByteArray::number(k) + "\">\n";
    QByteArray imports;
    for (int k = 1; k <= 3000; ++k)
        imports += "@import url(\"rec.css?k=" + QByteArray::number(k) + "\");\n";
    if (!writeNote(root + QStringLiteral("/sheets"), {}, head)
        || !writeBytes(notes("selfimport") + QStringLiteral("/rec.css"), imports + rule)
        || !writeNote(root + QStringLiteral("/selfimport"), {},
                      "<link rel=\"stylesheet\" type=\"text/css\" href=\"rec.css\">"))
        return false;

    // A picture without a width: 3000 x 2000, of two flat colours.
    if (!testsupport::writeBigPicture(notes("nowidth") + QStringLiteral("/grand.png"), "png", QSize(3000, 2000))
        || !writeNote(root + QStringLiteral("/nowidth"), {QStringLiteral("grand.png")})
        || !QFile::copy(notes("nowidth") + QStringLiteral("/grand.png"),
                        notes("nowidthafter") + QStringLiteral("/grand.png"))
        || !writeNote(root + QStringLiteral("/nowidthafter"), {QStringLiteral("grand.png")}, {}, false))
        return false;

    // Rules for each of 2000 paragraphs.
    QByteArray paragraphs;
    for (int i = 0; i < 2000; ++i)
        paragraphs += "<p>Paragraphe " + QByteArray::number(i) + "</p>\n";
    const QByteArray link = "<link rel=\"stylesheet\" type=\"text/css\" href=\"rules.css\">";
    if (!writeBytes(notes("rules4mb") + QStringLiteral("/rules.css"), paragraphRules(181'818, 4'000'029))
        || !writeNote(root + QStringLiteral("/rules4mb"), {}, link, true, paragraphs)
        || !writeBytes(notes("rules1mb") + QStringLiteral("/rules.css"), paragraphRules(45'454, 1'000'000))
        || !writeNote(root + QStringLiteral("/rules1mb"), {}, link, true, paragraphs)
        || !writeNote(root + QStringLiteral("/rulesinline"), {}, "<style>" + paragraphRules(181'818, 0) + "</style>",
                      true, paragraphs)
        || !writeBytes(notes("rulesbound") + QStringLiteral("/rules.css"), paragraphRules(330, 0, "*"))
        || !writeNote(root + QStringLiteral("/rulesbound"), {}, link, true, paragraphs)
        || !writeNote(root + QStringLiteral("/paragraphs"), {}, {}, true, paragraphs))
        return false;

    // Distinct 100 MP 16-bit PNGs, one a note.
    for (int i = 0; i < 5; ++i) {
        const QString game = root + QStringLiteral("/big%1").arg(i);
        if (!QDir().mkpath(game + QStringLiteral("/NotesCartes"))
            || !testsupport::writeBlackPng(game + QStringLiteral("/NotesCartes/noir.png"), QSize(10000, 10000), true)
            || !writeNote(game, {QStringLiteral("noir.png")}))
            return false;
    }
    if (!testsupport::writeBlackPng(notes("quit") + QStringLiteral("/noir.png"), QSize(10000, 10000), true)
        || !writeNote(root + QStringLiteral("/quit"), {QStringLiteral("noir.png")}))
        return false;

    // Pictures whose decode reads once, then decodes for seconds: a GIF of
    // a 20000x10000 screen, a TIFF of 14000x14000 in one strip; and the next
    // note's small picture, 50x50.
    for (const char* game : {"gif", "tiff", "small"}) {
        if (!QDir().mkpath(notes(game)))
            return false;
    }
    // The notes of a shape.
    const std::pair<const char*, testsupport::NoteShape> shapes[] = {
        {"ordinary200", testsupport::ordinaryNote(200, false)},
        {"ordinary2000", testsupport::ordinaryNote(2000, false)},
        {"ordinaryinline200", testsupport::ordinaryNote(200, true)},
        {"ordinaryinline2000", testsupport::ordinaryNote(2000, true)},
        {"divs1400", testsupport::nestedDivisionsNote(1400)},
        {"divs1000", testsupport::nestedDivisionsNote(1000)},
        {"classes", testsupport::classListsNote()},
        {"titles", testsupport::titleWordsNote()},
        {"tables20", testsupport::nestedTablesNote(20)},
        {"chain3", testsupport::importChainNote(3)},
        {"chain50", testsupport::importChainNote(50)},
        {"imports150000", testsupport::manyImportsNote(150'000)},
        {"importsone140000", testsupport::manyImportsNote(140'000, true)},
        {"backgrounds70000", testsupport::manyBackgroundsNote(70'000)},
    };
    for (const auto& [game, shape] : shapes) {
        if (!testsupport::writeNoteShape(notes(game), QStringLiteral("Chat.html"), shape))
            return false;
    }
    // A paragraph of 2,000,000 letters without a space, as HTML and as text;
    // a table of 5000 rows; 10,000 paragraphs and 24 pictures, half of which
    // arrive at another size than their headers say.
    const QStringList arriving = QDir().mkpath(notes("arrivals"))
        ? testsupport::writeArrivingPictures(notes("arrivals"), 12)
        : QStringList();
    if (arriving.isEmpty() || !QDir().mkpath(notes("longwordtxt"))
        || !testsupport::writeNoteShape(notes("longword"), QStringLiteral("Chat.html"),
                                        testsupport::longWordNote(2'000'000))
        || !writeBytes(notes("longwordtxt") + QStringLiteral("/Chat.txt"), testsupport::longWordText(2'000'000))
        || !testsupport::writeNoteShape(notes("table5000"), QStringLiteral("Chat.html"), testsupport::tableNote(5000))
        || !testsupport::writeNoteShape(notes("arrivals"), QStringLiteral("Chat.html"),
                                        testsupport::picturesNote(10'000, arriving)))
        return false;

    QImage small(50, 50, QImage::Format_RGB32);
    small.fill(Qt::red);
    return testsupport::writeForgedPicture(notes("gif") + QStringLiteral("/ecran.gif"), "gif-screen", QSize(20000, 10000))
        && writeNote(root + QStringLiteral("/gif"), {QStringLiteral("ecran.gif")})
        && testsupport::writeForgedPicture(notes("tiff") + QStringLiteral("/bande.tif"), "tiff-one-strip",
                                           QSize(14000, 14000))
        && writeNote(root + QStringLiteral("/tiff"), {QStringLiteral("bande.tif")})
        && small.save(notes("small") + QStringLiteral("/petit.png"))
        && writeNote(root + QStringLiteral("/small"), {QStringLiteral("petit.png")});
}

// Opens the note of the card game in folder over host, as the game does once
// a pair is found, and runs the event loop until it is shown: its window
// exposed, the note read and laid out, its pictures asked for. The time from
// the call, in ms.
double showNote(DialogsTestHost& host, const QString& folder, QPointer<brindlex::WinCopyRgPaire>& window)
{
    using namespace brindlex;
    host.dossJeuCourant = QFileInfo(folder);
    host.fichWinCopRight = QFileInfo(folder + QStringLiteral("/NotesCartes/Chat.html"));
    QElapsedTimer clock;
    clock.start();
    window = winCopyRgPaire();
    window->open();
    for (;;) {
        if (window->windowHandle() && window->windowHandle()->isExposed() && !busy(*window)) {
            window->CopyRgPaireHTMLView()->document()->size();
            return double(clock.nsecsElapsed()) / 1e6;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

// Runs the event loop for ms, idle between events.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done says so, idle between events.
template<typename Done>
void runUntil(const Done& done)
{
    QTimer tick;
    tick.start(5);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The notes of the card games in folders, one after another, each closed
// closeAfterMs after it shows.
int openInARow(const QStringList& folders, int closeAfterMs)
{
    DialogsTestHost host;
    const long before = peakKilobytes();
    QString shown;
    for (const QString& folder : folders) {
        QPointer<brindlex::WinCopyRgPaire> window;
        shown += QStringLiteral(" %1").arg(showNote(host, folder, window) / 1e3, 0, 'f', 2);
        runFor(closeAfterMs);
        delete window;
    }
    // The last note's decode, if it runs on, peaks on its own.
    runFor(3000);
    std::printf("shown after (s):%s  peak %7.1f MB  (before %6.1f MB)\n", qPrintable(shown),
                peakKilobytes() / 1024.0, before / 1024.0);
    return 0;
}

// The note of the card game in closed, closed closeAfterMs after it shows,
// then the note of next: the time from that note shown to its pictures in
// place, and the peak once the closed note's decode has ended.
int nextAfterClosed(const QString& closed, const QString& next, int closeAfterMs)
{
    DialogsTestHost host;
    const long before = peakKilobytes();
    QPointer<brindlex::WinCopyRgPaire> window;
    showNote(host, closed, window);
    runFor(closeAfterMs);
    delete window;
    showNote(host, next, window);
    QElapsedTimer clock;
    clock.start();
    while (decoding(*window->CopyRgPaireHTMLView()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double inPlace = double(clock.nsecsElapsed()) / 1e9;
    const bool closedStillDecoding = brindlex::notices::NoteDecoder::instance().counts().running > 0;
    while (brindlex::notices::NoteDecoder::instance().counts().running > 0)
        runFor(50);
    std::printf("next note's picture in place %.3f s after it showed (the closed note's decode %s then)  "
                "peak %7.1f MB  (before %6.1f MB)\n",
                inPlace, closedStillDecoding ? "still running" : "ended", peakKilobytes() / 1024.0, before / 1024.0);
    delete window;
    return 0;
}

// Opens the note of the card game in folder, and quits the program quitAfterMs
// after it shows, through the application's own end; prints the monotonic
// time of the quit.
int quitAfterShowing(const QString& folder, int quitAfterMs)
{
    DialogsTestHost host;
    QPointer<brindlex::WinCopyRgPaire> window;
    QTimer::singleShot(0, [&] {
        showNote(host, folder, window);
        QTimer::singleShot(quitAfterMs, [] {
            std::printf("%.3f\n", monotonicMs());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
    return QCoreApplication::exec();
}

// The note of one picture without a width: how it is laid out, and what the
// window shows of it, while it is decoded and once it is there.
int pictureWithoutWidth(const QString& folder)
{
    DialogsTestHost host;
    QPointer<brindlex::WinCopyRgPaire> window;
    const double shownMs = showNote(host, folder, window);
    brindlex::NoteHtmlView* view = window->CopyRgPaireHTMLView();
    const auto look = [&] {
        const QImage seen = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int white = 0;
        int picture = 0;
        for (int y = 0; y < seen.height(); ++y) {
            for (int x = 0; x < seen.width(); ++x) {
                const QColor colour = seen.pixelColor(x, y);
                white += colour == QColor(Qt::white) ? 1 : 0;
                picture += testsupport::nearColour(colour, testsupport::kBigPictureRest)
                        || testsupport::nearColour(colour, testsupport::kBigPictureCorner) ? 1 : 0;
            }
        }
        return QStringLiteral("%1% white, %2% of the picture's colours")
            .arg(100.0 * white / (seen.width() * seen.height()), 0, 'f', 1)
            .arg(100.0 * picture / (seen.width() * seen.height()), 0, 'f', 1);
    };
    const QSizeF laidOut = view->document()->size();
    const QString waiting = look();
    QElapsedTimer clock;
    clock.start();
    while (decoding(*view))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    runFor(100);
    std::printf("shown %.2f s, note laid out %.0f x %.0f, while decoded: %s; in place %.2f s later: %s, "
                "note laid out %.0f x %.0f\n",
                shownMs / 1e3, laidOut.width(), laidOut.height(), qPrintable(waiting), clock.elapsed() / 1e3,
                qPrintable(look()), view->document()->size().width(), view->document()->size().height());
    return 0;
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
        if (shownMs < 0 && window->windowHandle() && window->windowHandle()->isExposed() && !busy(*window)) {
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

// The share of picture near colour, in percent.
double sharePercent(const QImage& picture, const QColor& colour)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    qint64 near = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        near += std::count_if(line, line + image.width(), [&colour](QRgb pixel) {
            return testsupport::nearColour(QColor(pixel), colour);
        });
    }
    return 100.0 * double(near) / (double(image.width()) * image.height());
}

// Opens the note of a shape in folder (its NotesCartes/Chat.html, or
// Chat.txt), as the game does once a pair is found, and prints what it cost
// the main thread until 2 s after the note shows and its pictures are in
// place, how it shows, what a window 200 pixels narrower costs it, and the
// process's peak memory.
int openShape(const QString& folder)
{
    using namespace brindlex;
    DialogsTestHost host;
    host.dossJeuCourant = QFileInfo(folder);
    const QString html = folder + QStringLiteral("/NotesCartes/Chat.html");
    host.fichWinCopRight = QFileInfo(QFile::exists(html) ? html : folder + QStringLiteral("/NotesCartes/Chat.txt"));
    const long before = peakKilobytes();
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuBefore = testsupport::threadWorkMs();
    QPointer<WinCopyRgPaire> window = winCopyRgPaire();
    window->open();
    NoteHtmlView* view = window->CopyRgPaireHTMLView();
    double windowShown = -1;
    runUntil([&] {
        if (windowShown < 0 && window->windowHandle() && window->windowHandle()->isExposed())
            windowShown = double(clock.nsecsElapsed()) / 1e6;
        return windowShown >= 0 && !busy(*window);
    });
    view->document()->size();
    window->CopyRgPaireTxt()->document()->size();
    const double noteShown = double(clock.nsecsElapsed()) / 1e6;
    runUntil([&] { return !decoding(*view); });
    const double inPlace = double(clock.nsecsElapsed()) / 1e6;
    runFor(2000);
    const double cpuOpening = double(testsupport::threadWorkMs() - cpuBefore);
    const bool asText = window->CopyRgPaireTxt()->isVisible();
    const bool tooLong = asText && window->CopyRgPaireTxt()->toPlainText().contains(QStringLiteral("trop long"));
    const QImage seen = window->grab().toImage();

    const qint64 cpuBeforeResize = testsupport::threadWorkMs();
    window->resize(window->width() - 200, window->height());
    QCoreApplication::processEvents();
    runUntil([&] { return !busy(*window); });
    view->document()->size();
    window->CopyRgPaireTxt()->document()->size();
    runFor(1000);
    const double cpuResize = double(testsupport::threadWorkMs() - cpuBeforeResize);
    std::printf("main thread %6.2f s  window %5.2f s  note %5.2f s  pictures %5.2f s  %s  green %4.1f%% red %4.1f%% "
                "cream %4.1f%%  narrower: main thread %5.2f s  peak %6.1f MB (before %5.1f MB)\n",
                cpuOpening / 1e3, windowShown / 1e3, noteShown / 1e3, inPlace / 1e3,
                asText ? (tooLong ? "as text, cut" : "as text") : "as HTML",
                sharePercent(seen, testsupport::kOrdinaryHighlight), sharePercent(seen, testsupport::kOrdinaryTitle),
                sharePercent(seen, testsupport::kOrdinaryBody), cpuResize / 1e3, peakKilobytes() / 1024.0,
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
    if (args.size() >= 3 && args.at(1) == QLatin1String("--in-a-row"))
        return openInARow(args.mid(2), 1000);
    if (args.size() >= 3 && args.at(1) == QLatin1String("--quit"))
        return quitAfterShowing(args.at(2), 500);
    if (args.size() >= 3 && args.at(1) == QLatin1String("--no-width"))
        return pictureWithoutWidth(args.at(2));
    if (args.size() >= 4 && args.at(1) == QLatin1String("--next-after-closed"))
        return nextAfterClosed(args.at(2), args.at(3), 1000);
    if (args.size() >= 3 && args.at(1) == QLatin1String("--shape"))
        return openShape(args.at(2));

    QTemporaryDir dir;
    std::printf("making the notes...\n");
    std::fflush(stdout);
    if (!makeNotes(dir.path())) {
        std::printf("the notes could not be made\n");
        return 1;
    }
    QStringList inARow;
    for (int i = 0; i < 5; ++i)
        inARow << dir.filePath(QStringLiteral("big%1").arg(i));
    struct Case
    {
        const char* name;
        const char* title;
        QStringList arguments;
    };
    const auto note = [&dir](const char* folder) { return QStringList {"--note", dir.filePath(QLatin1String(folder))}; };
    const auto shape = [&dir](const char* folder) { return QStringList {"--shape", dir.filePath(QLatin1String(folder))}; };
    const Case cases[] = {
        {"text", "the yardstick: a note of text alone", note("text")},
        {"twelve", "12 distinct grey PNGs of 20000x10000", note("twelve")},
        {"three", "3 distinct grey PNGs of 20000x10000", note("three")},
        {"queries", "6 <img> of one such PNG, each with a query", note("queries")},
        {"links", "50 hard links of one 8 MP JPEG", note("links")},
        {"sheets", "300 links with queries to a 4 MB sheet", note("sheets")},
        {"selfimport", "a sheet importing itself 3000 times", note("selfimport")},
        {"paragraphs", "2000 paragraphs, no style", note("paragraphs")},
        {"rulesbound", "2000 paragraphs, 330 rules \"*\" linked", note("rulesbound")},
        {"rules4mb", "2000 paragraphs, 181,818 rules linked (4 MB)", note("rules4mb")},
        {"rules1mb", "2000 paragraphs, 45,454 rules linked (1 MB)", note("rules1mb")},
        {"rulesinline", "2000 paragraphs, 181,818 rules in <style>", note("rulesinline")},
        {"nowidth", "a 3000x2000 PNG without a width", QStringList {"--no-width", dir.filePath("nowidth")}},
        {"nowidthafter", "the same after the text's paragraph",
         QStringList {"--no-width", dir.filePath("nowidthafter")}},
        {"inarow", "5 notes of a 100 MP 16-bit PNG, closed at 1 s", QStringList {"--in-a-row"} + inARow},
        {"quit", "a quit 0.5 s after a 100 MP 16-bit PNG's note", QStringList {"--quit", dir.filePath("quit")}},
        {"closedgif", "a 50x50 note after a closed 20000x10000 GIF's",
         QStringList {"--next-after-closed", dir.filePath("gif"), dir.filePath("small")}},
        {"closedtiff", "a 50x50 note after a closed one-strip TIFF's",
         QStringList {"--next-after-closed", dir.filePath("tiff"), dir.filePath("small")}},
        {"ordinary200", "ordinary note, 200 paragraphs, sheet linked", shape("ordinary200")},
        {"ordinary2000", "ordinary note, 2000 paragraphs, sheet linked", shape("ordinary2000")},
        {"ordinaryinline200", "ordinary note, 200 paragraphs, own sheet", shape("ordinaryinline200")},
        {"ordinaryinline2000", "ordinary note, 2000 paragraphs, own sheet", shape("ordinaryinline2000")},
        {"divs1400", "a span in 1400 nested <div>, 2 rules", shape("divs1400")},
        {"divs1000", "a span in 1000 nested <div>, 2 rules", shape("divs1000")},
        {"classes", "200 <p> of 2000 classes, 3000 rules", shape("classes")},
        {"titles", "200 <p> titles of 2000 words, 3000 [~=]", shape("titles")},
        {"tables20", "20 nested tables", shape("tables20")},
        {"longword", "2,000,000 letters without a space, HTML", shape("longword")},
        {"longwordtxt", "2,000,000 letters without a space, .txt", shape("longwordtxt")},
        {"table5000", "a table of 5000 rows of 3 cells", shape("table5000")},
        {"arrivals", "10,000 paragraphs, 12 pictures at another size", shape("arrivals")},
        {"chain3", "ordinary note, its sheet at the end of 3 imports", shape("chain3")},
        {"chain50", "ordinary note, its sheet at the end of 50 imports", shape("chain50")},
        {"imports150000", "150,000 imports of missing sheets (3.9 MB)", shape("imports150000")},
        {"importsone140000", "140,000 imports of one sheet (3.9 MB)", shape("importsone140000")},
        {"backgrounds70000", "70,000 missing background pictures (3.8 MB)", shape("backgrounds70000")},
    };
    const QStringList chosen = args.mid(1);
    int status = 0;
    for (const Case& one : cases) {
        if (!chosen.isEmpty() && !chosen.contains(QLatin1String(one.name)))
            continue;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), one.arguments);
        child.waitForFinished(-1);
        const double endedMs = monotonicMs();
        QByteArray line = child.readAllStandardOutput().trimmed();
        if (one.arguments.first() == QLatin1String("--quit"))
            line = QByteArray("the process ended ") + QByteArray::number((endedMs - line.toDouble()) / 1e3, 'f', 2)
                + " s after the quit";
        std::printf("%-46s %s\n", one.title, child.exitCode() == 0 ? line.constData() : "FAILED");
        std::fflush(stdout);
        status |= child.exitCode();
    }
    return status;
}
