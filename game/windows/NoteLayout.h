#pragma once

// What the game and its note layout process (BrindlexNote, beside the game)
// share: how a pair note is read, and the messages they send each other.
// Qt's reading of a note (matching its style sheets to its elements) and its
// layout (of nested tables, of a paragraph without a space) can take
// minutes, and no count of the note's parts foretells it; nor can a thread
// be stopped in the middle of either. So the process reads each note first
// and shows it as the note window's view would, at the view's width, under
// a budget of processor time that the system enforces, and tells what each
// step cost; the game then reads the note on a worker and shows it itself
// only at widths where that showing fits the main thread's bound. A note
// shown as text (a ".txt" note, or an HTML note past its budget) goes the
// same way, read as plain text.

#include "windows/NoteText.h"

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QTextDocument>
#include <QtEndian>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QFont;

namespace brindlex::notices {

// The processor time that the process may spend reading a note.
constexpr int kNoteWorkBudgetMs = 2000;

// The most processor time that the showing of the note at a width may take,
// as the view does it on the main thread (the document set, laid out, its
// picture breaks placed and what shows of it painted; or laid out again at
// another width), for the game's view to do it itself. Past it the process
// is ended.
constexpr int kNoteLayoutBoundMs = 500;

// The longest the game waits for a word of the process while it works on a
// step (a question, or the step's end), whatever the machine's load; past
// it the note shows as text.
constexpr int kNoteStepWaitMs = 30000;

// The longest a step may take in all, its questions answered included,
// whatever the machine's load: a note of thousands of sheets asks as many
// times, each answered by the main thread in turn, which a busy machine
// slows (a sheet that imports itself under 3000 names, in the tests' build
// at a load of 50: the note showed 44 s after its opening); past it the note
// shows as text.
constexpr int kNoteStepDeadlineMs = 4 * kNoteStepWaitMs;

// How many times longer the game's own work may take in this build than in
// the program as shipped. The tests' build, with the sanitizers and without
// optimisation, answers a note's question (a name resolved, a sheet given)
// about 5 times slower (141 us against 30 us), and its allocator maps each
// large block afresh: a picture of 4 MB read costs it 46 ms against 10, and
// far more beside the whole suite (a note of 17 of them passed 1.8 s).
#if defined(__SANITIZE_ADDRESS__)
#define BDX_NOTES_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BDX_NOTES_SANITIZED 1
#endif
#endif
#ifdef BDX_NOTES_SANITIZED
constexpr int kBuildSlowness = 10;
#undef BDX_NOTES_SANITIZED
#else
constexpr int kBuildSlowness = 1;
#endif

// The most processor time that the game's main thread may spend on the
// questions of one note's process (its style sheets and pictures, each name
// answered once), the passing of each question and its answer through the
// event loop included: a note may name a sheet or a picture of its own on
// each of its tens of thousands of lines, each a round trip. Past it the note
// shows as text. A note of 17 pictures of 4 MB takes 0.15 to 0.17 s of it in
// the program as shipped, one of 3000 names of one sheet 0.1 s; answered in
// full, the 150,000 names of missing sheets that a note of 4 MB can hold
// took it 4 s.
constexpr int kNoteAnswersBudgetMs = 300 * kBuildSlowness;

// A pair note's document: every resource it asks for is answered by the
// function it is given, and kept once answered, never read by Qt itself from
// its name (a FIFO, a device, a file from anywhere).
class NoteDocument : public QTextDocument
{
public:
    using Resources = std::function<QVariant(int type, const QUrl& name)>;

    explicit NoteDocument(Resources resources, QObject* parent = nullptr);

    // Answers through resources from now on, the answers kept so far
    // forgotten.
    void setResources(Resources resources);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    Resources m_resources;
    QHash<std::pair<int, QUrl>, QVariant> m_answers;
};

// Reads html into note as the note window shows it, in font: a picture's
// width or height that Qt cannot read (a percentage) is left out, so that
// the picture lays out at its own size, as one without them does, where Qt
// would lay it out as a dot and paint it whole over what follows.
void readNote(QTextDocument& note, const QString& html, const QFont& font);

// Reads text (its line ends CR) into note as the note window shows a text,
// in font: its first boldLength characters bold (none when negative), its
// links underlined in blue. Its links, as findLinks finds them.
std::vector<NoticeLink> readPlainNote(QTextDocument& note, const QString& text, const QFont& font, int boldLength);

// Qt lays out the line that an inline picture leaves, when the picture does
// not fit beside what comes before it, as tall as that picture: the picture
// then begins a picture's height below the text, out of sight when it is
// taller than the view. So a line break of the note's own goes before each
// such picture, which lays that line out at its own height; the breaks
// placed for another width go first. True when a break was taken out or
// placed.
bool placePictureBreaks(QTextDocument& note);

// The messages between the game and the process, each a 32-bit length then
// what QDataStream writes of its kind and its fields. A view is told by the
// width its note is laid out at and its viewport's height.
enum class NoteMessage : quint8 {
    // The game's.
    Note = 1, // html (QByteArray, UTF-8), font (QFont), width, height (int): read as HTML and show
    Sheet, // bytes (QByteArray): the sheet asked for, empty when refused
    Picture, // size (QSize): the size the picture asked for shows at
    Width, // width, height (int): show again in a view of that size
    Text, // text (QByteArray, UTF-8), font (QFont), bold length, width, height (int): read as plain text and show
    // The process's.
    SheetAsked, // name (QUrl, as the note gives it)
    PictureAsked, // name (QUrl, as the note gives it)
    Read, // processor ms (qint64) of the reading
    LaidOut, // width (int), processor ms (qint64) of the showing
};

// A message's length goes first, in so many bytes.
constexpr qsizetype kNoteMessageHead = 4;

template<typename... Fields>
QByteArray noteMessage(NoteMessage kind, const Fields&... fields)
{
    QByteArray message(kNoteMessageHead, '\0');
    {
        QDataStream out(&message, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(QDataStream::Qt_6_4);
        out << quint8(kind);
        (out << ... << fields);
    }
    qToLittleEndian(quint32(message.size() - kNoteMessageHead), message.data());
    return message;
}

// The length of the message that begins buffer, once its head is there.
std::optional<qsizetype> noteMessageLength(const QByteArray& buffer);

// The kind of a message, from its bytes after its length.
inline NoteMessage noteMessageKind(const QByteArray& message)
{
    return message.isEmpty() ? NoteMessage(0) : NoteMessage(quint8(message.front()));
}

// Reads a message's fields, after its kind: false when they are not all
// there.
template<typename... Fields>
bool readNoteFields(const QByteArray& message, Fields&... fields)
{
    QDataStream in(message);
    in.setVersion(QDataStream::Qt_6_4);
    quint8 kind = 0;
    in >> kind;
    (in >> ... >> fields);
    return in.status() == QDataStream::Ok;
}

} // namespace brindlex::notices
