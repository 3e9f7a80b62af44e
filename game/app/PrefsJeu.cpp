/*
 * Resets settings by filling a fresh object with the values to keep, then moving it over this one.
 */
#include "PrefsJeu.h"

namespace brindlex {

void PrefsJeu::remettreDefauts()
{
    PrefsJeu defauts;
    defauts.DateDuJour = DateDuJour;
    // 10:15:30.250 becomes 10:15:30.000; an invalid DateDuJour gives a null date, so set it first.
    defauts.DateDerLaunch = DateDuJour.isValid()
        ? DateDuJour.addMSecs(-DateDuJour.time().msec())
        : QDateTime();
    defauts.CharTouches = CharTouches;
    defauts.TabGrpJeux = TabGrpJeux;
    defauts.ColWidthsCtrl = ColWidthsCtrl;
    *this = std::move(defauts);
}

} // namespace brindlex
