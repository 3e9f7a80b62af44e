#pragma once

#include <QDialog>

class QAbstractButton;
class QCloseEvent;
class QKeyEvent;
class QShowEvent;

namespace common {

class LabBlockUI;

// Base class of every dialog of both programs: a movable modal window without a
// close box that holds the menus back while it awaits its answer.
//
//   prepareModal()   sets DrapMovableModal, saves Fncts::DrapMenu in
//                    DrapMenuTemp and clears it (done by showModal() unless the
//                    dialog prepared itself earlier);
//   closeAnswered(r) what a button does once the dialog's own work is done:
//                    clears DrapMovableModal and closes;
//   closingWork()    a subclass's work when the close is let through, before
//                    Fncts::DrapMenu is given back;
//   openingWork()    a subclass's opening work, run once, when the dialog is
//                    first shown.
//
// Any other close (the window manager, the application quitting, Escape
// without a cancel button) is refused with a beep while the answer is awaited.
// Escape presses the cancel button set with setCancelButton() and does nothing
// otherwise.
class ModalWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ModalWindow(QWidget* parent = nullptr);
    ~ModalWindow() override;

    // True while the dialog awaits an answer; every close is then refused.
    bool DrapMovableModal = false;
    // Fncts::DrapMenu as the dialog found it; given back when it closes.
    bool DrapMenuTemp = false;

    void prepareModal();
    // Prepares the dialog (when not yet prepared) and shows it modally; returns
    // once it has closed, with the result given to closeAnswered().
    int showModal();
    void closeAnswered(int result = QDialog::Accepted);

    // The close request: True refuses the close.
    bool Event_CancelClose(bool appQuitting);

    void setCancelButton(QAbstractButton* button) { m_cancelButton = button; }
    QAbstractButton* cancelButton() const { return m_cancelButton; }

    common::LabBlockUI* LabBlockUI(int index) const;

    void done(int result) override;

protected:
    virtual void closingWork() {}
    virtual void openingWork() {}

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QAbstractButton* m_cancelButton = nullptr;
    bool m_prepared = false;   // flags set for the current showing
    bool m_overlayOpened = false;
};

} // namespace common
