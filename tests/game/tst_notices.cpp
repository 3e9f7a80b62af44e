// The notice window: finding and reading a card game's copyright notice and
// its pair notes, their views, places and sizes, the links of a plain text,
// the HTML view's limits and the window's closing.

#include "DialogsTestHost.h"
#include "PlatformDoubles.h"

#include "windows/NoteDecoder.h"
#include "windows/NoteLayout.h"
#include "windows/NoteText.h"
#include "windows/NoticeReader.h"
#include "windows/WinCopyRgPaire.h"

#include "Fncts/Flags.h"
#include "FolderFixtures.h"
#include "BigPictures.h"
#include "ExchangeAtOpen.h"
#include "Localisation.h"
#include "ReadFile.h"
#include "SoundFixtures.h"
#include "NoteShapes.h"
#include "TestParts.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <thread>
#include <time.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brindlex;
using notices::NoticeLink;

Q_DECLARE_METATYPE(std::vector<NoticeLink>)

namespace {

const QString kReadError = QStringLiteral("### Error while reading Text file !!! ###");

// The characters of the text area that are bold, as one text.
QString boldText(const QTextEdit* edit)
{
    QString bold;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().fontWeight() == QFont::Bold)
                bold += it.fragment().text();
        }
    }
    return bold;
}

// A forged JPEG's data ends long before the size its header claims: Qt's
// decoder says so each time, as meant.
void quietForgedJpegs()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg.warning=false"));
}

// The process's resident memory, in KB.
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    return status.readAll().split(' ').value(1).toLong() * (::sysconf(_SC_PAGESIZE) / 1024);
}

// How many pixels of picture are exactly colour.
int pixelsOf(const QImage& picture, const QColor& colour)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = colour.rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        count += int(std::count(line, line + image.width(), wanted));
    }
    return count;
}

// Counts, through the system, what is done to the files of a folder from
// its making on: counted is an inotify mask (IN_OPEN, IN_ACCESS for a read).
// Opens and closes are watched too, so that the system does not merge two
// reads of one file into one event.
class FolderEvents
{
public:
    FolderEvents(const QString& folder, uint32_t counted)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , m_counted(counted)
    {
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), counted | IN_OPEN | IN_CLOSE);
    }
    ~FolderEvents()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    bool watching() const { return m_fd >= 0; }

    // The events of each file name since the last call.
    QMap<QString, int> taken()
    {
        QMap<QString, int> counts;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && (event->mask & m_counted) != 0)
                    counts[QFile::decodeName(event->name)] += 1;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return counts;
    }

private:
    int m_fd;
    uint32_t m_counted;
};

// Waits without sleeping, and without the event loop, until done says so:
// false when two minutes pass first.
template<typename Done>
bool spinUntil(const Done& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // Ten times what the longest decode of these tests takes on a quiet
        // machine (a GIF of a 20000 x 10000 screen, 5 to 8 s).
        if (clock.elapsed() > 120000)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Watches a note being opened, so that a fault ends the test rather than the
// machine. Once bound has passed, it opens the write end of fifo, again and
// again: that lets go a reader left waiting on it, and does nothing when
// nobody waits there. And the test ends at once when the process grows by
// 2 GB, as a read without end makes it, or when the thread that made the
// watch (the main thread) has worked heldBound within it: an opening that
// works for minutes would hold the test as long. That is the thread's own
// time at work, which a busy machine does not stretch as it stretches the
// clock's.
class OpeningWatch
{
public:
    OpeningWatch(const QString& fifo, std::chrono::milliseconds bound,
                 std::chrono::milliseconds heldBound = std::chrono::minutes(10))
        : m_fifo(QFile::encodeName(fifo))
        , m_mainClock(threadClock())
        , m_thread([this, bound, heldBound] { watch(bound, heldBound); })
    {
    }
    ~OpeningWatch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    OpeningWatch(const OpeningWatch&) = delete;
    OpeningWatch& operator=(const OpeningWatch&) = delete;

    // Whether a reader of the FIFO had to be let go.
    bool letGo() const { return m_letGo; }

private:
    // The clock of the calling thread's time at work.
    static clockid_t threadClock()
    {
        clockid_t clock = CLOCK_MONOTONIC;
        if (::pthread_getcpuclockid(::pthread_self(), &clock) != 0)
            qFatal("No clock of the thread's time at work");
        return clock;
    }
    std::chrono::nanoseconds mainThreadWork() const
    {
        timespec now {};
        ::clock_gettime(m_mainClock, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    }

    void watch(std::chrono::milliseconds bound, std::chrono::milliseconds heldBound)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto workedBefore = mainThreadWork();
        const long before = residentKilobytes();
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            m_wake.wait_for(lock, std::chrono::milliseconds(50));
            if (residentKilobytes() - before > 2L * 1024 * 1024)
                qFatal("The note's opening grew by 2 GB: a read without end");
            if (!m_done && mainThreadWork() - workedBefore > heldBound)
                qFatal("The note's opening kept the main thread at work more than %lld ms", qint64(heldBound.count()));
            if (std::chrono::steady_clock::now() - start < bound)
                continue;
            const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_letGo = true;
                ::close(fd);
            }
        }
    }

    const QByteArray m_fifo;
    const clockid_t m_mainClock;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_letGo = false;
    std::thread m_thread;
};

// How many pixels of picture are near colour, as text drawn in it is.
int pixelsNear(const QImage& picture, const QColor& colour)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        count += int(std::count_if(line, line + image.width(), [&colour](QRgb pixel) {
            return std::abs(qRed(pixel) - colour.red()) < 60 && std::abs(qGreen(pixel) - colour.green()) < 60
                && std::abs(qBlue(pixel) - colour.blue()) < 60;
        }));
    }
    return count;
}

// The note layout processes of this process, ended ones that nobody has
// waited for included.
QList<pid_t> layoutProcessIds()
{
    QList<pid_t> ids;
    const QByteArray parent = QByteArray::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (line.contains("(BrindlexNote)") && fields.size() > 1 && fields.at(1) == parent)
            ids.append(pid_t(entry.toInt()));
    }
    return ids;
}

int layoutProcesses()
{
    return int(layoutProcessIds().size());
}

// The processor time of this process's threads but the calling one.
qint64 otherThreadsWorkMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000 - testsupport::threadWorkMs();
}

// The most processor time a note's decodes may take together: ten times what
// a quiet machine needs for the largest pictures of these tests (a 16-bit PNG
// of 100 MP, 4.4 s; a progressive JPEG of 135 MP, 3.0 s), which took up to
// 14.2 s beside a busy loop per core and the suite.
constexpr qint64 kDecodesWorkBoundMs = 50000;

// Waits until the pictures of view are decoded; the processor time that their
// decodes took, or nothing when it passed kDecodesWorkBoundMs first, or when
// the workers stood still for testsupport::kWaitBoundMs (a decode stopped
// without its end). It bounds the decodes' work rather than the wait, which a
// busy machine stretches: the decodes above took 10 to 14 s beside a busy
// loop per core, up to 70 s beside the suite too.
std::optional<qint64> decodesWork(const NoteHtmlView& view)
{
    const qint64 before = otherThreadsWorkMs();
    qint64 work = 0;
    // Where the workers' time last moved, by 10 ms at least: each reading
    // of it is a millisecond off either way.
    qint64 moved = 0;
    QElapsedTimer still;
    still.start();
    testsupport::waitUntil(
        [&] {
            work = otherThreadsWorkMs() - before;
            if (work - moved >= 10) {
                moved = work;
                still.restart();
            }
            return !view.picturesDecoding() || work > kDecodesWorkBoundMs
                || still.elapsed() > testsupport::kWaitBoundMs;
        },
        -1);
    if (view.picturesDecoding())
        return std::nullopt;
    return std::max<qint64>(work, 0);
}

// count rules that colour the paragraphs colour, as a sheet's text.
QByteArray paragraphRules(int count, const char* colour)
{
    QByteArray rules;
    for (int i = 0; i < count; ++i)
        rules += QByteArray("p { color: ") + colour + "; }\n";
    return rules;
}

} // namespace

class TestNotices : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogsTestHost> m_host;
    std::unique_ptr<testsupport::ScriptedDialogs> m_dialogs;
    std::unique_ptr<testsupport::CountingBeeper> m_beeper;
    std::unique_ptr<testsupport::RecordingLauncher> m_launcher;
    std::unique_ptr<testsupport::FakeScreen> m_screen;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_main;

    QString game() const { return m_dir->filePath(QStringLiteral("Classic")); }

    // A new notice window over the test host.
    QPointer<WinCopyRgPaire> open()
    {
        WinCopyRgPaire* window = winCopyRgPaire();
        return window;
    }

    // Whether the note of window shows, as HTML or as text, within two
    // minutes: it is read and laid out away from the window first, in a
    // fraction of a second on a quiet machine, 2 s for one past its budget,
    // seconds for the ordinary note of 2000 paragraphs in this build (its
    // reading on the worker slowed by the sanitizers); beside other tests on
    // a machine at load 50, that note took 110 s. Its process's questions are
    // answered at once, where QTest::qWaitFor would answer one every 10 ms (a
    // note of 3000 sheets would take 30 s).
    static bool settled(const WinCopyRgPaire* window)
    {
        return testsupport::waitUntil([window] { return !window->busy(); }, 120000);
    }

    // testsupport::waitUntil, within a minute.
    template<typename Done>
    static bool runUntil(const Done& done)
    {
        return testsupport::waitUntil(done, 60000);
    }

    // A new notice window over the test host, once its notice shows: a text
    // read from a file is shown first by its layout process, away from the
    // window.
    QPointer<WinCopyRgPaire> openRead()
    {
        QPointer<WinCopyRgPaire> window = open();
        if (!settled(window))
            qWarning("The notice did not show within two minutes");
        return window;
    }

    // A new notice window over the test host, shown, once its note shows.
    QPointer<WinCopyRgPaire> openSettled()
    {
        QPointer<WinCopyRgPaire> window = open();
        window->open();
        if (!settled(window))
            qWarning("The note did not show within two minutes");
        return window;
    }

