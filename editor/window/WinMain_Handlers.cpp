#include "window/WinMain.h"

// The handlers of the card-game store, the card editing and the text cards,
// bound with the controls; they get their bodies with those parts.

namespace bdxcreator {

void WinMain::PushButtOuvFich_Action() { ActOuvrF(); }
void WinMain::PushButtSauvFich_Action() { ActSauvF(); }
// Both file-type lists run the same code.
void WinMain::PopMenuTypFichC2_Change() { PopMenuTypFichC1_Change(); }
void WinMain::BevButtEditTxt_Action() {}
void WinMain::BevButtCentrTxt_Action() {}
void WinMain::EdFieldTaillTxtC1_LostFocus() {}
bool WinMain::EdFieldTaillTxtC1_KeyDown(const QString&) { return false; }
void WinMain::UpDownArrTaillTxtC_Up() {}
void WinMain::UpDownArrTaillTxtC_Down() {}
void WinMain::TxtAreaC1_TextChange() {}
void WinMain::PushButtSelColText_Action() {}
void WinMain::ChBoxCoulText_Action() {}
void WinMain::CanvSelColText_Paint(QPainter&, const QRect&) {}
void WinMain::ChBoxPrLgTitr_Action() {}

} // namespace bdxcreator
