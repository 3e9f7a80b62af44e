#pragma once

// The close of a modal window that a test answers: a check that fails inside
// an answer given from a timer returns before the answer's button is
// pressed, and the window, still waiting, would hold the test until it is
// killed.

#include <QPointer>
#include <QWidget>

namespace testsupport {

// Closes window, when it is still shown, without an answer, as its cancel
// does, lifting the refusal of a close that the programs' windows keep while
// they wait: no loop stays.
void closeUnanswered(QWidget* window);

// Closes its window (closeUnanswered) as the scope it lives in ends, whether
// the checks of that scope passed or failed. Made first in a timer's answer.
class ModalCloser
{
public:
    explicit ModalCloser(QWidget* window)
        : m_window(window)
    {
    }
    ~ModalCloser() { closeUnanswered(m_window); }
    ModalCloser(const ModalCloser&) = delete;
    ModalCloser& operator=(const ModalCloser&) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace testsupport
