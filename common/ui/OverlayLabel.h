#pragma once

#include <QLabel>

class QWidget;

namespace common {

// The hidden overlay label that every window of both programs carries, as a
// two-member control array named "LabBlockUI". Member 0 is made with the
// window's controls; member 1 is copied from it when the window opens. No
// code ever shows either member: input is held back by the modal windows and
// the menus-enabled flag, not by the overlay.
class LabBlockUI : public QLabel
{
    Q_OBJECT
public:
    // Applies member 0's layout and adds the label to the window under the
    // name "LabBlockUI".
    explicit LabBlockUI(QWidget* window);
    // Same, with the given index in the control array.
    LabBlockUI(QWidget* window, int index);

    int index() const { return m_index; }

    // Creates member 0 on a window (call once, with the window's controls).
    static LabBlockUI* install(QWidget* window);
    // Member `index` of the window's "LabBlockUI" array, or nullptr.
    static LabBlockUI* member(const QWidget* window, int index);
    // The opening handler of the array's members: the layout checks, then the
    // copy of member 0 into member 1 and the captions set to one space.
    static void LabBlockUI_Open(LabBlockUI* label);
    // The click handler: one beep, the click is not handled.
    static bool LabBlockUI_MouseDown(LabBlockUI* label, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_index = 0;
};

} // namespace common
