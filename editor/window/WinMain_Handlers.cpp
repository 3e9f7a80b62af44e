#include "window/WinMain.h"

// The handlers of the card-game store, the card editing and the text cards,
// bound with the controls; they get their bodies with those parts.

namespace bdxcreator {

void WinMain::PushButtOuvFich_Action() { ActOuvrF(); }
void WinMain::PushButtSauvFich_Action() { ActSauvF(); }
// Both file-type lists run the same code.
void WinMain::PopMenuTypFichC2_Change() { PopMenuTypFichC1_Change(); }

} // namespace bdxcreator
