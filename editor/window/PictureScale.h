#pragma once

// The arithmetic of card 1's picture scale: slider values stand for a factor
// of value / 10000 (1 = 0.01 %, 10000 = 100 %, 50000 = 500 %).

#include <QSize>
#include <QString>

namespace bdxcreator {

inline constexpr int kScaleMin = 1;
inline constexpr int kScaleMax = 50000;
inline constexpr int kScaleOne = 10000;

// The slider value that makes a source of sourceExtent pixels fill
// canvasExtent pixels: rounded up, kept within the slider's range.
int fitScaleValue(int canvasExtent, int sourceExtent);

// The shown extent of a source of sourceExtent pixels at a slider value,
// truncated toward zero (0: too small to show).
int scaledExtent(int value, int sourceExtent);

// The percentage text of a slider value: "100.00 %", "0.01 %", "33.34 %".
QString scalePercentText(int value);

// The scale arrows: Alt steps by 1, else Shift by 1000, else 100, within the
// slider's range.
int steppedScaleValue(int value, bool up, bool alt, bool shift);

// The point on which a centred picture lies: half the canvas, halves rounded up.
int centreCoordinate(int canvasExtent);

} // namespace bdxcreator
