// BrindlexNote: the game's note layout process. The game starts one for each
// pair note it shows, with its own process id, and hands it the note's bytes
// (its HTML, or the text it shows), never a name of a file or folder; it
// reads the note, asking the game for each style sheet and for each
// picture's size by the name the note gives, then shows it as the note
// window's view would, at the view's width, and tells the processor time
// each step took. The system ends it once its reading has taken
// kNoteWorkBudgetMs of processor time, or a showing kNoteLayoutBoundMs: the
// game then shows the note's text, or says the text is too long to show. It
// ends with the game, or once the game closes its input.

#include "windows/NoteLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBitmap>
#include <QFont>
#include <QImage>
#include <QTextBrowser>
#include <QTextEdit>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using namespace brindlex::notices;

// The largest message the game sends: a note of 4 MiB, as UTF-8 (up to three
// bytes for each of its UTF-16 code units), or a sheet of that size, with
// room.
constexpr qsizetype kLargestMessage = 64 * 1024 * 1024;

// The most memory the process may map: Qt and its fonts take a few hundred
// MB of it.
constexpr rlim_t kMostMemory = rlim_t(4) * 1024 * 1024 * 1024;

// How far past the bound a showing is let run: the system's count of
// processor time goes by ticks of a few milliseconds.
constexpr int kBoundSlackMs = 20;

[[noreturn]] void end(int status)
{
    std::_Exit(status);
}

bool readWhole(int fd, char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size_t(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= got;
    }
    return true;
}

void send(const QByteArray& message)
{
    const char* data = message.constData();
    qsizetype left = message.size();
    while (left > 0) {
        const ssize_t put = ::write(STDOUT_FILENO, data, size_t(left));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            end(0);
        data += put;
        left -= put;
    }
}

// The game's next message; the process ends when the game has gone or
// says what it should not.
QByteArray nextMessage()
{
    char head[kNoteMessageHead];
    if (!readWhole(STDIN_FILENO, head, kNoteMessageHead))
        end(0);
    const qsizetype length = *noteMessageLength(QByteArray::fromRawData(head, kNoteMessageHead));
    if (length <= 0 || length > kLargestMessage)
        end(2);
    QByteArray message(length, Qt::Uninitialized);
    if (!readWhole(STDIN_FILENO, message.data(), length))
        end(0);
    return message;
}

qint64 processorMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// From now on the system ends the process once it has spent ms of processor
// time (SIGPROF's own action), whatever it is doing; 0 stops the count.
void budget(int ms)
{
    itimerval timer {};
    timer.it_value.tv_sec = ms / 1000;
    timer.it_value.tv_usec = (ms % 1000) * 1000;
    ::setitimer(ITIMER_PROF, &timer, nullptr);
}

// What the note asks for, as the game answers it.
QVariant ask(int type, const QUrl& name)
{
    if (type == QTextDocument::StyleSheetResource) {
        send(noteMessage(NoteMessage::SheetAsked, name));
        const QByteArray answer = nextMessage();
        QByteArray sheet;
        if (noteMessageKind(answer) != NoteMessage::Sheet || !readNoteFields(answer, sheet))
            end(2);
        return sheet;
    }
    if (type == QTextDocument::ImageResource) {
        send(noteMessage(NoteMessage::PictureAsked, name));
        const QByteArray answer = nextMessage();
        QSize size;
        if (noteMessageKind(answer) != NoteMessage::Picture || !readNoteFields(answer, size) || size.isEmpty())
            end(2);
        // Only its size counts here.
        QBitmap blank(size);
        blank.clear();
        return QPixmap(blank);
    }
    return QByteArray();
}

// The note window's view, as the game makes it: its note laid out at a
// fixed width, the one it is told.
std::unique_ptr<QTextEdit> viewLike(bool html, const QFont& font)
{
    std::unique_ptr<QTextEdit> view = html ? std::make_unique<QTextBrowser>() : std::make_unique<QTextEdit>();
    view->setReadOnly(true);
    view->setUndoRedoEnabled(false);
    view->setFont(font);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setLineWrapMode(QTextEdit::FixedPixelWidth);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    return view;
}

// Shows note in view at width as the game's view does on its main thread:
// the note set once (setting a document lays it out more than once), laid
// out at the width, its picture breaks placed, laid out whole, and what
// shows of it in a viewport of that width and height painted. The
// processor time it took.
qint64 show(QTextEdit& view, QTextDocument* note, int width, int height)
{
    const qint64 start = processorMs();
    view.resize(width, height);
    view.setLineWrapColumnOrWidth(width);
    if (note != nullptr)
        view.setDocument(note);
    if (placePictureBreaks(*view.document()))
        view.document()->documentLayout()->documentSize();
    view.document()->documentLayout()->documentSize();
    QImage painted(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&painted);
    return processorMs() - start;
}

} // namespace

int main(int argc, char** argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc < 2 || ::getppid() != pid_t(std::atoll(argv[1])))
        return 1;
    // The budget's end is SIGPROF's own, whatever the game left to it.
    std::signal(SIGPROF, SIG_DFL);
    sigset_t profiling;
    sigemptyset(&profiling);
    sigaddset(&profiling, SIGPROF);
    ::sigprocmask(SIG_UNBLOCK, &profiling, nullptr);
    const rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const rlimit memory {kMostMemory, kMostMemory};
    ::setrlimit(RLIMIT_AS, &memory);
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    std::unique_ptr<NoteDocument> note;
    std::unique_ptr<QTextEdit> view;
    for (;;) {
        const QByteArray message = nextMessage();
        const NoteMessage kind = noteMessageKind(message);
        int width = 0;
        int height = 0;
        QTextDocument* shown = nullptr;
        switch (kind) {
        case NoteMessage::Note:
        case NoteMessage::Text: {
            QByteArray content;
            QFont font;
            int boldLength = -1;
            const bool read = kind == NoteMessage::Note
                ? readNoteFields(message, content, font, width, height)
                : readNoteFields(message, content, font, boldLength, width, height);
            if (note || !read)
                end(2);
            // Without a base: the names it asks for are the note's own, which
            // the game resolves against the note's folder.
            note = std::make_unique<NoteDocument>(&ask);
            budget(kNoteWorkBudgetMs);
            const qint64 start = processorMs();
            if (kind == NoteMessage::Note)
                readNote(*note, QString::fromUtf8(content), font);
            else
                readPlainNote(*note, QString::fromUtf8(content), font, boldLength);
            budget(0);
            send(noteMessage(NoteMessage::Read, processorMs() - start));
            view = viewLike(kind == NoteMessage::Note, font);
            shown = note.get();
            break;
        }
        case NoteMessage::Width:
            if (!view || !readNoteFields(message, width, height))
                end(2);
            break;
        default:
            end(2);
        }
        if (width <= 0 || height <= 0)
            end(2);
        budget(kNoteLayoutBoundMs + kBoundSlackMs);
        const qint64 took = show(*view, shown, width, height);
        budget(0);
        send(noteMessage(NoteMessage::LaidOut, width, took));
    }
}
