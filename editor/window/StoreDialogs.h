#pragma once

// The questions and notices of the card-game folder store, each one beep and
// then the programs' message box, with the main window as parent.

#include "window/CardGameReading.h"
#include "window/GamesList.h"

class QWidget;

namespace bdxcreator {

// An alert of a folder reading, "Ok" and "Ne plus alerter".
AlertAnswer readingAlert(QWidget* parent);
// The deletion offers of a reading and the notice of a failed deletion.
DeletionDialogs readingDeletionDialogs(QWidget* parent);
// What the games list tells before its rows show, if anything.
void tellGamesListMessage(GamesList::Message message, QWidget* parent);
// The size warning; true when the user keeps it on ("Ok").
bool sizeWarningStaysOn(QWidget* parent);
// The unsaved-cards question; true when the user drops the changes
// ("Continuer"). "Revenir", Escape and the close box keep them.
bool dropUnsavedCards(QWidget* parent);

} // namespace bdxcreator
