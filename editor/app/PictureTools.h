#pragma once

#include <QImage>

// The editor's picture turning and mirroring. Both work on their own copy in
// 32-bit ARGB, whatever the source's format, and are safe on a worker thread.
namespace Fncts {

// The picture turned by kind quarter turns clockwise: 1 a quarter turn
// clockwise, 2 a half turn, 3 a quarter turn anticlockwise. A null picture
// for any other kind (the counter left alone) and, when cancellable, when
// Fncts::ArretUrg is found True at the start of a column (kinds 1, 3) or row
// (kind 2). Fncts::FnctsPivImgNbre holds the column or row being turned, and
// their count at the end.
QImage PivotImg(const QImage& picture, int kind, bool cancellable);

// The picture mirrored: topBottom True, row y becomes row H - 1 - y;
// False, column x becomes column W - 1 - x.
QImage FlipImg(const QImage& picture, bool topBottom);

} // namespace Fncts
