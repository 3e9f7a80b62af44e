#pragma once

#include <QImage>

namespace resgen {

constexpr int kCardWidth = 100;
constexpr int kCardHeight = 142;
constexpr int kBoardWidth = 832;
constexpr int kBoardHeight = 600;

// Card frame: an opaque border ring with rounded inner corners and a fully
// transparent interior, so that the frame drawn on white leaves the inside
// exactly white.
QImage cardFrame();

// Card shape as a grey-level mask: a black rounded card on white corners.
QImage cardShape();

QImage cardBack();
QImage blankCard();
QImage soundCard();

// The program icon at logical size (128 or 48) drawn for a screen scale of
// 1, 2 or 3: the file has size x scale pixels a side.
QImage appIcon(int size, int scale);

// Calm default board background, kBoardWidth x kBoardHeight.
QImage defaultBackground();

} // namespace resgen
