#pragma once

// What the game and its note layout process (BrindlexNote, beside the game)
// share: how a pair note is read and laid out, and the messages they send
// each other. Qt's reading of a note (matching its style sheets to its
// elements) and its layout (of nested tables, say) can take minutes, and no
// count of the note's parts foretells it; nor can a thread be stopped in the
// middle of either. So the process reads and lays out each note first, under
// a budget of processor time that the system enforces, and tells what each
// step cost; the game then reads the note on a worker and lays it out itself
// only when both fit, and shows its text without markup otherwise.

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QTextDocument>
#include <QtEndian>

#include <functional>
#include <optional>
#include <utility>

class QFont;

namespace brindlex::notices {

// The processor time that the process may spend on one step of a note: its
// reading and first layout, or a layout at another width.
constexpr int kNoteWorkBudgetMs = 2000;

// The longest a layout of the note may take for the game's window to lay it
// out itself, on the main thread, at each width.
constexpr int kNoteLayoutBoundMs = 500;

// The longest the game waits for a word of the process while it works on a
// step (a question, or the step's end), whatever the machine's load; past
// it the note shows as text. Its questions restart the wait: a note of
// thousands of sheets asks as many times, each answered by the main thread.
constexpr int kNoteStepWaitMs = 30000;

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

// Lays note out as the note window does at width, its picture breaks placed
// (placePictureBreaks).
void layOutNote(QTextDocument& note, int width);

// Qt lays out the line that an inline picture leaves, when the picture does
// not fit beside what comes before it, as tall as that picture: the picture
// then begins a picture's height below the text, out of sight when it is
// taller than the view. So a line break of the note's own goes before each
// such picture, which lays that line out at its own height; the breaks
// placed for another width go first. True when a break was taken out or
// placed.
bool placePictureBreaks(QTextDocument& note);

// The messages between the game and the process, each a 32-bit length then
// what QDataStream writes of its kind and its fields.
enum class NoteMessage : quint8 {
    // The game's.
    Note = 1, // html (QByteArray, UTF-8), font (QFont), width (int): read and lay out
    Sheet, // bytes (QByteArray): the sheet asked for, empty when refused
    Picture, // size (QSize): the size the picture asked for shows at
    Width, // width (int): lay out again
    // The process's.
    SheetAsked, // name (QUrl, as the note gives it)
    PictureAsked, // name (QUrl, as the note gives it)
    Read, // processor ms (qint64) of the reading
    LaidOut, // width (int), processor ms (qint64) of the layout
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
