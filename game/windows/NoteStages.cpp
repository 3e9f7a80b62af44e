#include "windows/NoteStages.h"

#include <QTextEdit>

#include <utility>

namespace brindlex::notices {

NoteStages::NoteStages(QTextEdit& view, NoteDocument::Resources resources, Steps steps)
    : QObject(&view)
    , m_view(view)
    , m_steps(std::move(steps))
    , m_layout(new NoteLayoutProcess(std::move(resources), this))
{
    connect(m_layout, &NoteLayoutProcess::laidOut, this, &NoteStages::laidOut);
    connect(m_layout, &NoteLayoutProcess::failed, this, [this] {
        *m_abandoned = true;
        emit failed();
    });
}

NoteStages::~NoteStages()
{
    *m_abandoned = true;
}

bool NoteStages::busy() const
{
    return !m_shown || m_layout->busy();
}

void NoteStages::laidOut()
{
    if (!m_shown && !std::exchange(m_readAsked, true)) {
        // Read on the worker as the process read it, once it has read and
        // shown the note within the budget: the worker's reading is that
        // work again, never one that the process was stopped in.
        m_steps.read(this, m_abandoned, [this](NoteReader::Read read) {
            m_read = std::make_unique<NoteReader::Read>(std::move(read));
            showWhenReady();
        });
    }
    if (m_shown)
        follow();
    else
        showWhenReady();
}

void NoteStages::showWhenReady()
{
    if (m_shown || !m_read || m_layout->fitWidth() < 0)
        return;
    NoteReader::Read read = std::move(*m_read);
    m_read.reset();
    m_shown = true;
    m_steps.show(std::move(read), m_layout->fitWidth());
    follow();
}

void NoteStages::follow()
{
    if (!m_shown)
        return;
    const QSize view = noteViewSize(m_view);
    if (view.width() != m_layout->fitWidth())
        m_layout->layOut(view);
    else if (m_view.lineWrapColumnOrWidth() != view.width())
        m_steps.fit(view.width());
}

} // namespace brindlex::notices
