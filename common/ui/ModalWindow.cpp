/*
 * Keeps a dialog open until it is answered and the shared menu flag down meanwhile. done() and
 * closeEvent() both ask Event_CancelClose(), which refuses while DrapMovableModal is set and
 * otherwise restores the flag; m_prepared marks that a saved value is waiting to be given back.
 */
#include "ui/ModalWindow.h"

#include "ui/OverlayLabel.h"

#include "Fncts/Flags.h"
#include "Fncts/Small.h"
#include "platform/BeepService.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>

namespace common {

ModalWindow::ModalWindow(QWidget* parent)
    : QDialog(parent)
{
    // Movable (a title bar) but no close box, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    common::LabBlockUI::install(this);
}

ModalWindow::~ModalWindow()
{
    // A dialog destroyed while it still holds the flag gives it back.
    if (m_prepared)
        Fncts::DrapMenu = DrapMenuTemp;
}

void ModalWindow::prepareModal()
{
    DrapMovableModal = true;
    // A second call must not save again: it would store the false set below and leave the menus
    // off after closing.
    if (!m_prepared) {
        DrapMenuTemp = Fncts::DrapMenu;
        m_prepared = true;
    }
    Fncts::DrapMenu = false;
}

int ModalWindow::showModal()
{
    if (!m_prepared)
        prepareModal();
    return exec();
}

void ModalWindow::closeAnswered(int result)
{
    // Must come before done(), which would otherwise be refused with a beep.
    DrapMovableModal = false;
    done(result);
}

bool ModalWindow::Event_CancelClose(bool)
{
    if (DrapMovableModal) {
        platform::beeper().beep();
        return true;
    }
    if (m_prepared) {
        closingWork();
        // Makes this block run once per showing: QDialog::closeEvent() rejects a visible dialog,
        // which comes back here through done().
        m_prepared = false;
        Fncts::DrapMenu = DrapMenuTemp;
        Fncts::WAcrashWinClose(this);
    }
    return false;
}

common::LabBlockUI* ModalWindow::LabBlockUI(int index) const
{
    return common::LabBlockUI::member(this, index);
}

void ModalWindow::done(int result)
{
    if (Event_CancelClose(false))
        return;
    QDialog::done(result);
}

void ModalWindow::closeEvent(QCloseEvent* event)
{
    if (Event_CancelClose(false)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ModalWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_cancelButton && m_cancelButton->isVisible() && m_cancelButton->isEnabled())
            m_cancelButton->click();
        // Accepted even without a usable button, since QDialog would turn Escape into reject().
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ModalWindow::showEvent(QShowEvent* event)
{
    if (!m_overlayOpened) {
        m_overlayOpened = true;
        openingWork();
        common::LabBlockUI::LabBlockUI_Open(LabBlockUI(0));
    }
    QDialog::showEvent(event);
}

} // namespace common
