/*
 * Picks the close by type, ModalWindow before the general QDialog, then plain widgets; a null or
 * hidden window is left alone.
 */
#include "ModalCloser.h"

#include "ui/ModalWindow.h"

#include <QDialog>

namespace testsupport {

void closeUnanswered(QWidget* window)
{
    if (window == nullptr || !window->isVisible())
        return;
    if (auto* modal = qobject_cast<common::ModalWindow*>(window))
        modal->closeAnswered(QDialog::Rejected);
    else if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->done(0);
    else
        window->close();
}

} // namespace testsupport
