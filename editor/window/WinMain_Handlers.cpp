#include "window/WinMain.h"

#include "app/App.h"
#include "app/MenuBar1.h"

#include "ui/MenuKit.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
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
    // A pop-up menu's choice by the user, not a row that code selects (a
    // swap sets the file-type lists while the focus is on a button).
    const auto popups = contenu()->findChildren<PopupMenu*>();
    for (PopupMenu* popup : popups)
        connect(popup, &QComboBox::activated, this, &WinMain::finCommande);
    // The menu commands, shortcuts included, as the application binds them.
    common::forEachMenuItem(menuBar1(), [this](QAction* item) {
        if (QMenu* menu = item->menu())
            connect(menu, &QMenu::triggered, this, &WinMain::finCommande);
    });
    // A control disabled or hidden while it holds the focus (Clear, once card
    // 1 is empty; Open, once a swap filled it) hands it to the window's
    // keyboard commands, not to whatever control Qt finds next.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(application, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (old == nullptr || now == nullptr || now == m_CanvFocus || (old->isEnabled() && old->isVisible()))
                return;
            if (contenu()->isAncestorOf(old) && contenu()->isAncestorOf(now))
                m_CanvFocus->setFocus(Qt::OtherFocusReason);
        });
    }
}

void WinMain::finCommande()
{
    // A command whose question dropped the cards and that then showed no
    // row in their place (cancelled, or done elsewhere) shows the row again
    // from its files: the screen and Save then follow what is stored. A
    // rebuild of the lists still pending shows a row itself.
    if (m_cartesOubliees && app()->initProg && m_PopupCartes->ListIndex() >= 0)
        m_PopupCartes->setListIndex(m_PopupCartes->ListIndex());
    // The focus stays on a control that the user works in with keys of its
    // own: card 1 (its arrows move its picture until the focus comes back),
    // a text field or the text area, a pop-up menu, a slider. It leaves a
    // button (Space would press it again, and its arrows are the window's
    // anyway) for the window's keyboard commands; so does a focus that is
    // gone, hidden or disabled. A command whose own rule moves the focus has
    // already done so.
    const QWidget* focus = focusWidget();
    const bool garde = focus != nullptr && focus->isVisible() && focus->isEnabled()
        && (focus == m_CanvC1 || qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus)
            || qobject_cast<const QComboBox*>(focus) || qobject_cast<const QAbstractSlider*>(focus));
    if (!garde)
        m_CanvFocus->setFocus(Qt::OtherFocusReason);
}

bool WinMain::flecheSurBouton(const QObject* watched, const QKeyEvent* event)
{
    // Qt moves the focus between buttons with the arrows, and selects the
    // order button it reaches: on a push button, a bevel button, a check box
    // or an order button they are the focus canvas's navigation keys
    // instead, modifiers included; the focus stays, nothing is pressed. The
    // order changes by a click or by Space only.
    if (!qobject_cast<const QAbstractButton*>(watched))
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
