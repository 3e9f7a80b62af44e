#include "window/WinMain.h"

// The handlers of the card-game store, the card editing and the text cards,
// bound with the controls; they get their bodies with those parts.

namespace bdxcreator {

void WinMain::CanvC1_Paint(QPainter&, const QRect&) {}
void WinMain::CanvC1_DropObject(const QStringList&) {}
bool WinMain::CanvC1_MouseDown(int, int) { return false; }
void WinMain::CanvC1_MouseDrag(int, int) {}
void WinMain::CanvC1_MouseUp(int, int) {}
void WinMain::CanvC1_MouseExit() {}
void WinMain::CanvC1_MouseEnter() {}
bool WinMain::CanvC1_KeyDown(const QString&) { return false; }
void WinMain::CanvC2_Paint(QPainter&, const QRect&) {}
bool WinMain::CanvC2_MouseDown(int, int) { return true; }
void WinMain::CanvC2_MouseUp(int, int) {}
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
void WinMain::PushButtSymAxeV_Action() {}
void WinMain::PushButtSymAxeH_Action() {}
void WinMain::PushButtSelColText_Action() {}
void WinMain::ChBoxCoulText_Action() {}
void WinMain::PushButtRotD_Action() {}
void WinMain::PushButtRotG_Action() {}
void WinMain::PushButtRotC_Action() {}
void WinMain::CanvSelColText_Paint(QPainter&, const QRect&) {}
void WinMain::ThreadPivotImg_Run() {}
void WinMain::ChBoxPrLgTitr_Action() {}

void WinMain::ActOuvrF(const QFileInfo&) {}

} // namespace bdxcreator
