#pragma once

#include <QString>

#include <vector>

// Which of the main window's editing controls the user may operate, decided
// from a handful of inputs. A pure function: the window applies the result.
namespace bdxcreator {

// The kinds of a card, as the main window stores them; empty: no card.
inline constexpr char kCarteTypeImg[] = "CarteTypeImg";
inline constexpr char kCarteTypeTxt[] = "CarteTypeTxt";
inline constexpr char kCarteTypeSon[] = "CarteTypeSon";

struct EnableInputs
{
    bool menus = false; // M: Fncts::DrapMenu
    bool gameOpen = false; // G: WinMain.NomJeuCour is not empty
    QString kind1; // T1: WinMain.TypCart1
    int row = -1; // R: selected row of PopupCartes, -1 for none
    bool unsaved = false; // U: WinMain.DrapSauverCart1 or DrapSauverCart2
    bool keepProportions = false; // P: value of ChBoxImgC1Prop
    bool editingText = false; // E: value of BevButtEditTxt
};

struct ControlState
{
    const char* name; // the control's name in the main window
    int index = -1; // member of a control array, -1 for a single control
    bool visibleState = false; // True: sets Visible; False: sets Enabled
    bool value = false;
};

// The 38 states, in the order they are applied: 36 Enabled states and the
// Visible states of the two colour swatches.
std::vector<ControlState> enableStates(const EnableInputs& inputs);

} // namespace bdxcreator
