#include "window/WinMain.h"

#include "app/App.h"
#include "app/EditorTexts.h"

#include "Fncts/DialogBox.h"
#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "Fncts/Small.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/KeyService.h"
#include "platform/ScreenService.h"
#include "platform/SingleInstance.h"
#include "ui/WindowKit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QTimer>

// The close event, through which every way out of the editor passes, the
// window's key and mouse events, and its height on a small screen.

namespace bdxcreator {

namespace {

// A screen lower than this makes the window lower by kAbaissement.
constexpr int kHauteurEcranMini = 850;
constexpr int kAbaissement = 36;
constexpr int kDemiAbaissement = 18;

} // namespace

void WinMain::closeEvent(QCloseEvent* event)
{
    if (Event_CancelClose(common::closingForQuit()))
        event->ignore();
    else
        event->accept();
}

bool WinMain::Event_CancelClose(bool appQuitting)
{
    namespace Loc = bdxcreator::Localisation;
    App* a = app();
    if (a->DrapOkQuit) {
        if (!appQuitting)
            platform::dialogs().plainMessage(
                QStringLiteral("Error ! Please contact the authors.\nThe application should be quitting!"), this);
        Fncts::WAcrashWinClose(this);
        return false;
    }
    if (appQuitting) {
        m_TimerQuit->setSingleShot(true);
        m_TimerQuit->start();
        return true;
    }
    if (!Fncts::DrapMenu) {
        platform::beeper().beep();
        return true;
    }
    if (DrapSauverCart1 || DrapSauverCart2) {
        platform::beeper().beep();
        const qint16 reponse = Fncts::MyDialogBox(Loc::Txt_CarteNonSauvees(), QString(), Loc::Btn_Revenir(),
                                                  Loc::Btn_Cont(), QString(), 0, this);
        // Only Continue drops the cards; a box closed without an answer goes
        // back to them, as Go back does.
        if (reponse != 2)
            return true;
    }
    // The close is decided: a later start now waits for this program to end
    // instead of asking it to come forward.
    platform::SingleInstance::announceClosing();
    // Without a preferences folder (the start-up could not make one, and a
    // file of its name is none) there is nowhere to write them.
    if (a->initProg && Fncts::EstDossierUtilisable(a->DossierPref))
        appPrefsSauver();
    a->DrapOkQuit = true;
    Fncts::DrapMenu = false;
    m_TimerQuit->setSingleShot(true);
    m_TimerQuit->start();
    return true;
}

void WinMain::TimerQuit_Action()
{
    App* a = app();
    if (!a->DrapOkQuit) {
        close();
        return;
    }
    // The application's quit: every visible window is asked to close; one
    // refusal cancels the quit.
    if (!common::closeApplicationWindows(*this))
        return;
    // No worker may outlive the quit: a turn under way is cancelled.
    arreterPivotImg();
    if (m_hooks.quitter)
        m_hooks.quitter(0);
    else
        QCoreApplication::exit(0);
}

bool WinMain::Event_KeyDown(const QString& key)
{
    // An assignment: a key while none of the three is held clears a pending
    // stop request.
    const platform::KeyService& touches = platform::keys();
    Fncts::ArretUrg = touches.isHeld(platform::HeldKey::Escape) || touches.isHeld(platform::HeldKey::Space)
        || touches.isHeld(platform::HeldKey::Tab);
    return key != QString(QChar(9));
}

bool WinMain::Event_MouseDown(int, int)
{
    return true;
}

void WinMain::Event_MouseUp(int x, int y)
{
    const QWidget* w = contenu();
    if (Fncts::DrapMenu && x > 0 && x < w->width() && y > 0 && y < w->height())
        m_CanvFocus->setFocus(Qt::MouseFocusReason);
}

void WinMain::RedimFenetr()
{
    if (platform::screen().size().height() >= kHauteurEcranMini)
        return;
    QWidget* w = contenu();
    const int hauteur = w->height() - kAbaissement;
    const qint16 limite = qint16(hauteur - kDemiAbaissement);
    const auto controls = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Qt keeps no distance to the lower edge: the controls locked to it
    // follow the edge first, as the window's shrinking would move them.
    w->setFixedHeight(hauteur);
    for (QWidget* control : controls) {
        if (control->property("LockBottom").toBool() && !control->property("LockTop").toBool())
            control->move(control->x(), control->y() - kAbaissement);
    }
    for (QWidget* control : controls) {
        if (control->property("LockTop").toBool()) {
            if (control->y() > kDemiAbaissement)
                control->move(control->x(), control->y() - kDemiAbaissement);
        } else if (control->property("LockBottom").toBool()) {
            if (control->y() < limite)
                control->move(control->x(), control->y() + kDemiAbaissement);
        }
    }
    // The window takes its lower height now, hidden as it is: the
    // preferences place it by its whole size before it is shown.
    layout()->activate();
}

} // namespace bdxcreator
