#pragma once

#include <QImage>
#include <QString>

namespace brindlex {

// The loading progress bar drawn over the board: a 400 x 64 picture whose alpha
// channel carries its mask. Drawn on the loading worker, painted by the main thread.

// A new bar picture, fully transparent until the first drawing.
QImage newProgressBarPicture();

// Redraws the whole bar: percentage bar and text in the upper half, the caption
// below in black over a bright background (luminance above 127), else in white.
void AfficherProgressBar(QImage& bar, qint16 percent, const QString& caption, qint16 luminance);

// Mean of the red, green and blue components of 64 samples spaced 8 pixels apart
// in the 64 x 64 square at the centre of the picture (0 dark to 255 bright).
qint16 GetLuminance(const QImage& background);

// Progress reporting rule shared by the listing and the deal preparation:
// percentage of step i (1 to n), the reporting step, and whether to report.
int progressPercent(int i, int n);
int progressStep(int n);
bool progressReported(int percent, int step);

} // namespace brindlex
