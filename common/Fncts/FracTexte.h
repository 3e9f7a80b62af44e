#pragma once

#include <QString>

namespace Fncts {

// Piece n (from 1) of text cut at the value marks "¿%": a text with k marks
// has k + 1 pieces, any of which may be empty. A piece number out of range
// is a programming error: it is reported in the plain error box and the
// empty text is returned.
QString FracTexte(const QString& text, qint16 n);

} // namespace Fncts
