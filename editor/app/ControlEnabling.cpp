/*
 * Turns a snapshot of the editor's state into the list of enabled and visible states for the main
 * window's controls. The inputs are first reduced to a few conditions, which the returned table
 * then combines control by control. Nothing is read from or written to the window here, so equal
 * inputs give equal lists, and the caller has to apply the result.
 */
#include "ControlEnabling.h"

namespace bdxcreator {

std::vector<ControlState> enableStates(const EnableInputs& in)
{
    const bool m = in.menus;
    // Nearly every row needs a card game open as well as the menus; the two popups and the sound
    // button depend on the menus without it.
    const bool mg = m && in.gameOpen;
    const bool img = in.kind1 == QLatin1String(kCarteTypeImg);
    const bool txt = in.kind1 == QLatin1String(kCarteTypeTxt);
    const bool son = in.kind1 == QLatin1String(kCarteTypeSon);
    const bool empty = in.kind1.isEmpty();
    // Rows 0 to 2 are not pairs, so row 3 is the first pair; -1, no row selected, fails the test
    // too.
    const bool pair = in.row > 2;
    // Any text that names none of the three kinds counts as no card here.
    const bool noKind = !img && !txt && !son;

    // An index of -1 means the control has none; RdButtOrdo passes 0 and 1 to address its two
    // buttons separately.
    const auto enabled = [](const char* name, bool value, int index = -1) {
        return ControlState { name, index, false, value };
    };
    const auto visible = [](const char* name, bool value) { return ControlState { name, -1, true, value }; };

    // An unrecognised kind is neither empty nor one of the three: with a game open it can be
    // erased and PushButtOuvFich stays off, while BevButtEditTxt is on through noKind.
    return {
        enabled("PopupJeux", m),
        enabled("PopupCartes", m),
        enabled("PushButtSelColFdImg", mg && (img || empty)),
        visible("CanvSelColFdImg", mg && (img || empty) && in.row != 0),
        enabled("PopMenuTypFichC1", mg),
        enabled("PopMenuTypFichC2", mg),
        enabled("PushButtInvCart", mg),
        enabled("PushButtSauvFich", mg && in.unsaved),
        enabled("RdButtOrdo", mg && pair, 0),
        enabled("RdButtOrdo", mg && pair, 1),
        enabled("TxtFieldNomC", mg && pair),
        enabled("PushButtEffCarte", mg && !empty),
        enabled("PushButtOuvFich", mg && empty),
        enabled("ChBoxImgC1Prop", mg && img),
        enabled("SliderWc1", mg && img),
        enabled("UpDownArrWc1", mg && img),
        enabled("TxtFieldSlidWc1", mg && img),
        enabled("PushButtAdjWImgC1", mg && img),
        enabled("PushButtAdjHImgC1", mg && img),
        enabled("PushButtCentrImgC1", mg && img),
        enabled("PushButtSymAxeV", mg && img),
        enabled("PushButtSymAxeH", mg && img),
        enabled("PushButtRotG", mg && img),
        enabled("PushButtRotC", mg && img),
        enabled("PushButtRotD", mg && img),
        enabled("SliderHc1", mg && img && !in.keepProportions),
        enabled("UpDownArrHc1", mg && img && !in.keepProportions),
        enabled("TxtFieldSlidHc1", mg && img && !in.keepProportions),
        enabled("EdFieldTaillTxtC1", mg && txt),
        enabled("UpDownArrTaillTxtC", mg && txt),
        enabled("ChBoxPrLgTitr", mg && txt),
        enabled("ChBoxCoulText", mg && txt),
        enabled("PushButtSelColText", mg && txt),
        visible("CanvSelColText", mg && txt && pair),
        enabled("BevButtCentrTxt", mg && txt && !in.editingText),
        enabled("TxtAreaC1", mg && (txt || in.row == 0)),
        enabled("BevButtEditTxt", mg && (txt || noKind)),
        enabled("PushButtJouerSon", m && son),
    };
}

} // namespace bdxcreator
