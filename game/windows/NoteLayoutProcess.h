#pragma once

#include "FileDescriptor.h"
#include "windows/NoteLayout.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QUrl>

#include <optional>
#include <utility>

class QFont;
class QProcess;
class QSocketNotifier;
class QTextEdit;
class QTimer;

namespace brindlex::notices {

// The size of the view that a note shows in, as its layout process is told
// it: the width the view lays its note out at, and its viewport's height.
// The width leaves room for a vertical scroll bar whether one shows or not,
// so that a scroll bar that comes or goes with the note never asks for
// another layout.
QSize noteViewSize(const QTextEdit& view);

// The game's side of one note's layout process (BrindlexNote, found beside
// the program): it starts the process on the note, answers what the process
// asks through resources, as the note window answers Qt (so the process
// reads nothing itself), and tells where the process showed the note within
// kNoteLayoutBoundMs. Each name the process asks for is answered once, and
// the sheets it is given stay within the note's cap (kMaxNoticeBytes)
// together; a text asks for nothing. The main thread's processor time on
// the answers, each counted from the going of the answer before it (the
// event loop's passing of the two) or from its question's arrival, stays
// within kNoteAnswersBudgetMs for the note, whatever the number of names. A
// showing past the bound, answers past their budget, a process that cannot
// start, ends, says or asks what it should not, keeps silent
// kNoteStepWaitMs within a step or works past kNoteStepDeadlineMs on one
// fails the note. The process is killed with this object.
class NoteLayoutProcess : public QObject
{
    Q_OBJECT
public:
    NoteLayoutProcess(NoteDocument::Resources resources, QObject* parent);
    ~NoteLayoutProcess() override;

    // Reads html in font and shows it in a view of size view. The process is
    // given the note's bytes alone: the names it asks for are resolved here,
    // against base.
    void start(const QString& html, const QUrl& base, const QFont& font, QSize view);
    // Reads text as plain text (readPlainNote) and shows it so.
    void startText(const QString& text, const QFont& font, int boldLength, QSize view);

    // Shows the note again in a view of size view, once the step under way
    // has ended, unless it was asked at that width last.
    void layOut(QSize view);

    // Whether a step is under way or asked for.
    bool busy() const { return m_stepping || m_next.has_value(); }

    // The width at which the process last showed the note within the
    // bound; -1 before.
    int fitWidth() const { return m_fitWidth; }

    // The sheets given to the process so far, by name (those not empty:
    // any other is empty), and the sizes of the pictures: what a reading of
    // the note asks for.
    const QHash<QUrl, QByteArray>& sheets() const { return m_sheets; }
    const QHash<QUrl, QSize>& pictures() const { return m_pictures; }

signals:
    // The note was shown at width within the bound.
    void laidOut(int width);
    // The note cannot be shown within its budget and bound; nothing more
    // comes.
    void failed();

private:
    void begin(const QByteArray& message);
    void step(const QByteArray& message);
    void send(const QByteArray& message);
    // Writes what waits to go, as far as the channel takes it now.
    void flush();
    // Reads what the channel holds, up to a bound, into the buffer: false at
    // its end or on an error.
    bool readChannel();
    void received();
    bool answer(const QByteArray& message);
    void fail();

    NoteDocument::Resources m_resources;
    QUrl m_base;
    QProcess* m_process = nullptr;
    // The game's end of the process's input and output, and its watches.
    common::FileDescriptor m_channel {-1};
    QSocketNotifier* m_readable = nullptr;
    QSocketNotifier* m_writable = nullptr;
    // What is to go to the process, and how much of it has gone.
    QByteArray m_outgoing;
    qsizetype m_sent = 0;
    QTimer* m_stepWait = nullptr;
    QTimer* m_stepDeadline = nullptr;
    QByteArray m_buffer;
    QHash<QUrl, QByteArray> m_sheets;
    QHash<QUrl, QSize> m_pictures;
    // The names asked for so far, as the process gave them, by kind.
    QSet<std::pair<int, QUrl>> m_asked;
    // The main thread's processor time on the answers so far, and where its
    // clock stood as the last answer went, while the next message is
    // awaited (ns).
    qint64 m_answersNs = 0;
    std::optional<qint64> m_answeredAtNs;
    qint64 m_sheetBytes = 0;
    // Whether the note is a text, which asks for nothing.
    bool m_plain = false;
    bool m_stepping = false;
    std::optional<QSize> m_next;
    int m_askedWidth = -1;
    int m_fitWidth = -1;
    bool m_failed = false;
};

} // namespace brindlex::notices
