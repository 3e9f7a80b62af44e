/*
 * Shows the store's messages through one helper that beeps first and then opens the message box,
 * and turns the number of the button pressed into the answer the callers need: 1 for the first
 * button, 2 for the second. The alert and deletion functions show nothing themselves; they return
 * callbacks that ask later.
 */
#include "window/StoreDialogs.h"

#include "app/EditorTexts.h"

#include "Fncts/DialogBox.h"
#include "platform/BeepService.h"

namespace bdxcreator {

namespace {

qint16 ask(QWidget* parent, const QString& message, const QString& first, const QString& second, qint16 icon)
{
    platform::beeper().beep();
    return Fncts::MyDialogBox(message, QString(), first, second, QString(), icon, parent);
}

} // namespace

AlertAnswer readingAlert(QWidget* parent)
{
    // The pointer is copied into the callback, so parent must live as long as the callback may be
    // called.
    return [parent](const QString& message) {
        return int(ask(parent, message, Localisation::Btn_Ok(), Localisation::Btn_NePlusAlert(), 0));
    };
}

DeletionDialogs readingDeletionDialogs(QWidget* parent)
{
    return {[parent](const QString& message) {
                // Keeping the file is button 1, deleting it button 2.
                return int(ask(parent, message, Localisation::Btn_NePasSupp(), Localisation::Btn_Supp(), 0));
            },
            [parent] { ask(parent, Localisation::Txt_Supress_Imposs(), Localisation::Btn_Ok(), QString(), 1); }};
}

void tellGamesListMessage(GamesList::Message message, QWidget* parent)
{
    switch (message) {
    case GamesList::Message::None:
        return;
    case GamesList::Message::CreerUnJeuC:
        ask(parent, Localisation::Txt_CreerUnJeuC(), Localisation::Btn_Ok(), QString(), 0);
        return;
    case GamesList::Message::DabSelDossCG:
        ask(parent, Localisation::Txt_DabSelDossCG(), Localisation::Btn_Ok(), QString(), 0);
        return;
    }
}

bool sizeWarningStaysOn(QWidget* parent)
{
    return ask(parent, Localisation::Txt_TailleImgPasOk(), Localisation::Btn_Ok(), Localisation::Btn_NePlusAlert(), 0) == 1;
}

bool dropUnsavedCards(QWidget* parent)
{
    // Compared with 2, not tested for being other than 1, so that any answer but Continuer keeps
    // the changes.
    return ask(parent, Localisation::Txt_CarteNonSauvees(), Localisation::Btn_Revenir(), Localisation::Btn_Cont(), 0) == 2;
}

} // namespace bdxcreator
