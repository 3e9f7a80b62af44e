#include "window/StoreDialogs.h"

#include "window/StoreTexts.h"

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
    return [parent](const QString& message) {
        return int(ask(parent, message, StoreTexts::Btn_Ok(), StoreTexts::Btn_NePlusAlert(), 0));
    };
}

DeletionDialogs readingDeletionDialogs(QWidget* parent)
{
    return {[parent](const QString& message) {
                return int(ask(parent, message, StoreTexts::Btn_NePasSupp(), StoreTexts::Btn_Supp(), 0));
            },
            [parent] { ask(parent, StoreTexts::Txt_Supress_Imposs(), StoreTexts::Btn_Ok(), QString(), 1); }};
}

void tellGamesListMessage(GamesList::Message message, QWidget* parent)
{
    switch (message) {
    case GamesList::Message::None:
        return;
    case GamesList::Message::CreerUnJeuC:
        ask(parent, StoreTexts::Txt_CreerUnJeuC(), StoreTexts::Btn_Ok(), QString(), 0);
        return;
    case GamesList::Message::DabSelDossCG:
        ask(parent, StoreTexts::Txt_DabSelDossCG(), StoreTexts::Btn_Ok(), QString(), 0);
        return;
    }
}

bool sizeWarningStaysOn(QWidget* parent)
{
    return ask(parent, StoreTexts::Txt_TailleImgPasOk(), StoreTexts::Btn_Ok(), StoreTexts::Btn_NePlusAlert(), 0) == 1;
}

bool dropUnsavedCards(QWidget* parent)
{
    return ask(parent, StoreTexts::Txt_CarteNonSauvees(), StoreTexts::Btn_Revenir(), StoreTexts::Btn_Cont(), 0) == 2;
}

} // namespace bdxcreator
