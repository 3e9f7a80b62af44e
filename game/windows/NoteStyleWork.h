#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <utility>
#include <vector>

namespace brindlex::notices {

// What matching a note's style sheets will cost Qt as it reads the note. Qt
// matches every selector of the note's sheets against each element of the
// note and against each element that encloses it (whose style it inherits):
// the cost is the selectors times those visits, a quarter of a microsecond
// each where the selector matches.
struct StyleWork
{
    // Every element once, and once more for each element enclosing it.
    qint64 visits = 0;
    // At most that many selectors in the note's own sheets (<style>).
    qint64 ownSelectors = 0;
    // Where the text of those sheets lies in the note: start and length.
    std::vector<std::pair<qsizetype, qsizetype>> ownSheets;
};

// The style work of the HTML note html, read as Qt's HTML reader reads it:
// where its tags begin and end, which ones are style sheets.
StyleWork styleWorkOf(QStringView html);

// At most that many selectors in a style sheet's text: each rule has a
// "{", each further selector of a rule a ",".
qint64 selectorsIn(QByteArrayView css);

// The most style work a note may ask for: 2000 paragraphs and 330 rules
// that match every element held the main thread 0.6 s, on 8 cores under a
// load of 20.
constexpr qint64 kMaxStyleWork = 2'000'000;

} // namespace brindlex::notices
