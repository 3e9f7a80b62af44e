#pragma once

#include "windows/NoteLayout.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSize>
#include <QUrl>

#include <optional>

class QFont;
class QProcess;
class QTimer;

namespace brindlex::notices {

// The game's side of one note's layout process (BrindlexNote, found beside
// the program): it starts the process on the note, answers what the process
// asks through resources, as the note window answers Qt (so the process
// reads nothing itself), and tells what each step cost. A step that passes
// its budget, a process that cannot start, ends, says what it should not or
// keeps silent kNoteStepWaitMs within a step fails the note. The process is killed with this
// object.
class NoteLayoutProcess : public QObject
{
    Q_OBJECT
public:
    NoteLayoutProcess(NoteDocument::Resources resources, QObject* parent);
    ~NoteLayoutProcess() override;

    // Reads html in font and lays it out at width. The process is given the
    // note's bytes alone: the names it asks for are resolved here, against
    // base.
    void start(const QString& html, const QUrl& base, const QFont& font, int width);

    // Lays the note out again at width, once the step under way has ended.
    void layOut(int width);

    // Whether a step is under way or asked for.
    bool busy() const { return m_stepping || m_nextWidth.has_value(); }

    // The sheets given to the process so far, by name, and the sizes of the
    // pictures: what a reading of the note asks for.
    const QHash<QUrl, QByteArray>& sheets() const { return m_sheets; }
    const QHash<QUrl, QSize>& pictures() const { return m_pictures; }

signals:
    // The note was laid out at width, in processorMs.
    void laidOut(int width, qint64 processorMs);
    // The note cannot be laid out within its budget; nothing more comes.
    void failed();

private:
    void send(const QByteArray& message);
    void received();
    bool answer(const QByteArray& message);
    void fail();

    NoteDocument::Resources m_resources;
    QUrl m_base;
    QProcess* m_process = nullptr;
    QTimer* m_stepWait = nullptr;
    QByteArray m_buffer;
    QHash<QUrl, QByteArray> m_sheets;
    QHash<QUrl, QSize> m_pictures;
    bool m_stepping = false;
    std::optional<int> m_nextWidth;
    bool m_failed = false;
};

} // namespace brindlex::notices
