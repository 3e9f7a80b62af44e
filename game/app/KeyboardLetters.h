#pragma once

// Keyboard letters of the 32 board cells: the default table of each language
// of the text table, and the rule that accepts or refuses a list of letters.

#include <QString>
#include <QStringList>

namespace brindlex {

constexpr int kNbCellules = 32;

// The default letters for a language code ("fr", "en", "de"), cell 0 first.
// Any other code gives the English table and sets *codeInconnu.
QStringList TableCharTouches(const QString& langue, bool* codeInconnu = nullptr);

// The default letters for the language of the text table. An unknown
// language code is reported as an internal error, then the English table is
// returned.
QStringList InitCharTouches();
// The same for a given language code.
QStringList InitCharTouches(const QString& langue);

// True when keys holds 32 fields separated by single blanks, each exactly one
// character, no two equal without regard to case.
bool VerifCharTouche(const QString& keys);

// The persistent form: the letters joined by single blanks.
QString JoindreCharTouches(const QStringList& touches);

} // namespace brindlex
