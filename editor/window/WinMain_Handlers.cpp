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
void WinMain::TxtFieldNomC_TextChange() {}
void WinMain::PopMenuTypFichC1_Change() {}
void WinMain::CanvC2_Paint(QPainter&, const QRect&) {}
bool WinMain::CanvC2_MouseDown(int, int) { return true; }
void WinMain::CanvC2_MouseUp(int, int) {}
void WinMain::PushButtOuvFich_Action() { ActOuvrF(); }
void WinMain::PushButtSauvFich_Action() { ActSauvF(); }
// Both file-type lists run the same code.
void WinMain::PopMenuTypFichC2_Change() { PopMenuTypFichC1_Change(); }
void WinMain::PushButtSelColFdImg_Action() {}
void WinMain::PushButtInvCart_Action() {}
void WinMain::PushButtEffCarte_Action() {}
void WinMain::PushButtSymAxeV_Action() {}
void WinMain::PushButtSymAxeH_Action() {}
void WinMain::PushButtJouerSon_Action() {}
void WinMain::RdButtOrdo_Action(QRadioButton*) {}
void WinMain::PushButtRotD_Action() {}
void WinMain::PushButtRotG_Action() {}
void WinMain::PushButtRotC_Action() {}
void WinMain::CanvSelColFdImg_Paint(QPainter&, const QRect&) {}
bool WinMain::CanvFocus_KeyDown(const QString&) { return false; }
void WinMain::ThreadPivotImg_Run() {}

void WinMain::ActOuvrF(const QFileInfo&) {}

} // namespace bdxcreator
