/*
 * Saves both flags on construction and undoes the changes in reverse order on destruction, so
 * nested guards unwind like a stack.
 */
#include "Fncts/DialogGuard.h"

#include "Fncts/Flags.h"

#include <QCursor>
#include <QGuiApplication>

namespace Fncts {

DialogGuard::DialogGuard()
    : m_savedDrapMenu(DrapMenu)
    , m_savedDrapDiagBox(DrapDiagBox)
    , m_cursorSet(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
{
    DrapDiagBox = true;
    // Qt stacks override cursors, so this push needs one matching restore.
    if (m_cursorSet)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    DrapMenu = false;
}

DialogGuard::~DialogGuard()
{
    DrapMenu = m_savedDrapMenu;
    if (m_cursorSet)
        QGuiApplication::restoreOverrideCursor();
    DrapDiagBox = m_savedDrapDiagBox;
}

} // namespace Fncts
