#pragma once

// The texts of a game's time, made the same way by play, the best scores and
// the chronometer. They do not depend on the locale, and they are computed
// from the shortest decimal form of the time, so that 0.29 s gives 29
// hundredths (not 28, as 100 * 0.29 in floating point would). Scores are
// compared as texts, so every caller must use these routines.
//
// A negative or not-a-number time counts as 0.

#include <QString>

namespace common {

// "hh:mm:ss'cc": hours (two digits or more, never wrapped), minutes,
// seconds and hundredths, each with at least two digits. The hundredths are
// truncated: 3725.678 s gives "01:02:05'67".
QString timeText(double seconds);

// "hh:mm:ss", the chronometer's display: the same fields without the
// hundredths.
QString chronoText(double seconds);

// The score text "0000000.00": seven integer digits or more with leading
// zeros, a point and two decimals rounded to the nearest hundredth (a half
// goes up): 3725.678 s gives "0003725.68". Texts of times below 10^7 s
// compare as text in the order of the times.
QString scoreText(double seconds);

} // namespace common
