#pragma once

#include <QString>
#include <QStringView>

namespace brindlex::notices {

// The text of an HTML note without its markup, as a text note shows it: its
// tags read as Qt's HTML reader reads them (quoted values, comments), what
// style sheets, scripts and the title hold left out, a line for each
// paragraph, division, heading, list item, table row and line break, the
// cells of a row apart, spaces gathered as a page shows them (but in a
// <pre>), and entities decoded. Its work grows with the note's length and
// nothing else.
QString noteText(QStringView html);

} // namespace brindlex::notices
