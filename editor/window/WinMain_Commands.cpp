#include "window/WinMain.h"

#include "app/App.h"
#include "app/EditorTexts.h"
#include "window/ControlEventsOff.h"
#include "window/GamesList.h"

#include "Fncts/Colours.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Dialogs.h"
#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "Fncts/Remove.h"
#include "Fncts/Sound.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/KeyService.h"
#include "platform/SoundService.h"

#include <QCheckBox>
#include <QPainter>
#include <QTextEdit>

// Commands on the shown pair as a whole: clearing card 1, the background
// colour behind picture cards, playing card 1's sound, and the keyboard
// navigation of the focus canvas.

namespace bdxcreator {

void WinMain::PushButtEffCarte_Action()
{
    if (!app()->initProg)
        return;
    const Qt::KeyboardModifiers mods = platform::keys().modifiers();
    if (mods.testFlag(Qt::AltModifier)) {
        const QFileInfo& item = mods.testFlag(Qt::ShiftModifier) ? C2_Elt : C1_Elt;
        if (Fncts::PasNil_Existe_Alias(item, true))
            Fncts::RevealEltFinder(item);
        else
            platform::beeper().beep();
        return;
    }

    quitterEditionTexte(false);
    if (!TypCart1.isEmpty()) {
        platform::beeper().beep();
        namespace Loc = bdxcreator::Localisation;
        // Only the clear button clears: Escape or the close box keeps the card.
        if (Fncts::MyDialogBox(Loc::Txt_SurEffCart(), QString(), Loc::Btn_Annuler(), Loc::Btn_EffCarte(), QString(), 0,
                               this)
            != 2)
            return;
    }

    {
        const ControlEventsOff off;
        m_TxtAreaC1->setPlainText(QString());
        m_ChBoxCoulText->setChecked(false);
        m_ChBoxPrLgTitr->setChecked(false);
    }
    // The colour is switched off; its red, green and blue are kept.
    if (CoulTextCart1.alpha() == 255)
        CoulTextCart1.setAlpha(0);
    ImgOrg1 = QImage();
    ImgCarte1 = QImage();
    TypCart1.clear();
    // Cleared on purpose: a file that could not be read is no longer at stake.
    m_fichNonLu1.clear();
    m_carteEffacee1 = true;
    DrapSauverCart1 = true;
    FairePopTypeFichC(true, QString());
    m_CanvC1->update();
    appEnableMenuBoutons();
}

void WinMain::PushButtSelColFdImg_Action()
{
    if (!app()->initProg)
        return;
    namespace Loc = bdxcreator::Localisation;
    if (platform::keys().modifiers().testFlag(Qt::AltModifier)) {
        Fncts::MyDialogBox(Loc::Txt_CodeCoul() + Fncts::ColConvEcrire(CoulFondCanv), QString(), Loc::Btn_Ok(),
                           QString(), QString(), 0, nullptr);
        return;
    }
    const std::optional<QColor> chosen = Fncts::MyDialogColour(CoulFondCanv, Loc::Txt_SelectCoul(), this);
    if (!chosen || !chosen->isValid())
        return;
    QColor colour = *chosen;
    if (colour.alpha() != 255) {
        platform::dialogs().plainMessage(QStringLiteral("Error ! Please contact the authors, PushButtSelColFdImg\n"
                                                        "Can't select a color with transparency."),
                                         this);
        colour.setAlpha(255);
    }
    CoulFondCanv = colour;
    m_CanvSelColFdImg->update();
    m_CanvC1->update();
    m_CanvC2->update();
}

void WinMain::CanvSelColFdImg_Paint(QPainter& painter, const QRect&)
{
    const QRect swatch = m_CanvSelColFdImg->rect();
    QColor colour = CoulFondCanv;
    colour.setAlpha(255);
    painter.fillRect(swatch, colour);
    painter.setPen(QPen(QColor(224, 224, 224), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void WinMain::PushButtJouerSon_Action()
{
    if (!app()->initProg)
        return;
    if (!Fncts::PasNil_Existe_Alias(C1_Elt, true)) {
        platform::dialogs().plainMessage(
            QStringLiteral("Error ! Please contact the authors.\nC1_Elt must exists to be played as sound !"), this);
        return;
    }
    // The sound service reads the file through an open that never waits,
    // within the sound cap, and the player plays what it read, to its end
    // once the clip is dropped here; a file that cannot be read so (a FIFO, a
    // lease another process holds, too large) or does not open as a sound
    // gives a beep.
    const platform::SoundRef sound = platform::sounds().open(C1_Elt.absoluteFilePath());
    if (!sound) {
        platform::beeper().beep();
        return;
    }
    Fncts::PlayT(sound, false);
}

bool WinMain::CanvFocus_KeyDown(const QString& key)
{
    // The key always goes on to the window's own handling.
    if (!Fncts::DrapMenu || key.size() != 1)
        return false;
    const bool alt = platform::keys().modifiers().testFlag(Qt::AltModifier);
    PopupMenu* popup = alt ? m_PopupJeux : m_PopupCartes;
    const int row = popup->ListIndex();
    switch (key.at(0).unicode()) {
    case kKeyUp:
        if (row > 0)
            popup->setListIndex(row - 1);
        break;
    case kKeyDown: {
        // Alt+Down reaches the last card game, never a command row.
        const int last = popup->ListCount() - 1 - (alt ? kLignesCommandesJeux : 0);
        if (row < last)
            popup->setListIndex(row + 1);
        break;
    }
    case kKeyLeft:
    case kKeyRight:
        if (m_PushButtInvCart->isEnabled() && !m_PushButtInvCart->isHidden())
            InverserCartes();
        break;
    default:
        break;
    }
    return false;
}

} // namespace bdxcreator
