#include "window/WinMain.h"

#include "app/MenuBar1.h"

#include "ui/MenuKit.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>

// The handlers of the card-game store, the card editing and the text cards,
// bound with the controls; and where the keyboard focus goes once a command
// of the window has ended.

namespace bdxcreator {

void WinMain::PushButtOuvFich_Action() { ActOuvrF(); }
void WinMain::PushButtSauvFich_Action() { ActSauvF(); }
// Both file-type lists run the same code.
void WinMain::PopMenuTypFichC2_Change() { PopMenuTypFichC1_Change(); }

void WinMain::lierFinsDeCommandes()
{
    // Bound after the controls' own handlers, so each runs once the command,
    // its questions included, has ended.
    const auto buttons = contenu()->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons)
        connect(button, &QAbstractButton::clicked, this, &WinMain::finCommande);
    const auto popups = contenu()->findChildren<PopupMenu*>();
    for (PopupMenu* popup : popups)
        connect(popup, &PopupMenu::Change, this, &WinMain::finCommande);
    // The menu commands, shortcuts included, as the application binds them.
    common::forEachMenuItem(menuBar1(), [this](QAction* item) {
        if (QMenu* menu = item->menu())
            connect(menu, &QMenu::triggered, this, &WinMain::finCommande);
    });
}

void WinMain::finCommande()
{
    // A text field keeps the focus: the command gave it there (text editing)
    // or the user is typing in it. Anything else gives it back to the
    // window's keyboard commands, so that an arrow never acts on a button.
    const QWidget* focus = focusWidget();
    const bool field = focus != nullptr && (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus))
        && focus->isVisible() && focus->isEnabled();
    if (!field)
        m_CanvFocus->setFocus(Qt::OtherFocusReason);
}

bool WinMain::flecheSurBouton(const QObject* watched, const QKeyEvent* event)
{
    // Qt moves the focus between buttons with the arrows, and selects the
    // order button it reaches: on a push button or an order button they are
    // the window's navigation keys instead. The order changes by a click or
    // by Space only.
    const bool bouton = qobject_cast<const QPushButton*>(watched) || qobject_cast<const bdxcreator::RdButtOrdo*>(watched);
    if (!bouton || (event->modifiers() & Qt::ControlModifier))
        return false;
    const QString key = keyText(event);
    if (key.size() != 1)
        return false;
    switch (key.at(0).unicode()) {
    case kKeyLeft:
    case kKeyRight:
    case kKeyUp:
    case kKeyDown:
        break;
    default:
        return false;
    }
    // The key goes on to the window as the focus canvas's keys do.
    if (!CanvFocus_KeyDown(key))
        Event_KeyDown(key);
    return true;
}

} // namespace bdxcreator