private slots:
    void init()
    {
        m_host = std::make_unique<DialogsTestHost>();
        m_dialogs = std::make_unique<testsupport::ScriptedDialogs>();
        m_beeper = std::make_unique<testsupport::CountingBeeper>();
        m_launcher = std::make_unique<testsupport::RecordingLauncher>();
        m_screen = std::make_unique<testsupport::FakeScreen>(QSize(1280, 800));
        m_dir = std::make_unique<QTemporaryDir>();
        m_main = std::make_unique<QWidget>();
        m_main->setGeometry(100, 60, 832, 600);
        m_host->main = m_main.get();
        QDir().mkpath(game());
        m_host->dossJeuCourant = QFileInfo(game());
        Fncts::DrapMenu = true;
    }

    void cleanup()
    {
        delete winCopyRgPaire();
        m_main.reset();
        m_dir.reset();
        m_screen.reset();
        m_launcher.reset();
        m_beeper.reset();
        m_dialogs.reset();
        m_host.reset();
    }

    // Links of a plain text.

    void links_foundInText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<NoticeLink>>("links");
        QTest::newRow("none") << "Pas de lien ici." << std::vector<NoticeLink> {};
        QTest::newRow("empty") << "" << std::vector<NoticeLink> {};
        QTest::newRow("http then https")
            << "a http://x.fr b https://y.fr"
            << std::vector<NoticeLink> {{2, 14, "http://x.fr"}, {16, 29, "https://y.fr"}};
        QTest::newRow("closing sign and full stop belong to it")
            << "Voir http://a.fr/x). Fin"
            << std::vector<NoticeLink> {{5, 21, "http://a.fr/x)."}};
        QTest::newRow("ends before an accent") << "http://a.fr/é" << std::vector<NoticeLink> {{0, 13, "http://a.fr/"}};
        QTest::newRow("ends before a line end") << "http://a.fr\rsuite" << std::vector<NoticeLink> {{0, 12, "http://a.fr"}};
        QTest::newRow("bare prefix") << "https:// x" << std::vector<NoticeLink> {{0, 9, "https://"}};
        QTest::newRow("address inside an address")
            << "http://a.fr/?u=http://b.fr"
            << std::vector<NoticeLink> {{0, 27, "http://a.fr/?u=http://b.fr"}, {15, 27, "http://b.fr"}};
        QTest::newRow("capital prefix") << "HTTPS://A.FR" << std::vector<NoticeLink> {{0, 13, "HTTPS://A.FR"}};
    }

    void links_foundInText()
    {
        QFETCH(QString, text);
        QFETCH(std::vector<NoticeLink>, links);
        QCOMPARE(notices::findLinks(text), links);
    }

    void release_opensOrSelects_data()
    {
        // "ab http://x.fr cd": the link is at positions 4 to 14.
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("release");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("start"); // -1: the start is kept
        QTest::addColumn<int>("length");
        QTest::newRow("click on the first character") << 4 << 4 << "http://x.fr" << -1 << 0;
        QTest::newRow("click just after the link") << 15 << 15 << "" << -1 << 0;
        QTest::newRow("last character, release on the next") << 14 << 15 << "http://x.fr" << -1 << 0;
        QTest::newRow("two characters further selects") << 5 << 7 << "" << 4 << 3;
        QTest::newRow("same character outside") << 1 << 1 << "" << -1 << 0;
        QTest::newRow("drag from right to left") << 7 << 2 << "" << 1 << 6;
    }

    void release_opensOrSelects()
    {
        QFETCH(int, press);
        QFETCH(int, release);
        QFETCH(QString, link);
        QFETCH(int, start);
        QFETCH(int, length);
        const notices::ReleaseAction action =
            notices::releaseAction(notices::findLinks(QStringLiteral("ab http://x.fr cd")), press, release);
        QCOMPARE(action.link.value_or(QString()), link);
        QCOMPARE(action.selectionStart.value_or(-1), start);
        QCOMPARE(action.selectionLength, length);
    }

    void release_onSharedCharacterOpensOuterLink()
    {
        const auto links = notices::findLinks(QStringLiteral("http://a.fr/?u=http://b.fr"));
        QCOMPARE(notices::releaseAction(links, 20, 20).link.value_or(QString()),
                 QStringLiteral("http://a.fr/?u=http://b.fr"));
    }

    // The copyright notice.

    void copyright_fileChosen_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("settled");
        QTest::newRow("txt before the bare name") << QStringList {"Copyright.txt", "Copyright"} << "Copyright.txt"
                                                  << "Copyright.txt";
        QTest::newRow("bare name") << QStringList {"Copyright"} << "Copyright" << "Copyright";
        QTest::newRow("none") << QStringList {} << Localisation::Txt_PasInfoCopyright() << "Copyright";
    }

    void copyright_fileChosen()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, shown);
        QFETCH(QString, settled);
        for (const QString& name : files)
            testsupport::writeFile(QDir(game()).filePath(name), name.toUtf8());
        m_host->fichWinCopRight = QFileInfo();
        QPointer<WinCopyRgPaire> window = openRead();
        QCOMPARE(window->CopyRgPaireTxt()->toPlainText(), shown);
        QCOMPARE(m_host->fichWinCopRight.fileName(), settled);
        QVERIFY(!window->DrapAffNoteCarte);
        QVERIFY(window->ChBoxNePluAff()->isHidden());
    }

    void copyright_windowFixedCentredTitleBoldAndLinked()
    {
        testsupport::writeFile(QDir(game()).filePath("Copyright.txt"), "Jeu Classic\r\nVoir https://a.fr\nFin");
        QPointer<WinCopyRgPaire> window = openRead();
        QCOMPARE(window->windowTitle(), Localisation::Apropos2_Title());
        QCOMPARE(window->size(), QSize(318, 203));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(window->x(), 100 + (832 - 318) / 2);
        QCOMPARE(boldText(window->CopyRgPaireTxt()), QStringLiteral("Jeu Classic"));
        QCOMPARE(window->CopyRgPaireTxt()->toPlainText(), QStringLiteral("Jeu Classic\nVoir https://a.fr\nFin"));
        QCOMPARE(window->Liens(), (std::vector<NoticeLink> {{17, 30, "https://a.fr"}}));
        QTextCursor cursor(window->CopyRgPaireTxt()->document());
        cursor.setPosition(18);
        QVERIFY(cursor.charFormat().fontUnderline());
        QCOMPARE(cursor.charFormat().foreground().color(), QColor(0, 0, 255));
    }

    void copyright_withoutLineEndAllBold_emptyNothingBold()
    {
        testsupport::writeFile(QDir(game()).filePath("Copyright.txt"), "Une seule ligne");
        QPointer<WinCopyRgPaire> window = openRead();
        QCOMPARE(boldText(window->CopyRgPaireTxt()), QStringLiteral("Une seule ligne"));
        delete window;

        testsupport::writeFile(QDir(game()).filePath("Copyright.txt"), "");
        window = openRead();
        QVERIFY(window->CopyRgPaireTxt()->toPlainText().isEmpty());
        QVERIFY(boldText(window->CopyRgPaireTxt()).isEmpty());
    }

    void copyright_linkFollowedToTarget()
    {
        const QString target = m_dir->filePath(QStringLiteral("ailleurs/notice.txt"));
        testsupport::writeFile(target, "Ailleurs");
        QVERIFY(QFile::link(target, QDir(game()).filePath("Copyright.txt")));
        QPointer<WinCopyRgPaire> window = openRead();
        QCOMPARE(window->CopyRgPaireTxt()->toPlainText(), QStringLiteral("Ailleurs"));
        QCOMPARE(m_host->fichWinCopRight.absoluteFilePath(), QFileInfo(target).absoluteFilePath());
    }

    void copyright_missingFolderShowsNoInformation()
    {
        m_host->dossJeuCourant = QFileInfo(m_dir->filePath(QStringLiteral("Absent")));
        QPointer<WinCopyRgPaire> window = open();
        QCOMPARE(window->CopyRgPaireTxt()->toPlainText(), Localisation::Txt_PasInfoCopyright());
        QCOMPARE(boldText(window->CopyRgPaireTxt()), Localisation::Txt_PasInfoCopyright());
        QVERIFY(m_host->fichWinCopRight.filePath().isEmpty());
    }

    // A notice that is a device or a FIFO is refused at once, never waited on.
    void notice_specialFileRefusedAtOnce_data()
    {
        QTest::addColumn<bool>("pairNote");
        QTest::addColumn<bool>("fifo");
        QTest::newRow("copyright linked to /dev/zero") << false << false;
        QTest::newRow("copyright FIFO") << false << true;
        QTest::newRow("pair note linked to /dev/zero") << true << false;
        QTest::newRow("pair note FIFO") << true << true;
    }

    void notice_specialFileRefusedAtOnce()
    {
        QFETCH(bool, pairNote);
        QFETCH(bool, fifo);
        const QString path = pairNote ? QDir(game()).filePath("NotesCartes/Chat.txt")
                                      : QDir(game()).filePath("Copyright.txt");
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        m_host->fichWinCopRight = pairNote ? QFileInfo(path) : QFileInfo();

        QElapsedTimer clock;
        clock.start();
        QPointer<WinCopyRgPaire> window = open();
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(window->CopyRgPaireTxt()->toPlainText(),
                 pairNote ? kReadError : Localisation::Txt_PasInfoCopyright());
        if (pairNote)
            QCOMPARE(window->windowTitle(), QStringLiteral("Chat"));
    }

    void reader_refusesTooLargeFile()
    {
        const QString path = m_dir->filePath(QStringLiteral("grand.txt"));
        testsupport::writeFile(path, QByteArray(100, 'a'));
        QByteArray bytes;
        QCOMPARE(notices::readRegularFile(path, 99, bytes), notices::ReadStatus::TooLarge);
        QCOMPARE(notices::readRegularFile(path, 100, bytes), notices::ReadStatus::Ok);
        QCOMPARE(bytes.size(), 100);
        QCOMPARE(notices::readRegularFile(m_dir->filePath("absent"), 100, bytes), notices::ReadStatus::Missing);
    }

    // Pair notes.

    void pairNote_foundInNotesFolder_data()
    {
        QTest::addColumn<int>("taille");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QString>("found"); // relative to the card game
        QTest::addColumn<bool>("exists");
        QTest::newRow("txt first") << 0 << QStringList {"NotesCartes/Chat.txt", "NotesCartes/Chat.htm"} << "Chat"
                                   << "NotesCartes/Chat.txt" << true;
        QTest::newRow("htm before html") << 0 << QStringList {"NotesCartes/Chat.html", "NotesCartes/Chat.htm"}
                                         << "Chat" << "NotesCartes/Chat.htm" << true;
        QTest::newRow("sized folder") << 14 << QStringList {"NotesCartes#14/Chat.html", "NotesCartes/Chat.txt"}
                                      << "Chat" << "NotesCartes#14/Chat.html" << true;
        QTest::newRow("none: the last one tried") << 0 << QStringList {} << "Chat" << "NotesCartes/Chat.html"
                                                  << false;
        QTest::newRow("name beginning with a colon") << 0 << QStringList {"NotesCartes/:Lion.txt"} << ":Lion"
                                                     << "NotesCartes/:Lion.txt" << true;
        QTest::newRow("no notes") << -1 << QStringList {"NotesCartes/Chat.txt"} << "Chat" << "" << false;
        QTest::newRow("name with a slash") << 0 << QStringList {"NotesCartes/Chat.txt"} << "../NotesCartes/Chat"
                                           << "" << false;
    }

    void pairNote_foundInNotesFolder()
    {
        QFETCH(int, taille);
        QFETCH(QStringList, files);
        QFETCH(QString, pair);
        QFETCH(QString, found);
        QFETCH(bool, exists);
        for (const QString& file : files)
            testsupport::writeFile(QDir(game()).filePath(file), "note");
        const notices::PairNote note = notices::findPairNote(QFileInfo(game()), qint16(taille), pair);
        QCOMPARE(note.exists, exists);
        QCOMPARE(note.file.filePath(), found.isEmpty() ? QString() : QDir(game()).filePath(found));
    }

    void pairNote_viewTitleAndTextSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("taille");
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("txt, size 0") << "Chat.txt" << 0 << false << "Chat" << 11;
        QTest::newRow("txt, size 14") << "Chat.txt" << 14 << false << "Chat" << 14;
        QTest::newRow("capital TXT") << "Chat.TXT" << 14 << false << "Chat" << 14;
        QTest::newRow("htm") << "Chien.htm" << 14 << true << "Chien" << 11;
        QTest::newRow("html") << "Chien.html" << 14 << true << "Chien" << 11;
    }

    void pairNote_viewTitleAndTextSize()
    {
        QFETCH(QString, name);
        QFETCH(int, taille);
        QFETCH(bool, html);
        QFETCH(QString, title);
        QFETCH(int, pointSize);
        const QString path = QDir(game()).filePath("NotesCartes/" + name);
        testsupport::writeFile(path, html ? "<p>Un <a href=\"https://a.fr\">chien</a> http://b.fr</p>" : "Un chat\nhttp://b.fr");
        m_host->fichWinCopRight = QFileInfo(path);
        m_host->taillTextPaire = qint16(taille);
        QPointer<WinCopyRgPaire> window = openRead();
        QVERIFY(window->DrapAffNoteCarte);
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(window->CopyRgPaireHTMLView()->isHidden(), !html);
        QCOMPARE(window->CopyRgPaireTxt()->isHidden(), html);
        QCOMPARE(window->Liens().empty(), html);
        QCOMPARE(window->CopyRgPaireTxt()->font().pixelSize(), pointSize);
        QCOMPARE(window->CopyRgPaireHTMLView()->geometry(), window->CopyRgPaireTxt()->geometry());
        QVERIFY(!window->ChBoxNePluAff()->isHidden());
        QVERIFY(window->maximumSize().width() > 318);
        QVERIFY(m_dialogs->plainMessages.isEmpty());
    }

    void pairNote_missingFileShowsError()
    {
        m_host->fichWinCopRight = QFileInfo(QDir(game()).filePath("NotesCartes/Absent.txt"));
        m_host->taillTextPaire = 14;
        m_host->wcopRgPair = {-1, -1, -1, -1};
        QPointer<WinCopyRgPaire> window = open();
        QCOMPARE(window->windowTitle(), QStringLiteral("### Error ###"));
        QCOMPARE(window->CopyRgPaireTxt()->toPlainText(), kReadError);
        QCOMPARE(window->CopyRgPaireTxt()->font().pixelSize(), 11);
        QCOMPARE(window->size(), QSize(318, 203));
        QCOMPARE(m_host->wcopRgPair, (std::array<qint64, 4> {-1, -1, -1, -1}));
    }

    void pairNote_unknownEndingReportedThenShownAsText()
    {
        const QString path = QDir(game()).filePath("NotesCartes/Chat.rtf");
        testsupport::writeFile(path, "Texte");
        m_host->fichWinCopRight = QFileInfo(path);
        QPointer<WinCopyRgPaire> window = openRead();
        QCOMPARE(window->windowTitle(), QStringLiteral("Error"));
        QCOMPARE(m_dialogs->plainMessages,
                 QStringList {"Error ! Please contact the authors.\nWinCopyRgPaire.Open, which extension of 'Chat.rtf' ?"});
        QCOMPARE(window->CopyRgPaireTxt()->toPlainText(), QStringLiteral("Texte"));
    }

    void pairNote_savedPlaceOrDefaults_data()
    {
        // Screen 1280 x 800; main window at 100, 60, 832 wide.
        QTest::addColumn<QList<qint64>>("saved");
        QTest::addColumn<QList<qint64>>("used");
        const QList<qint64> defaults {100 + (832 - 700) / 2, 50, 700, 730};
        QTest::newRow("none saved") << QList<qint64> {-1, -1, -1, -1} << defaults;
        QTest::newRow("top 37") << QList<qint64> {10, 37, 400, 300} << defaults;
        QTest::newRow("top 38") << QList<qint64> {10, 38, 400, 300} << QList<qint64> {10, 38, 400, 300};
        QTest::newRow("right edge on the screen's") << QList<qint64> {880, 40, 400, 300}
                                                    << QList<qint64> {880, 40, 400, 300};
        QTest::newRow("right edge one pixel beyond") << QList<qint64> {881, 40, 400, 300} << defaults;
        QTest::newRow("bottom beyond") << QList<qint64> {0, 500, 400, 301} << defaults;
    }

    void pairNote_savedPlaceOrDefaults()
    {
        QFETCH(QList<qint64>, saved);
        QFETCH(QList<qint64>, used);
        const QString path = QDir(game()).filePath("NotesCartes/Chat.txt");
        testsupport::writeFile(path, "Un chat");
        m_host->fichWinCopRight = QFileInfo(path);
        m_host->wcopRgPair = {saved[0], saved[1], saved[2], saved[3]};
        QPointer<WinCopyRgPaire> window = open();
        const QRect place = window->geometry();
        QCOMPARE((QList<qint64> {place.left(), place.top(), place.width(), place.height()}), used);
        QCOMPARE(m_host->wcopRgPair, (std::array<qint64, 4> {used[0], used[1], used[2], used[3]}));
    }

    // Closing.

    void close_pairNoteSavesPlaceAndStopsNotes_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("taille");
        QTest::newRow("ticked") << false << true << -1;
        QTest::newRow("unticked") << false << false << 12;
        QTest::newRow("preferences locked") << true << false << 12;
    }

    void close_pairNoteSavesPlaceAndStopsNotes()
    {
        QFETCH(bool, locked);
        QFETCH(bool, tick);
        QFETCH(int, taille);
        const QString path = QDir(game()).filePath("NotesCartes/Chat.txt");
        testsupport::writeFile(path, "Un chat");
        m_host->fichWinCopRight = QFileInfo(path);
        m_host->verrouPref = locked;
        m_host->taillTextPaire = 12;
        m_host->wcopRgPair = {10, 40, 500, 400};
        QPointer<WinCopyRgPaire> window = open();
        QCOMPARE(window->ChBoxNePluAff()->isHidden(), locked);
        window->ChBoxNePluAff()->setChecked(tick);
        window->setGeometry(20, 50, 600, 450);
        window->BoutonFermer()->click();
        QCOMPARE(m_host->wcopRgPair, (std::array<qint64, 4> {20, 50, 600, 450}));
        QCOMPARE(m_host->taillTextPaire, qint16(taille));
        QVERIFY(Fncts::DrapMenu);
        QTRY_VERIFY(window.isNull());
    }

    void close_copyrightKeepsSavedPlace()
    {
        m_host->wcopRgPair = {10, 40, 500, 400};
        m_host->taillTextPaire = 12;
        QPointer<WinCopyRgPaire> window = open();
        window->move(300, 300);
        window->BoutonFermer()->click();
        QCOMPARE(m_host->wcopRgPair, (std::array<qint64, 4> {10, 40, 500, 400}));
        QCOMPARE(m_host->taillTextPaire, qint16(12));
    }

    void close_otherRequestsRefusedWithBeep_data()
    {
        QTest::addColumn<bool>("menusBefore");
        QTest::newRow("menus on before") << true;
        QTest::newRow("menus off before") << false;
    }

    void close_otherRequestsRefusedWithBeep()
    {
        QFETCH(bool, menusBefore);
        Fncts::DrapMenu = menusBefore;
        QPointer<WinCopyRgPaire> window = open();
        QVERIFY(!Fncts::DrapMenu);
        QCOMPARE(window->DrapMenuTemp, menusBefore);
        window->open();
        QVERIFY(!window->close());
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(m_beeper->count.load(), 1);
        QVERIFY(window->isVisible());
        QVERIFY(!Fncts::DrapMenu);

        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!window->isVisible());
        QCOMPARE(bool(Fncts::DrapMenu), menusBefore);
    }

    void focus_goesToTheCornerAfterShowing()
    {
        QPointer<WinCopyRgPaire> window = open();
        window->open();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->CanvFocus()->hasFocus());
        window->BoutonFermer()->click();
    }

    void resize_controlsFollowTheirEdges()
    {
        const QString path = QDir(game()).filePath("NotesCartes/Chat.txt");
        testsupport::writeFile(path, "Un chat");
        m_host->fichWinCopRight = QFileInfo(path);
        m_host->wcopRgPair = {10, 40, 318, 203};
        QPointer<WinCopyRgPaire> window = open();
        window->open();
        window->resize(418, 303);
        QCOMPARE(window->CopyRgPaireTxt()->geometry(), QRect(20, 14, 378, 237));
        QCOMPARE(window->CopyRgPaireHTMLView()->geometry(), QRect(20, 14, 378, 237));
        QCOMPARE(window->BoutonFermer()->geometry().topLeft(), QPoint(303, 263));
        QCOMPARE(window->ChBoxNePluAff()->geometry(), QRect(20, 263, 271, 20));
        QCOMPARE(window->CanvFocus()->geometry().topLeft(), QPoint(388, 0));
        QCOMPARE(window->minimumSize(), QSize(318, 203));
        window->BoutonFermer()->click();
    }

    // A long text that its layout process shows within the bound shows
    // whole, its links marked and opened by a click, laid out at its area's
    // width whether a scroll bar shows or not, and at the new width once the
    // window is made narrower: 50 KB of words, as a ".txt" note and as the
    // text of an HTML note past its budget. Half a megabyte took its
    // process 0.23 to 0.33 s of the 0.5 s bound at load 12, and passed the
    // bound beside the whole suite; a tenth of it stays far within.
    void text_longShownWholeAtItsAreasWidth_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("html");
        QTest::newRow(".txt note") << "Chat.txt" << false;
        QTest::newRow("HTML note past its budget, shown as text") << "Chat.html" << true;
    }
    void text_longShownWholeAtItsAreasWidth()
    {
        QFETCH(QString, name);
        QFETCH(bool, html);
        QByteArray words;
        while (words.size() < 50'000)
            words += "le chat dort au soleil, le chien veille ";
        QByteArray note = "Voir https://a.fr/x, merci\n" + words;
        if (html) {
            // Within 1400 nested divisions that rules match, read past its budget.
            note = "<html><head><style>x div { color: red; } y div span { color: blue; }</style></head><body>"
                + QByteArray("<div>").repeated(1400) + "<p>Voir https://a.fr/x, merci</p><p>" + words + "</p>"
                + QByteArray("</div>").repeated(1400) + "</body></html>";
        }
        const QString path = QDir(game()).filePath("NotesCartes/" + name);
        QVERIFY(testsupport::writeFile(path, note));
        m_host->fichWinCopRight = QFileInfo(path);
        QPointer<WinCopyRgPaire> window = openSettled();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTextEdit* text = window->CopyRgPaireTxt();
        QVERIFY(text->isVisible() && !window->CopyRgPaireHTMLView()->isVisible());
        QCOMPARE(text->toPlainText(), QString::fromUtf8("Voir https://a.fr/x, merci\n" + (html ? words.trimmed() : words)));
        QCOMPARE(window->Liens(), (std::vector<NoticeLink> {{5, 21, "https://a.fr/x,"}}));
        QVERIFY(text->verticalScrollBar()->isVisible());
        QCOMPARE(text->document()->textWidth(), text->viewport()->width());

        QTextCursor cursor(text->document());
        cursor.setPosition(8);
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(cursor).center());
        QCOMPARE(m_launcher->urls, QList<QUrl> {QUrl("https://a.fr/x,")});

        const qint64 before = testsupport::threadWorkMs();
        window->resize(window->width() - 200, window->height());
        QVERIFY(runUntil([&window] { return !window->busy(); }));
        text->document()->size();
        QCoreApplication::processEvents();
        const qint64 narrower = testsupport::threadWorkMs() - before;
        qInfo("narrower: main thread %lld ms", narrower);
        QVERIFY2(narrower < testsupport::kNoteMainWorkBoundMs, qPrintable(QStringLiteral("%1 ms").arg(narrower)));
        QCOMPARE(text->document()->textWidth(), text->viewport()->width());
        QVERIFY(!text->toPlainText().contains(NoteTextShowing::tooLongLine()));
        window->BoutonFermer()->click();
    }

    // A click on a link of the text opens it; the pointer keeps its shape.
    void click_onLinkOpensIt()
    {
        testsupport::writeFile(QDir(game()).filePath("Copyright.txt"), "Titre\rVoir https://a.fr/x, merci");
        QPointer<WinCopyRgPaire> window = openSettled();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTextEdit* text = window->CopyRgPaireTxt();
        const Qt::CursorShape shape = text->viewport()->cursor().shape();
        QTextCursor cursor(text->document());
        cursor.setPosition(12); // inside the link
        const QPoint point = text->cursorRect(cursor).center();
        QTest::mouseMove(text->viewport(), point);
        QCOMPARE(text->viewport()->cursor().shape(), shape);
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(m_launcher->urls, QList<QUrl> {QUrl("https://a.fr/x,")});
        QVERIFY(!text->textCursor().hasSelection());

        cursor.setPosition(2);
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(cursor).center());
        QCOMPARE(m_launcher->urls.size(), 1);
        window->BoutonFermer()->click();
    }

    // The HTML view loads pictures of the card-game folder only, never from
    // the network, and opens only web and mail links.
    void html_loadsOnlyInsideTheCardGame()
    {
        QVERIFY(QDir().mkpath(QDir(game()).filePath("NotesCartes")));
        QImage chat(30, 20, QImage::Format_RGB32);
        chat.fill(Qt::red);
        QVERIFY(chat.save(QDir(game()).filePath("NotesCartes/chat.png")));
        QVERIFY(chat.save(m_dir->filePath("dehors.png")));
        const QString path = QDir(game()).filePath("NotesCartes/Chat.html");
        testsupport::writeFile(path, "<p><img src=\"chat.png\"><img src=\"../../dehors.png\">"
                        "<img src=\"https://example.org/x.png\"><script>alert(1)</script></p>");
        m_host->fichWinCopRight = QFileInfo(path);
        QPointer<WinCopyRgPaire> window = openSettled();
        NoteHtmlView* view = window->CopyRgPaireHTMLView();
        QVERIFY(view->shown());
        const auto load = [view](const char* url) {
            return view->loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(url)));
        };
        QTRY_COMPARE(load("chat.png").value<QImage>().convertToFormat(QImage::Format_RGB32), chat);
        // What is not loaded shows as a picture that cannot be read.
        const QImage unreadable = load("absent.png").value<QImage>();
        QVERIFY(!unreadable.isNull());
        QCOMPARE(load("../../dehors.png").value<QImage>(), unreadable);
        QCOMPARE(load("https://example.org/x.png").value<QImage>(), unreadable);
        // Any other kind is answered with no bytes: Qt does not open it itself.
        for (const int kind : {int(QTextDocument::HtmlResource), int(QTextDocument::MarkdownResource),
                               int(QTextDocument::UserResource)}) {
            const QVariant answer = view->loadResource(kind, QUrl("chat.png"));
            QCOMPARE(answer.typeId(), QMetaType::QByteArray);
            QVERIFY(answer.toByteArray().isEmpty());
        }
        QVERIFY(!view->toPlainText().contains(QStringLiteral("alert")));

        emit view->anchorClicked(QUrl("https://a.fr"));
        emit view->anchorClicked(QUrl("mailto:x@a.fr"));
        emit view->anchorClicked(QUrl::fromLocalFile(path));
        emit view->anchorClicked(QUrl("javascript:alert(1)"));
        QCOMPARE(m_launcher->urls, (QList<QUrl> {QUrl("https://a.fr"), QUrl("mailto:x@a.fr")}));
        QCOMPARE(view->source(), QUrl());
        window->BoutonFermer()->click();
    }

    // A picture that the note shows as a background shows once decoded, as
    // every other picture does: Qt takes a background's picture once, as it
    // parses the note, when the blank that stands for it is all there is.
    // Seen in the window's pixels.
    void html_backgroundsShowOnceDecoded_data()
    {
        // fond.png, in the notes' folder img, is of one colour.
        QTest::addColumn<QString>("body");
        QTest::newRow("body") << "<body background=\"img/fond.png\"><p>Un chat</p></body>";
        QTest::newRow("table") << "<body><table width=\"100%\" cellpadding=\"10\" background=\"img/fond.png\">"
                                  "<tr><td>Un chat</td></tr></table></body>";
        QTest::newRow("table cell") << "<body><table width=\"100%\" cellpadding=\"10\">"
                                       "<tr><td background=\"img/fond.png\">Un chat</td></tr></table></body>";
        QTest::newRow("paragraph, by its style")
            << "<body><p style=\"background-image: url(img/fond.png)\">Un chat</p></body>";
        QTest::newRow("division, by its style")
            << "<body><div style=\"background-image: url('img/fond.png')\">Un chat</div></body>";
    }

    void html_backgroundsShowOnceDecoded()
    {
        QFETCH(QString, body);
        const QDir notes(QDir(game()).filePath("NotesCartes"));
        QVERIFY(QDir().mkpath(notes.filePath("img")));
        const QColor colour(20, 160, 90);
        QImage fond(24, 24, QImage::Format_RGB32);
        fond.fill(colour);
        QVERIFY(fond.save(notes.filePath("img/fond.png")));
        const QString path = notes.filePath("Chat.html");
        QVERIFY(testsupport::writeFile(path, "<html>" + body.toUtf8() + "</html>"));
        m_host->fichWinCopRight = QFileInfo(path);
        QPointer<WinCopyRgPaire> window = openSettled();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->CopyRgPaireHTMLView()->shown());
        QTRY_VERIFY_WITH_TIMEOUT(!window->CopyRgPaireHTMLView()->picturesDecoding(), 60000);
        // A line of text at least, in the note's width.
        const auto seen = [&window, colour] { return pixelsOf(window->grab().toImage(), colour); };
        QTRY_VERIFY2(seen() >= 2000, qPrintable(QString::number(seen())));
        window->BoutonFermer()->click();
    }

    // A picture that does not fit beside the text before it begins a line of
    // its own, right below the text, and sits beside the text once the
    // window is wide enough for both: Qt laid the line that a picture leaves
    // out as tall as the picture, which began a picture's height below the
    // text. A reader who has scrolled the note keeps their place as the
    // window's width changes. Seen in the window's pixels.
    void html_pictureBelowOrBesideTheText()
    {
        const QDir notes(QDir(game()).filePath("NotesCartes"));
        QVERIFY(QDir().mkpath(notes.filePath("img")));
        QImage rouge(600, 300, QImage::Format_RGB32);
        rouge.fill(Qt::red);
        QVERIFY(rouge.save(notes.filePath("img/rouge.png")));
        const QString path = notes.filePath("Chat.html");
        QVERIFY(testsupport::writeFile(path, "<html><body><p>Un chat</p><img src=\"img/rouge.png\"></body></html>"));
        m_host->fichWinCopRight = QFileInfo(path);
        QPointer<WinCopyRgPaire> window = openSettled();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->CopyRgPaireHTMLView()->shown());
        NoteHtmlView* view = window->CopyRgPaireHTMLView();
        QTRY_VERIFY_WITH_TIMEOUT(!view->picturesDecoding(), 60000);
        // The picture's first line, counted from the view's top; -1 unseen.
        const auto pictureTop = [&window, view] {
            const QImage seen = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect shown(view->viewport()->mapTo(window, QPoint(0, 0)), view->viewport()->size());
            for (int y = shown.top(); y <= shown.bottom(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
                if (std::count(line + shown.left(), line + shown.right() + 1, qRgb(255, 0, 0)) > 100)
                    return y - shown.top();
            }
            return -1;
        };
        // Below the text's line: the line, and the space between the lines.
        const auto below = [&pictureTop] { return pictureTop() >= 10 && pictureTop() < 40; };
        window->resize(500, 700);
        QTRY_VERIFY2(below(), qPrintable(QString::number(pictureTop())));
        window->resize(1000, 700);
        QTRY_VERIFY2(pictureTop() >= 0 && pictureTop() < 10, qPrintable(QString::number(pictureTop())));
        window->resize(500, 700);
        QTRY_VERIFY2(below(), qPrintable(QString::number(pictureTop())));

        // Scrolled to the picture's foot, then wider and narrower again.
        window->resize(500, 250);
        QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
        view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        const int scrolled = view->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        const qreal twoLines = view->document()->size().height();
        window->resize(1000, 250);
        QTRY_VERIFY(view->document()->size().height() < twoLines);
        window->resize(500, 250);
        QTRY_COMPARE(view->document()->size().height(), twoLines);
        QVERIFY(view->verticalScrollBar()->value() > 0);
        window->BoutonFermer()->click();
    }

    // A note shows with its style when its reading and layout fit their
    // budget, whatever its shape, and as its text without markup otherwise;
    // the main thread works under a second from its opening to its showing
    // and for its window made narrower, and no process works on the note
    // past its budget. The ordinary note, of 200 or 2000 paragraphs, its
    // sheet of 300 ordinary rules linked or its own, shows its red title,
    // blue text, green highlights and cream body: a count of its selectors
    // left its sheet out. A span in 1400 or 1000 nested divisions that
    // descendant rules match, paragraphs of long lists of classes or of words
    // that 3000 rules match, 20 tables nested one in another (their layout
    // alone takes minutes), 2000 paragraphs and a sheet of 181,818 rules for
    // them: each held the main thread for ten seconds to minutes. Five blocks
    // of 14 nested tables are laid out in about a second, within the budget,
    // but past what the main thread may take at each width. Seen in the
    // window's pixels.
    void html_noteShowsWithinItsBudget_data()
    {
        // The note's shape: a name and its size (tests/support/NoteShapes).
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("styled"); // else shown as text
        QTest::newRow("ordinary, 200 paragraphs, its sheet linked") << "ordinary" << 200 << true;
        QTest::newRow("ordinary, 200 paragraphs, its own sheet") << "ordinary own" << 200 << true;
        QTest::newRow("ordinary, 2000 paragraphs, its sheet linked") << "ordinary" << 2000 << true;
        QTest::newRow("ordinary, 2000 paragraphs, its own sheet") << "ordinary own" << 2000 << true;
        QTest::newRow("a span in 1400 nested divisions") << "divisions" << 1400 << false;
        QTest::newRow("a span in 1000 nested divisions") << "divisions" << 1000 << false;
        QTest::newRow("200 paragraphs of 2000 classes") << "classes" << 0 << false;
        QTest::newRow("200 paragraphs whose titles hold 2000 words") << "titles" << 0 << false;
        QTest::newRow("20 nested tables") << "tables" << 20 << false;
        QTest::newRow("5 blocks of 14 nested tables: their layout past the main thread's bound")
            << "blocks" << 5 << false;
        QTest::newRow("2000 paragraphs, a linked sheet of 181,818 rules (4 MB)") << "rules" << 181'818 << false;
        QTest::newRow("2000 paragraphs, 181,818 rules in its own sheet") << "rules own" << 181'818 << false;
    }
    void html_noteShowsWithinItsBudget()
    {
        QFETCH(QString, shape);
        QFETCH(int, size);
        QFETCH(bool, styled);
        testsupport::NoteShape note;
        if (shape.startsWith(QLatin1String("ordinary"))) {
            note = testsupport::ordinaryNote(size, shape.endsWith(QLatin1String("own")));
        } else if (shape == QLatin1String("divisions")) {
            note = testsupport::nestedDivisionsNote(size);
        } else if (shape == QLatin1String("classes")) {
            note = testsupport::classListsNote();
        } else if (shape == QLatin1String("titles")) {
            note = testsupport::titleWordsNote();
        } else if (shape == QLatin1String("tables")) {
            note = testsupport::nestedTablesNote(size);
        } else if (shape == QLatin1String("blocks")) {
            note = testsupport::nestedTablesNote(14, size);
        } else {
            const QByteArray rules = paragraphRules(size, "#0000ff");
            const bool own = shape.endsWith(QLatin1String("own"));
            QByteArray body;
            for (int i = 0; i < 2000; ++i)
                body += "<p>Un chat, un chien, un chat.</p>\n";
            note.html = "<html><head>"
                + (own ? "<style>" + rules + "</style>"
                       : QByteArray("<link rel=\"stylesheet\" type=\"text/css\" href=\"note.css\">"))
                + "</head><body>" + body + "</body></html>";
            note.sheet = own ? QByteArray() : rules;
        }
        const QString notes = QDir(game()).filePath("NotesCartes");
        QVERIFY(testsupport::writeNoteShape(notes, QStringLiteral("Chat.html"), note));
        m_host->fichWinCopRight = QFileInfo(QDir(notes).filePath("Chat.html"));

        // Those of the rows before ended and waited for.
        QVERIFY(runUntil([] { return layoutProcesses() == 0; }));
        const qint64 childrenBefore = testsupport::endedChildrenWorkMs();
        QPointer<WinCopyRgPaire> window;
        qint64 opening = 0;
        {
            // An opening that works for minutes ends the test.
            OpeningWatch watch(QString(), std::chrono::seconds(20), std::chrono::seconds(20));
            const qint64 before = testsupport::threadWorkMs();
            window = open();
            window->open();
            QVERIFY(QTest::qWaitForWindowExposed(window, 60000));
            QVERIFY(settled(window));
            window->CopyRgPaireHTMLView()->document()->size();
            QCoreApplication::processEvents();
            opening = testsupport::threadWorkMs() - before;
        }
        qInfo("main thread %lld ms", opening);
        NoteHtmlView* view = window->CopyRgPaireHTMLView();
        QTextEdit* text = window->CopyRgPaireTxt();
        const auto styledAsOrdinary = [&window] {
            const QImage seen = window->grab().toImage();
            const int window = seen.width() * seen.height();
            return pixelsNear(seen, testsupport::kOrdinaryHighlight) > 1000
                && pixelsNear(seen, testsupport::kOrdinaryText) > 1000
                && pixelsNear(seen, testsupport::kOrdinaryTitle) > 300
                && pixelsOf(seen, testsupport::kOrdinaryBody) > window / 2;
        };
        if (styled) {
            QVERIFY(view->isVisible() && view->shown() && !text->isVisible());
            QVERIFY(styledAsOrdinary());
        } else {
            QVERIFY2(opening < testsupport::kNoteMainWorkBoundMs, qPrintable(QStringLiteral("%1 ms").arg(opening)));
            QVERIFY(text->isVisible() && !view->isVisible());
            QVERIFY2(text->toPlainText().contains(QLatin1String("Un chat")), qPrintable(text->toPlainText().left(100)));
            // Its process ended within its budget; that of its text stays,
            // for the text's next widths.
            QVERIFY(runUntil([] { return layoutProcesses() == 1; }));
            const qint64 children = testsupport::endedChildrenWorkMs() - childrenBefore;
            qInfo("its process worked %lld ms", children);
            QVERIFY2(children < 2 * notices::kNoteWorkBudgetMs, qPrintable(QStringLiteral("%1 ms").arg(children)));
        }

        const qint64 before = testsupport::threadWorkMs();
        window->resize(window->width() - 200, window->height());
        QVERIFY(runUntil([&window] { return !window->busy(); }));
        view->document()->size();
        text->document()->size();
        QCoreApplication::processEvents();
        const qint64 narrower = testsupport::threadWorkMs() - before;
        qInfo("narrower: main thread %lld ms", narrower);
        if (styled) {
            // Laid out at its new width.
            QCOMPARE(view->lineWrapColumnOrWidth(), view->viewport()->width());
            QVERIFY(styledAsOrdinary());
        } else {
            QVERIFY2(narrower < testsupport::kNoteMainWorkBoundMs, qPrintable(QStringLiteral("%1 ms").arg(narrower)));
        }
        window->BoutonFermer()->click();
    }

    // A note whose layout process is killed, before it has told anything,
    // shows as its text at once: an ordinary note that would show styled.
    // The process is killed before the window's events run, while it waits
    // for the note. Without its end heard, the note stayed blank until the
    // wait for a silent process (30 s) ran out.
    void html_noteAsTextWhenItsProcessIsKilled()
    {
        const QString notes = QDir(game()).filePath("NotesCartes");
        QVERIFY(testsupport::writeNoteShape(notes, QStringLiteral("Chat.html"), testsupport::ordinaryNote(200, false)));
        m_host->fichWinCopRight = QFileInfo(QDir(notes).filePath("Chat.html"));
        QVERIFY(runUntil([] { return layoutProcesses() == 0; }));

        QPointer<WinCopyRgPaire> window = open();
        window->open();
        // Its process, started at once; found without running the events,
        // which would give it its note.
        QElapsedTimer found;
        found.start();
        QList<pid_t> ids;
        while ((ids = layoutProcessIds()).isEmpty() && found.elapsed() < 60000)
            QThread::msleep(1);
        QCOMPARE(ids.size(), 1);
        QCOMPARE(::kill(ids.first(), SIGKILL), 0);
        QElapsedTimer sinceKill;
        sinceKill.start();
        QVERIFY(settled(window));
        const qint64 shownAfter = sinceKill.elapsed();
        qInfo("shown as text %lld ms after the kill", shownAfter);
        QVERIFY(window->CopyRgPaireTxt()->isVisible() && !window->CopyRgPaireHTMLView()->isVisible());
        QVERIFY(window->CopyRgPaireTxt()->toPlainText().contains(QLatin1String("Les animaux de la ferme")));
        QVERIFY2(shownAfter < notices::kNoteStepWaitMs / 2, qPrintable(QStringLiteral("%1 ms").arg(shownAfter)));
        window->BoutonFermer()->click();
    }

    // A note that its process reads within the budget but cannot lay out
    // is never read by the game's worker: an ordinary note of 2000
    // paragraphs and its sheet, then 20 nested tables. The worker read it
    // as soon as the process had, and went on for its whole reading (in
    // this build seconds) after the note showed as text. Told by the
    // processor time of the program's other threads until the next note (a
    // line), read after that one on the same worker, shows: under a fifth of
    // what reading the first note alone on a thread takes (a fourth to a
    // half when the worker read it). They took 68 to 193 ms, where the
    // reading took 1.7 to 5.4 s: 0.11 of it in two whole runs of the suite.
    void html_noteGivenUpIsNotReadByTheWorker()
    {
        testsupport::NoteShape note = testsupport::ordinaryNote(2000, false);
        note.html.replace("</body>", QByteArray("<table><tr><td>").repeated(20) + "Un chat"
                                          + QByteArray("</td></tr></table>").repeated(20) + "</body>");
        const QString notes = QDir(game()).filePath("NotesCartes");
        QVERIFY(testsupport::writeNoteShape(notes, QStringLiteral("Chat.html"), note));
        m_host->fichWinCopRight = QFileInfo(QDir(notes).filePath("Chat.html"));
        QVERIFY(runUntil([] { return layoutProcesses() == 0; }));

        // What reading the first note alone on a thread takes here.
        qint64 reading = 0;
        std::thread([&note, &reading] {
            const qint64 start = testsupport::threadWorkMs();
            {
                notices::NoteDocument alone([&note](int type, const QUrl&) -> QVariant {
                    return type == QTextDocument::StyleSheetResource ? QVariant(note.sheet) : QVariant();
                });
                notices::readNote(alone, QString::fromUtf8(note.html), QFont());
            }
            reading = testsupport::threadWorkMs() - start;
        }).join();

        const qint64 before = otherThreadsWorkMs();
        QPointer<WinCopyRgPaire> window = openSettled();
        QVERIFY(window->CopyRgPaireTxt()->isVisible());
        window->BoutonFermer()->click();
        QVERIFY(runUntil([&window] { return window.isNull(); }));
        QVERIFY(testsupport::writeNoteShape(notes, QStringLiteral("Chat.html"),
                                            {"<html><body><p>Un chien</p></body></html>", {}}));
        window = openSettled();
        QVERIFY(window->CopyRgPaireHTMLView()->shown());
        const qint64 others = otherThreadsWorkMs() - before;
        qInfo("other threads %lld ms; the first note's reading %lld ms", others, reading);
        QVERIFY2(others < reading / 5, qPrintable(QStringLiteral("%1 ms of %2 ms").arg(others).arg(reading)));
        window->BoutonFermer()->click();
    }

    // A picture reduced to fit the screen (here 1280 x 800) keeps its
    // colours, whatever its decoded format: a red picture of 3000 x 2000 at a
    // bit or 8 bits a pixel, reduced to 1200 x 800, shows red, sized by the
    // note. Seen in the window's pixels.
    void html_reducedPicturesKeepTheirColours_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format"); // the picture's QImage::Format, a bit or 8 a pixel, in a palette
        QTest::addColumn<QString>("sized"); // the img element's size attributes
        const int mono = QImage::Format_Mono;
        const int indexed = QImage::Format_Indexed8;
        QTest::newRow("PNG of a bit a pixel, 300x200") << "rouge.png" << mono << "width=\"300\" height=\"200\"";
        QTest::newRow("PNG of a bit a pixel, its width alone") << "rouge.png" << mono << "width=\"300\"";
        QTest::newRow("PNG of 8 bits a pixel, 300x200") << "rouge.png" << indexed << "width=\"300\" height=\"200\"";
        QTest::newRow("BMP of a bit a pixel, 300x200") << "rouge.bmp" << mono << "width=\"300\" height=\"200\"";
    }
    void html_reducedPicturesKeepTheirColours()
    {
        QFETCH(QString, file);
        QFETCH(int, format);
        QFETCH(QString, sized);
        const QDir notes(QDir(game()).filePath("NotesCartes"));
        QVERIFY(QDir().mkpath(notes.path()));
        QImage red(3000, 2000, QImage::Format(format));
        red.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
        red.fill(0);
        QVERIFY(red.save(notes.filePath(file)));
        QCOMPARE(QImageReader(notes.filePath(file)).imageFormat(), QImage::Format(format));
        const QString path = notes.filePath("Chat.html");
        QVERIFY(testsupport::writeFile(path, QStringLiteral("<p>Un chat</p><img src=\"%1\" %2>").arg(file, sized).toUtf8()));
        m_host->fichWinCopRight = QFileInfo(path);
        QPointer<WinCopyRgPaire> window = openSettled();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->CopyRgPaireHTMLView()->shown());
        QTRY_VERIFY_WITH_TIMEOUT(!window->CopyRgPaireHTMLView()->picturesDecoding(), 60000);
        // Most of 300 x 200.
        const auto seen = [&window] { return pixelsOf(window->grab().toImage(), Qt::red); };
        QTRY_VERIFY2(seen() >= 50000, qPrintable(QString::number(seen())));
        window->BoutonFermer()->click();
    }

    // The text of a note shown without its markup: a line for each block,
    // what Qt does not show as text left out, entities decoded.
    void noteText_withoutItsMarkup_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs, divisions, headings, breaks")
            << "<h1>Titre</h1><p>Un  chat\n dort</p><div>Un<br>chien</div>" << "Titre\nUn chat dort\nUn\nchien";
        QTest::newRow("sheets, scripts and the title left out")
            << "<head><title>T</title><style>p { color: red }</style></head><script>x < 1</script><p>Un chat</p>"
            << "Un chat";
        QTest::newRow("comments and quoted signs within tags")
            << "<p title=\"a>b\" lang='c>d'>Un <!-- <p>cach\xc3\xa9</p> -->chat</p>" << "Un chat";
        QTest::newRow("named and numbered entities, unknown ones as written")
            << "<p>&eacute;t&eacute; &amp; &lt;hiver&gt; &#233;&#xE9; &inconnu; &</p>"
            << "\xc3\xa9t\xc3\xa9 & <hiver> \xc3\xa9\xc3\xa9 &inconnu; &";
        QTest::newRow("table cells apart, rows on lines")
            << "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>" << "a\tb\nc\td";
        QTest::newRow("spaces kept in a pre") << "<pre>a  b\n c</pre><p>d  e</p>" << "a  b\n c\nd e";
    }
    void noteText_withoutItsMarkup()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(notices::noteText(html), text);
    }

    // A picture whose width or height is a percentage, which Qt cannot read,
    // is seen whole: laid out at its own size (reduced to the screen, here
    // 1280 x 800), below the text when it does not fit beside it, its far
    // edges reached by scrolling. Qt laid it out as a dot and painted it over
    // what followed, cut at the view's edges, which no scroll bar reached.
    // Seen in the window's pixels, the note scrolled to its start, then to its
    // far end both ways.
    void html_pictureOfAPercentageSeenWhole_data()
    {
        QTest::addColumn<QString>("body"); // rouge.png is a red picture of size
        QTest::addColumn<QSize>("size");
        const QSize large(3000, 2000);
        QTest::newRow("3000x2000 at a width of 100 %, after text")
            << "<p>Un chat <img src=\"rouge.png\" width=\"100%\"></p>" << large;
        QTest::newRow("3000x2000 at a width of 50 %, after text")
            << "<p>Un chat <img src=\"rouge.png\" width=\"50%\"></p>" << large;
        QTest::newRow("3000x2000 at a width of 100 %, in a paragraph of its own")
            << "<p>Un chat</p><p><img src=\"rouge.png\" width=\"100%\"></p>" << large;
        QTest::newRow("3000x2000 at a height of 100 %, after text")
            << "<p>Un chat <img src=\"rouge.png\" height=\"100%\"></p>" << large;
        // Narrower than the view, but not beside the text.
        QTest::newRow("620x400 at a width of 100 %, after text")
            << "<p>Un chat <img src=\"rouge.png\" width=\"100%\"></p>" << QSize(620, 400);
    }
    void html_pictureOfAPercentageSeenWhole()
    {
        QFETCH(QString, body);
        QFETCH(QSize, size);
        const QDir notes(QDir(game()).filePath("NotesCartes"));
        QVERIFY(QDir().mkpath(notes.path()));
        QImage red(size, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(notes.filePath("rouge.png")));
        const QString path = notes.filePath("Chat.html");
        QVERIFY(testsupport::writeFile(path, "<html><body>" + body.toUtf8() + "</body></html>"));
        m_host->fichWinCopRight = QFileInfo(path);
        QPointer<WinCopyRgPaire> window = openSettled();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        NoteHtmlView* view = window->CopyRgPaireHTMLView();
        QVERIFY(view->shown());
        QTRY_VERIFY_WITH_TIMEOUT(!view->picturesDecoding(), 60000);
        // The red in sight: its bounds within the view's viewport.
        const auto redSeen = [&window, view] {
            const QImage seen = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect shown(view->viewport()->mapTo(window, QPoint(0, 0)), view->viewport()->size());
            QRect red;
            for (int y = shown.top(); y <= shown.bottom(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
                for (int x = shown.left(); x <= shown.right(); ++x) {
                    if (line[x] == qRgb(255, 0, 0))
                        red |= QRect(x - shown.left(), y - shown.top(), 1, 1);
                }
            }
            return red;
        };
        const QSize viewport = view->viewport()->size();
        const auto toString = [](const QRect& r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        // Its top-left corner, below or beside the text, then its far corner.
        QTRY_VERIFY2(redSeen().left() > 0 && redSeen().top() > 0, qPrintable(toString(redSeen())));
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QTRY_VERIFY2(!redSeen().isEmpty() && redSeen().right() < viewport.width() - 1
                         && redSeen().bottom() < viewport.height() - 1,
                     qPrintable(toString(redSeen())));
        window->BoutonFermer()->click();
    }

    // A note's picture exchanged just as the note opens it, for a grey PNG
    // of 20000x20000 refused for its size, shows as opened: its size is
    // checked, and its pixels decoded, from the bytes read through that open.
    void html_pictureExchangedAtItsOpenShowsWhatWasOpened()
    {
        common::allowLargePictures();
        const QDir notes(QDir(game()).filePath("NotesCartes"));
        QVERIFY(QDir().mkpath(notes.path()));
        QImage small(50, 50, QImage::Format_RGB32);
        small.fill(Qt::red);
        QVERIFY(small.save(notes.filePath("petit.png")));
        QVERIFY(testsupport::writeForgedPicture(m_dir->filePath("grand.png"), "grey", QSize(20000, 20000)));
        const QString path = notes.filePath("Chat.html");
        QVERIFY(testsupport::writeFile(path, "<p>Un chat<img src=\"petit.png\"></p>"));
        m_host->fichWinCopRight = QFileInfo(path);
        testsupport::ExchangeAtOpen exchange(notes.filePath("petit.png"), m_dir->filePath("grand.png"));
        QPointer<WinCopyRgPaire> window = openSettled();
        NoteHtmlView* view = window->CopyRgPaireHTMLView();
        QVERIFY(view->shown());
        QVERIFY(exchange.exchanged());
        QTRY_VERIFY_WITH_TIMEOUT(!view->picturesDecoding(), 60000);
        const QImage shown =
            view->document()->resource(QTextDocument::ImageResource, QUrl("petit.png")).value<QImage>();
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), small);
        window->BoutonFermer()->click();
    }

    // A picture that the note may not show, whether outside the card game or
    // named by its path, shows as a picture that cannot be read: Qt is not
    // left to read it by its name. So does one whose header claims more than
    // 200 million pixels, which is not decoded: each file holds a few hundred
    // KB at most; decoded, each would take gigabytes.
    void html_picturesNotShownAreUnreadable_data()
    {
        QTest::addColumn<QString>("kind"); // "outside", or a forged picture in the notes' folder
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("byPath"); // the note names the picture by its absolute path
        QTest::newRow("outside the card game, by its path") << "outside" << QSize(40, 400) << true;
        QTest::newRow("progressive JPEG claiming 20000x20000") << "progressive" << QSize(20000, 20000) << false;
        QTest::newRow("grey PNG of 20000x20000") << "grey" << QSize(20000, 20000) << false;
        QTest::newRow("grey PNG of 20000x20000, by its path") << "grey" << QSize(20000, 20000) << true;
        QTest::newRow("icon of 256x256 holding a grey PNG of 20000x20000") << "ico" << QSize(20000, 20000) << false;
        QTest::newRow("GIF whose screen is 20001x10000 and frame 10x10")
            << "gif-screen" << QSize(20001, 10000) << false;
        // Its frame restored once shown, copied aside as it is decoded.
        QTest::newRow("GIF of 14142x14142 whose frame is restored") << "gif-restored" << QSize(14142, 14142) << false;
    }
    void html_picturesNotShownAreUnreadable()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(bool, byPath);
        // As the programs do at their start: Qt's decoders would take these.
        common::allowLargePictures();
        const QString notes = QDir(game()).filePath("NotesCartes");
        QVERIFY(QDir().mkpath(notes));
        const QString picture = kind == QLatin1String("outside") ? m_dir->filePath("dehors.png")
            : QDir(notes).filePath(kind == QLatin1String("grey")  ? "grand.png"
                                       : kind.startsWith("gif")   ? "grand.gif"
                                                                  : "grand.jpg");
        if (kind == QLatin1String("outside")) {
            QImage outside(size, QImage::Format_RGB32);
            outside.fill(Qt::blue);
            QVERIFY(outside.save(picture));
        } else {
            QVERIFY(testsupport::writeForgedPicture(picture, kind.toLatin1(), size));
        }
        const QString source = byPath ? QUrl::fromLocalFile(picture).toString() : QFileInfo(picture).fileName();
        const QString path = QDir(notes).filePath("Chat.html");
        testsupport::writeFile(path, "<p>Un chat <img src=\"" + source.toUtf8() + "\"></p>");
        m_host->fichWinCopRight = QFileInfo(path);
        QPointer<WinCopyRgPaire> window = openSettled();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->CopyRgPaireHTMLView()->shown());
        NoteHtmlView* view = window->CopyRgPaireHTMLView();
        QVERIFY(view->isVisible());

        // The text and a small picture, laid out in the note's width: a line.
        const qreal height = view->document()->size().height();
        QVERIFY2(height > 0 && height < 100, qPrintable(QString::number(height)));
        const QImage unreadable = view->loadResource(QTextDocument::ImageResource, QUrl("absent.png")).value<QImage>();
        QVERIFY(!unreadable.isNull());
        QCOMPARE(view->loadResource(QTextDocument::ImageResource, QUrl(source)).value<QImage>(), unreadable);
        window->BoutonFermer()->click();
    }

    // A note's style sheet is read only from the card game, and only as a
    // regular file: any other is answered with no bytes, so that Qt never
    // opens its name itself, a FIFO (waiting for good), a device (read
    // without end) or a file from anywhere. A sheet of the card game is read
    // through an open that never waits: one under another open's write lease
    // is an empty sheet at once, where an open that waits would wait the
    // system's lease-break time (45 s) and then apply it. The note shows.
    void html_styleSheetsOnlyOfTheCardGame_data()
    {
        // In head, NOTES stands for the notes folder's path. Beside the note:
        // wait.css, a FIFO, rouge.css, a file that colours the text red, and
        // bail.css, the same under a write lease; and outside the card game,
        // dehors.css, the same as rouge.css.
        QTest::addColumn<QString>("head");
        QTest::addColumn<bool>("red");
        QTest::newRow("FIFO of the card game, linked")
            << "<link rel=\"stylesheet\" type=\"text/css\" href=\"wait.css\">" << false;
        QTest::newRow("FIFO of the card game, imported") << "<style>@import url(\"wait.css\");</style>" << false;
        QTest::newRow("FIFO of the card game, imported by its path")
            << "<style>@import url(\"NOTES/wait.css\");</style>" << false;
        QTest::newRow("/dev/zero, imported") << "<style>@import url(\"/dev/zero\");</style>" << false;
        QTest::newRow("outside the card game, imported") << "<style>@import url(\"../../dehors.css\");</style>"
                                                         << false;
        QTest::newRow("of the card game, linked")
            << "<link rel=\"stylesheet\" type=\"text/css\" href=\"rouge.css\">" << true;
        QTest::newRow("of the card game under a lease, linked")
            << "<link rel=\"stylesheet\" type=\"text/css\" href=\"bail.css\">" << false;
    }

    void html_styleSheetsOnlyOfTheCardGame()
    {
        QFETCH(QString, head);
        QFETCH(bool, red);
        const QString notes = QDir(game()).filePath("NotesCartes");
        QVERIFY(QDir().mkpath(notes));
        const QString fifo = QDir(notes).filePath("wait.css");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QByteArray rouge = "p { color: #ff0000 }";
        QVERIFY(testsupport::writeFile(QDir(notes).filePath("rouge.css"), rouge));
        QVERIFY(testsupport::writeFile(m_dir->filePath("dehors.css"), rouge));
        QVERIFY(testsupport::writeFile(QDir(notes).filePath("bail.css"), rouge));
        std::optional<testsupport::HeldLease> lease;
        if (head.contains(QLatin1String("bail.css"))) {
            lease.emplace(QDir(notes).filePath("bail.css"));
            if (!lease->refusal().isEmpty())
                QSKIP(qPrintable(lease->refusal()));
        }
        const QString path = QDir(notes).filePath("Chat.html");
        head.replace(QLatin1String("NOTES"), notes);
        QVERIFY(testsupport::writeFile(path, "<html><head>" + head.toUtf8() + "</head><body><p>Un chat</p></body></html>"));
        m_host->fichWinCopRight = QFileInfo(path);

        QPointer<WinCopyRgPaire> window;
        {
            // A quiet machine opens the note in a tenth of a second.
            OpeningWatch watch(fifo, std::chrono::seconds(10));
            window = open();
            window->open();
            QVERIFY(QTest::qWaitForWindowExposed(window, 20000));
            QVERIFY(settled(window));
            QVERIFY2(!watch.letGo(), "the note waited on the FIFO");
        }
        NoteHtmlView* view = window->CopyRgPaireHTMLView();
        QVERIFY(view->isVisible() && view->shown());
        QCOMPARE(view->toPlainText(), QStringLiteral("Un chat"));
        QTextCursor cursor(view->document());
        cursor.setPosition(1);
        QCOMPARE(cursor.charFormat().foreground().color() == QColor(255, 0, 0), red);
        window->BoutonFermer()->click();
    }

    // A note's style sheets are read once per file, told by device and inode
    // whatever names lead to it, and all together within the note's cap
    // (4 MiB): a second name of a file already read, or a sheet past the cap,
    // is an empty sheet. Parsed again, the note gets the same sheets.
    void html_styleSheetsReadOncePerFileAndBounded_data()
    {
        // Beside the note, each sheet colouring the text red where it says
        // so: grand.css, that rule and a comment of 1 MB; soi.css,
        // which imports itself under 3000 names, then says so; a.css, which
        // imports b.css?de=a, which imports a.css?de=b and says so; un.css
        // and deux.css, comments of 1.5 MB, and trois.css, the rule and such
        // a comment.
        QTest::addColumn<QString>("head");
        QTest::addColumn<QStringList>("read"); // the sheets whose bytes are read, once each
        QTest::addColumn<bool>("red");
        const auto links = [](const QStringList& sheets) {
            QString head;
            for (const QString& sheet : sheets)
                head += QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">\n").arg(sheet);
            return head;
        };
        QStringList names;
        for (int k = 1; k <= 300; ++k)
            names << QStringLiteral("grand.css?k=%1").arg(k);
        QTest::newRow("one sheet under 300 names") << links(names) << QStringList {"grand.css"} << true;
        QTest::newRow("a sheet that imports itself under 3000 names")
            << links({"soi.css"}) << QStringList {"soi.css"} << true;
        QTest::newRow("two sheets that import each other under names of their own")
            << links({"a.css"}) << QStringList {"a.css", "b.css"} << true;
        QTest::newRow("three sheets past the note's cap together")
            << links({"un.css", "deux.css", "trois.css"}) << QStringList {"un.css", "deux.css"} << false;
        QTest::newRow("two sheets within it") << links({"un.css", "trois.css"}) << QStringList {"un.css", "trois.css"}
                                              << true;
    }

    void html_styleSheetsReadOncePerFileAndBounded()
    {
        QFETCH(QString, head);
        QFETCH(QStringList, read);
        QFETCH(bool, red);
        const QDir notes(QDir(game()).filePath("NotesCartes"));
        QVERIFY(QDir().mkpath(notes.path()));
        const QByteArray rule = "p { color: #ff0000 }\n";
        const auto comment = [](qsizetype size) { return "/*" + QByteArray(size - 4, 'x') + "*/"; };
        QByteArray soi;
        for (int k = 1; k <= 3000; ++k)
            soi += QStringLiteral("@import url(\"soi.css?k=%1\");\n").arg(k).toUtf8();
        // Those of the row.
        const std::map<QString, QByteArray> sheets {
            {"grand.css", rule + comment(1'000'000)},
            {"soi.css", soi + rule},
            {"a.css", "@import url(\"b.css?de=a\");\n"},
            {"b.css", "@import url(\"a.css?de=b\");\n" + rule},
            {"un.css", comment(1'500'000)},
            {"deux.css", comment(1'500'000)},
            {"trois.css", rule + comment(1'500'000)},
        };
        for (const auto& [name, bytes] : sheets) {
            if (head.contains(name) || (name == QLatin1String("b.css") && head.contains(QLatin1String("a.css"))))
                QVERIFY(testsupport::writeFile(notes.filePath(name), bytes));
        }
        const QByteArray html = "<html><head>" + head.toUtf8() + "</head><body><p>Un chat</p></body></html>";
        const QString path = notes.filePath("Chat.html");
        QVERIFY(testsupport::writeFile(path, html));
        m_host->fichWinCopRight = QFileInfo(path);

        FolderEvents reads(notes.path(), IN_ACCESS);
        QVERIFY(reads.watching());
        QPointer<WinCopyRgPaire> window = openSettled();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->CopyRgPaireHTMLView()->shown());
        NoteHtmlView* view = window->CopyRgPaireHTMLView();
        const auto shownRed = [view] {
            QTextCursor cursor(view->document());
            cursor.setPosition(1);
            return cursor.charFormat().foreground().color() == QColor(255, 0, 0);
        };
        QCOMPARE(view->toPlainText(), QStringLiteral("Un chat"));
        QCOMPARE(shownRed(), red);
        // Each file read in one read call: the events of one read.
        QMap<QString, int> sheetsRead = reads.taken();
        sheetsRead.remove(QStringLiteral("Chat.html"));
        QMap<QString, int> once;
        for (const QString& sheet : read)
            once.insert(sheet, 1);
        QCOMPARE(sheetsRead, once);

        view->setHtml(QString::fromUtf8(html));
        QCOMPARE(shownRed(), red);
        window->BoutonFermer()->click();
    }

    // A note's pictures reach Qt no larger than the screen (here 1280 x 800),
    // decoded on a worker; the sizes that their headers give count together
    // up to 200 million pixels, each file once whatever names lead to it,
    // and those past that show as pictures that cannot be read.
    void html_picturesBoundedTogether_data()
    {
        // Beside the note: a.jpg, b.jpg and c.jpg, whose headers say
        // 12000x8000 (96 MP), a-lien.jpg, a hard link of a.jpg, and a-sym.jpg,
        // a symbolic one;
        // cent1.jpg and cent2.jpg of 10000x10000; grand.png, a grey PNG of
        // 20000x20000 (refused alone); gris.png, a grey PNG of 4000x2000;
        // petit.png of 30x20 and point.png of 1x1; large.tif, a TIFF whose
        // width is past an int, which Qt reads as negative.
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QList<QSize>>("shown"); // an empty size: the picture that cannot be read
        QTest::newRow("the third of 96 MP is past the bound")
            << QStringList {"a.jpg", "b.jpg", "c.jpg"} << QList<QSize> {{1200, 800}, {1200, 800}, {}};
        QTest::newRow("exactly 200 MP, then one pixel more")
            << QStringList {"cent1.jpg", "cent2.jpg", "point.png"} << QList<QSize> {{800, 800}, {800, 800}, {}};
        QTest::newRow("one file under several names counts once")
            << QStringList {"a.jpg?q=1", "a.jpg?q=2", "a.jpg#haut", "a-lien.jpg", "a-sym.jpg", "b.jpg"}
            << QList<QSize> {{1200, 800}, {1200, 800}, {1200, 800}, {1200, 800}, {1200, 800}, {1200, 800}};
        QTest::newRow("a picture refused alone counts nothing")
            << QStringList {"grand.png", "cent1.jpg", "cent2.jpg"} << QList<QSize> {{}, {800, 800}, {800, 800}};
        QTest::newRow("a size that cannot be read counts nothing")
            << QStringList {"large.tif", "a.jpg", "b.jpg", "c.jpg"} << QList<QSize> {{}, {1200, 800}, {1200, 800}, {}};
        QTest::newRow("each reduced to fit the screen")
            << QStringList {"gris.png", "a.jpg", "petit.png"} << QList<QSize> {{1280, 640}, {1200, 800}, {30, 20}};
        // lourdN.png: a picture of 1x1 in a file of the largest size a note
        // reads. Sixteen of them is as many bytes as wait for the worker.
        QStringList heavy;
        for (int i = 0; i < 17; ++i)
            heavy << QStringLiteral("lourd%1.png").arg(i);
        QTest::newRow("the seventeenth large file read once a decode makes room")
            << heavy << QList<QSize>(heavy.size(), QSize(1, 1));
        // What a decoder holds counts against 800 MB (the pictures below):
        // each alone, either side of what its decoder may hold.
        QTest::newRow("a 16-bit RGB PNG past what its decoder may hold") << QStringList {"seize.png"} << QList<QSize> {{}};
        QTest::newRow("a 16-bit RGB PNG within it") << QStringList {"seize-ok.png"} << QList<QSize> {{800, 800}};
        QTest::newRow("a 16-bit RGB TIFF past it") << QStringList {"seize.tif"} << QList<QSize> {{}};
        QTest::newRow("an 8-bit RGB TIFF in one strip past it") << QStringList {"bande.tif"} << QList<QSize> {{}};
        QTest::newRow("a progressive full-colour JPEG past it") << QStringList {"prog.jpg"} << QList<QSize> {{}};
        QTest::newRow("a progressive full-colour JPEG within it")
            << QStringList {"prog-ok.jpg"} << QList<QSize> {{800, 800}};
    }

    void html_picturesBoundedTogether()
    {
        QFETCH(QStringList, sources);
        QFETCH(QList<QSize>, shown);
        common::allowLargePictures();
        quietForgedJpegs();
        const QDir notes(QDir(game()).filePath("NotesCartes"));
        QVERIFY(QDir().mkpath(notes.path()));
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            QVERIFY(testsupport::writeForgedPicture(notes.filePath(name), "baseline", QSize(12000, 8000)));
        QCOMPARE(::link(QFile::encodeName(notes.filePath("a.jpg")).constData(),
                        QFile::encodeName(notes.filePath("a-lien.jpg")).constData()), 0);
        QVERIFY(QFile::link(QStringLiteral("a.jpg"), notes.filePath("a-sym.jpg")));
        for (const char* name : {"cent1.jpg", "cent2.jpg"})
            QVERIFY(testsupport::writeForgedPicture(notes.filePath(name), "baseline", QSize(10000, 10000)));
        QVERIFY(testsupport::writeForgedPicture(notes.filePath("grand.png"), "grey", QSize(20000, 20000)));
        QVERIFY(testsupport::writeBlackPng(notes.filePath("gris.png"), QSize(4000, 2000)));
        QVERIFY(testsupport::writeForgedPicture(notes.filePath("large.tif"), "tiff-past-int", QSize(16, 16)));
        QCOMPARE(QImageReader(notes.filePath("large.tif")).size(), testsupport::forgedHeaderSize("tiff-past-int", QSize(16, 16)));
        QImage small(30, 20, QImage::Format_RGB32);
        small.fill(Qt::red);
        QVERIFY(small.save(notes.filePath("petit.png")));
        QVERIFY(small.copy(0, 0, 1, 1).save(notes.filePath("point.png")));
        // Pictures whose decoder would hold 820 MB (past) or 800 MB (within):
        // 16-bit RGB at 8 bytes a pixel, an 8-bit RGB TIFF in one strip at 7
        // (the strip decoded whole beside the picture), a progressive JPEG
        // of three components at full resolution at 6 (its coefficients).
        const std::map<QString, std::pair<QByteArray, QSize>> decoderPictures {
            {"seize.png", {"png-16-rgb", {10200, 10050}}},
            {"seize-ok.png", {"png-16-rgb", {10000, 10000}}},
            {"seize.tif", {"tiff-16-rgb", {10200, 10050}}},
            {"bande.tif", {"tiff-rgb-one-strip", {10900, 10800}}},
            {"prog.jpg", {"progressive-full-colour", {11700, 11700}}},
            {"prog-ok.jpg", {"progressive-full-colour", {11600, 11600}}},
        };
        for (const QString& source : sources) {
            if (const auto found = decoderPictures.find(source); found != decoderPictures.end())
                QVERIFY(testsupport::writeForgedPicture(notes.filePath(source), found->second.first, found->second.second));
        }
        for (const QString& source : sources) {
            if (!source.startsWith(QLatin1String("lourd")))
                continue;
            // Decoders stop at the picture's end: what follows it is never read.
            QByteArray bytes;
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && small.copy(0, 0, 1, 1).save(&buffer, "PNG"));
            bytes.append(QByteArray(common::kMaxNoticeBytes - bytes.size(), '\0'));
            QVERIFY(testsupport::writeFile(notes.filePath(source), bytes));
        }
        QString html = QStringLiteral("<p>Un chat");
        for (const QString& source : sources)
            html += QStringLiteral("<img src=\"%1\">").arg(source);
        const QString path = notes.filePath("Chat.html");
        QVERIFY(testsupport::writeFile(path, html.toUtf8()));
        m_host->fichWinCopRight = QFileInfo(path);

        QPointer<WinCopyRgPaire> window = openSettled();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->CopyRgPaireHTMLView()->shown());
        NoteHtmlView* view = window->CopyRgPaireHTMLView();
        const std::optional<qint64> decodes = decodesWork(*view);
        QVERIFY2(decodes, "its decodes passed their bound of processor time, or stopped before their end");
        qInfo("decoded in %lld ms of processor time", *decodes);
        for (qsizetype i = 0; i < sources.size(); ++i) {
            const QImage picture =
                view->document()->resource(QTextDocument::ImageResource, QUrl(sources.at(i))).value<QImage>();
            if (shown.at(i).isEmpty())
                QVERIFY2(picture == notices::NotePictures::unreadable(), qPrintable(sources.at(i)));
            else
                QVERIFY2(picture.size() == shown.at(i), qPrintable(sources.at(i)));
        }
        window->BoutonFermer()->click();
    }

    // The picture bytes that wait for their decode stay under 64 MB: of
    // seventeen files of the largest a note reads, the note reads sixteen as
    // it is laid out, and the seventeenth once a decode has ended and given
    // its bytes back. The first is a GIF whose decode runs for a second or
    // more once read, so that no decode ends before the note shows. Told by
    // the system's record of the files opened.
    void html_picturesWaitingForTheirDecodeBounded()
    {
        common::allowLargePictures();
        const QDir notes(QDir(game()).filePath("NotesCartes"));
        QVERIFY(QDir().mkpath(notes.path()));
        // Decoders stop at the picture's end: what follows it is never read.
        QImage red(2, 2, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && red.save(&buffer, "PNG"));
        QVERIFY(testsupport::writeForgedPicture(notes.filePath("lent.gif"), "gif-screen", QSize(12000, 12000)));
        const auto padded = [](QByteArray picture) {
            return picture.append(QByteArray(common::kMaxNoticeBytes - picture.size(), '\0'));
        };
        QString html = QStringLiteral("<p>Un chat");
        for (int i = 0; i < 17; ++i) {
            const QByteArray picture = i == 0 ? testsupport::fileBytes(notes.filePath("lent.gif")) : bytes;
            QVERIFY(testsupport::writeFile(notes.filePath(QStringLiteral("lourd%1.png").arg(i)), padded(picture)));
            html += QStringLiteral("<img src=\"lourd%1.png\">").arg(i);
        }
        QVERIFY(QFile::remove(notes.filePath("lent.gif")));
        const QString path = notes.filePath("Chat.html");
        QVERIFY(testsupport::writeFile(path, html.toUtf8()));
        m_host->fichWinCopRight = QFileInfo(path);

        FolderEvents opened(notes.path(), IN_OPEN);
        QVERIFY(opened.watching());
        QPointer<WinCopyRgPaire> window = openSettled();
        NoteHtmlView* view = window->CopyRgPaireHTMLView();
        QVERIFY(view->shown());
        QMap<QString, int> pictures = opened.taken();
        pictures.remove(QStringLiteral("Chat.html"));
        QCOMPARE(pictures.size(), 16);
        QVERIFY(!pictures.contains(QStringLiteral("lourd16.png")));

        QTRY_VERIFY_WITH_TIMEOUT(!view->picturesDecoding(), 60000);
        QCOMPARE(opened.taken(), (QMap<QString, int> {{QStringLiteral("lourd16.png"), 1}}));
        const auto shown = [view](int i) {
            return view->document()
                ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("lourd%1.png").arg(i)))
                .value<QImage>();
        };
        QCOMPARE(shown(0).size(), QSize(800, 800));
        for (int i = 1; i < 17; ++i)
            QCOMPARE(shown(i).convertToFormat(QImage::Format_RGB32), red);
        window->BoutonFermer()->click();
    }

    // One picture of the notes still open decodes at a time in the whole
    // program, and at most one of a closed note beside it: notes opened and
    // closed one after another, each as soon as a decode of its own has
    // begun, never decode more than two side by side, though each note's
    // decode may begin while the last one's still runs.
    void html_onePictureDecodesAtATime()
    {
        common::allowLargePictures();
        const QDir notes(QDir(game()).filePath("NotesCartes"));
        QVERIFY(QDir().mkpath(notes.path()));
        notices::NoteDecoder& decoder = notices::NoteDecoder::instance();
        for (int i = 0; i < 6; ++i) {
            // Pictures of their own: a picture is read once per note.
            QString html = QStringLiteral("<p>Un chat");
            for (int j = 0; j < 2; ++j) {
                const QString name = QStringLiteral("noir%1-%2.png").arg(i).arg(j);
                QVERIFY(testsupport::writeBlackPng(notes.filePath(name), QSize(3000, 3000), true));
                html += QStringLiteral("<img src=\"%1\">").arg(name);
            }
            const QString path = notes.filePath(QStringLiteral("Chat%1.html").arg(i));
            QVERIFY(testsupport::writeFile(path, html.toUtf8()));
            m_host->fichWinCopRight = QFileInfo(path);

            const int started = decoder.counts().started;
            QPointer<WinCopyRgPaire> window = open();
            window->open();
            // The note's layout asks for its pictures through the event loop.
            QVERIFY(runUntil([&] { return decoder.counts().started > started; }));
            delete window;
        }
        QVERIFY(spinUntil([&] { return decoder.counts().running == 0; }));
        QVERIFY2(decoder.counts().mostAtOnce <= notices::NoteDecoder::kMostAtOnce,
                 qPrintable(QString::number(decoder.counts().mostAtOnce)));
    }

    // The next note's pictures do not wait for a closed note's decode that
    // no read can cut short: Qt's GIF decoder reads a GIF of a 20000x10000
    // screen in one read of its 35 bytes, then fills 800 MB for seconds;
    // libtiff reads a TIFF's one strip, then decodes 196 MB from it. The
    // next note's small picture shows while that decode still runs. But at
    // most one closed note's decode runs beside the live one: with a second
    // closed note's decode under way too (a GIF of a 8000x8000 screen, 256
    // MB), the next note's picture waits for one of them to end. Each note is
    // closed once the decoder has read its picture's bytes to their end, as
    // the decoder itself tells. The GIF decoder looks at its bytes a few
    // times more before it fills (a size scan reads them to the end first):
    // a close landing there, where a busy machine can hold the worker, cuts
    // the decode short. Such a trial shows nothing, the decoder says so
    // (abandoned), and the note is opened and closed again.
    void html_nextNoteNotHeldByAnAbandonedDecode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QSize>("size");
        QTest::newRow("GIF of a 20000x10000 screen") << "ecran.gif" << QByteArray("gif-screen") << QSize(20000, 10000);
        QTest::newRow("TIFF of 14000x14000 in one strip")
            << "bande.tif" << QByteArray("tiff-one-strip") << QSize(14000, 14000);
    }
    void html_nextNoteNotHeldByAnAbandonedDecode()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, kind);
        QFETCH(QSize, size);
        common::allowLargePictures();
        const QDir notes(QDir(game()).filePath("NotesCartes"));
        QVERIFY(QDir().mkpath(notes.path()));
        QVERIFY(testsupport::writeForgedPicture(notes.filePath(file), kind, size));
        QVERIFY(QFileInfo(notes.filePath(file)).size() < common::kMaxNoticeBytes);
        QVERIFY(testsupport::writeForgedPicture(notes.filePath("moyen.gif"), "gif-screen", QSize(8000, 8000)));
        QImage small(50, 50, QImage::Format_RGB32);
        small.fill(Qt::red);
        QVERIFY(small.save(notes.filePath("petit.png")));
        QVERIFY(testsupport::writeFile(notes.filePath("Ecran.html"), "<p>Un chat<img src=\"" + file.toUtf8() + "\"></p>"));
        QVERIFY(testsupport::writeFile(notes.filePath("Moyen.html"), "<p>Un chat<img src=\"moyen.gif\"></p>"));
        QVERIFY(testsupport::writeFile(notes.filePath("Petit.html"), "<p>Un chat<img src=\"petit.png\"></p>"));
        notices::NoteDecoder& decoder = notices::NoteDecoder::instance();
        QVERIFY(spinUntil([&] { return decoder.counts().running == 0; }));

        // A note closed once its decode is past every read of its picture.
        // What the decoder had done, told when the wait fails.
        QString watched;
        const auto openAndClose = [&](const char* note) {
            m_host->fichWinCopRight = QFileInfo(notes.filePath(QLatin1String(note)));
            const notices::NoteDecoder::Counts was = decoder.counts();
            QPointer<WinCopyRgPaire> window = open();
            window->open();
            notices::NoteDecoder::Counts now = was;
            const bool pastReads = runUntil([&] {
                now = decoder.counts();
                return now.started > was.started && now.readWhole > was.readWhole;
            });
            watched = QStringLiteral("%1: decodes begun %2 then %3, read whole %4 then %5, under way %6 then %7")
                          .arg(QLatin1String(note))
                          .arg(was.started)
                          .arg(now.started)
                          .arg(was.readWhole)
                          .arg(now.readWhole)
                          .arg(was.running)
                          .arg(now.running);
            delete window;
            return pastReads;
        };
        // The small picture of the next note once in place, and how many
        // decodes were under way as it arrived.
        int runningAsItArrived = -1;
        const auto nextPicture = [&] {
            m_host->fichWinCopRight = QFileInfo(notes.filePath("Petit.html"));
            QPointer<WinCopyRgPaire> next = openSettled();
            NoteHtmlView* view = next->CopyRgPaireHTMLView();
            QImage shown;
            if (view->shown() && QTest::qWaitFor([&] { return !view->picturesDecoding(); }, 60000)) {
                runningAsItArrived = decoder.counts().running;
                shown = view->document()->resource(QTextDocument::ImageResource, QUrl("petit.png")).value<QImage>();
            }
            delete next;
            return shown.convertToFormat(QImage::Format_RGB32);
        };

        bool shown = false;
        for (int trial = 1; trial <= 10 && !shown; ++trial) {
            const int cutShortBefore = decoder.counts().abandoned;
            QVERIFY2(openAndClose("Ecran.html"), qPrintable(watched));
            QCOMPARE(nextPicture(), small);
            // The closed note's decode still ran; else it had ended, cut
            // short or whole.
            shown = runningAsItArrived == 1;
            if (!shown && decoder.counts().abandoned == cutShortBefore)
                QFAIL(qPrintable(QStringLiteral("the closed note's decode had ended whole when the next "
                                                "note's picture arrived; %1")
                                     .arg(watched)));
            if (!shown)
                qInfo("trial %d: the close cut the decode short; again", trial);
        }
        QVERIFY2(shown, "each close cut the decode short");

        QVERIFY2(openAndClose("Moyen.html"), qPrintable(watched));
        QCOMPARE(nextPicture(), small);
        QVERIFY2(decoder.counts().mostAtOnce <= notices::NoteDecoder::kMostAtOnce,
                 qPrintable(QString::number(decoder.counts().mostAtOnce)));
        QVERIFY(spinUntil([&] { return decoder.counts().running == 0; }));
    }

    // A decode abandoned at any of its reads ends, whatever the decoder: the
    // bytes end there, as a file cut short does. A read error there made
    // libtiff clear the byte before its strip's buffer. Each picture is
    // decoded again and again, abandoned at its first read, its second, and
    // so on, until it is decoded whole.
    void decode_abandonedAtAnyReadEnds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("kind"); // a forged kind, or "big" for writeBigPicture
        QTest::newRow("TIFF in one strip") << "bande.tif" << QByteArray("tiff-one-strip");
        QTest::newRow("PNG") << "grand.png" << QByteArray("big");
        QTest::newRow("JPEG") << "grand.jpg" << QByteArray("big");
        QTest::newRow("GIF") << "grand.gif" << QByteArray("big");
        QTest::newRow("BMP") << "grand.bmp" << QByteArray("big");
        QTest::newRow("TIFF") << "grand.tif" << QByteArray("big");
    }
    void decode_abandonedAtAnyReadEnds()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, kind);
        quietForgedJpegs();
        const QString path = m_dir->filePath(file);
        const QSize size(300, 200);
        QVERIFY(kind == "big" ? testsupport::writeBigPicture(path, QFileInfo(path).suffix().toLatin1(), size)
                              : testsupport::writeForgedPicture(path, kind, size));
        const QByteArray bytes = testsupport::fileBytes(path);
        for (int abandonedAt = 0;; ++abandonedAt) {
            QVERIFY(abandonedAt < 100000);
            int asked = 0;
            const QImage picture =
                common::decodePictureWithin(bytes, QSize(1280, 800), [&] { return ++asked > abandonedAt; });
            if (asked <= abandonedAt) {
                QCOMPARE(picture.size(), size);
                break;
            }
        }
    }

    // A note closed while its picture decodes abandons that decode at the
    // decoder's next read, and its picture goes nowhere.
    void html_closedNoteAbandonsItsDecode()
    {
        common::allowLargePictures();
        const QDir notes(QDir(game()).filePath("NotesCartes"));
        QVERIFY(QDir().mkpath(notes.path()));
        // 128 MB decoded, at 8 bytes a pixel: far longer to decode than to
        // close a note.
        QVERIFY(testsupport::writeBlackPng(notes.filePath("noir.png"), QSize(4000, 4000), true));
        const QString path = notes.filePath("Chat.html");
        QVERIFY(testsupport::writeFile(path, "<p>Un chat<img src=\"noir.png\"></p>"));
        m_host->fichWinCopRight = QFileInfo(path);
        notices::NoteDecoder& decoder = notices::NoteDecoder::instance();
        QVERIFY(spinUntil([&] { return decoder.counts().running == 0; }));
        const notices::NoteDecoder::Counts before = decoder.counts();

        QPointer<WinCopyRgPaire> window = open();
        window->open();
        QVERIFY(runUntil([&] { return decoder.counts().started > before.started; }));
        delete window;
        QVERIFY(spinUntil([&] { return decoder.counts().running == 0; }));
        QCOMPARE(decoder.counts().abandoned, before.abandoned + 1);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    void secondShowing_startsAfresh()
    {
        const QString path = QDir(game()).filePath("NotesCartes/Chat.txt");
        testsupport::writeFile(path, "http://a.fr");
        m_host->fichWinCopRight = QFileInfo(path);
        QPointer<WinCopyRgPaire> first = open();
        first->ChBoxNePluAff()->setChecked(true);
        first->BoutonFermer()->click();
        QTRY_VERIFY(first.isNull());

        m_host->fichWinCopRight = QFileInfo();
        QPointer<WinCopyRgPaire> second = open();
        QVERIFY(!second->ChBoxNePluAff()->isChecked());
        QVERIFY(second->ChBoxNePluAff()->isHidden());
        QVERIFY(second->Liens().empty());
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TestNotices test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}

#include "tst_notices.moc"
