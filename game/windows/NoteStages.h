#pragma once

#include "windows/NoteLayoutProcess.h"
#include "windows/NoteReader.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QTextEdit;

namespace brindlex::notices {

// The stages of one note on its way to a view of the note window, so that
// the view's main thread never does more than kNoteLayoutBoundMs of work to
// show it or to lay it out at another width: the note's layout process
// shows it first at the view's width (noteViewSize); once it has, within the
// bound, the note is read again on NoteReader's worker, then shown by the
// view at the width where the process showed it. A later width of the view
// is asked of the process, and the view keeps its note's width (a fixed
// width) until the process has shown the note there within the bound. A
// process that cannot show the note so fails it: nothing more comes, and
// the stages are to be dropped, which kills the process. A reading on the
// worker that has not begun when the stages go never does.
class NoteStages : public QObject
{
    Q_OBJECT
public:
    // What the view does at each stage.
    struct Steps
    {
        // Asks NoteReader for the note's reading, for receiver, unless
        // abandoned, done then called with what was read.
        std::function<void(QObject* receiver, std::shared_ptr<const std::atomic<bool>> abandoned,
                           std::function<void(NoteReader::Read)> done)>
            read;
        // Shows what was read, laid out at width.
        std::function<void(NoteReader::Read read, int width)> show;
        // Lays the note shown out at width.
        std::function<void(int width)> fit;
    };

    // The process answers what the note asks through resources.
    NoteStages(QTextEdit& view, NoteDocument::Resources resources, Steps steps);
    ~NoteStages() override;

    // The note's layout process, to be started on the note.
    NoteLayoutProcess& process() { return *m_layout; }

    // Lays the note shown out at the view's width, once the process has
    // shown it there, or asks the process to; the view calls it as its size
    // changes.
    void follow();

    // Whether the note is still being read or shown away from the view:
    // before it shows, or before it is shown at the view's new width.
    bool busy() const;
    // Whether the view shows the note.
    bool shown() const { return m_shown; }

signals:
    // The note cannot be shown within the budget and bound.
    void failed();

private:
    void laidOut();
    void showWhenReady();

    QTextEdit& m_view;
    Steps m_steps;
    NoteLayoutProcess* m_layout = nullptr;
    std::unique_ptr<NoteReader::Read> m_read;
    bool m_readAsked = false;
    bool m_shown = false;
    std::shared_ptr<std::atomic<bool>> m_abandoned = std::make_shared<std::atomic<bool>>(false);
};

} // namespace brindlex::notices
