#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace brindlex::notices {

// The text of an HTML note without its markup, as a text note shows it: its
// tags read as Qt's HTML reader reads them (quoted values, comments), what
// style sheets, scripts and the title hold left out, a line for each
// paragraph, division, heading, list item, table row and line break, the
// cells of a row apart, spaces gathered as a page shows them (but in a
// <pre>), and entities decoded. Its work grows with the note's length and
// nothing else.
QString noteText(QStringView html);

// The characters that may continue a link after its "http://" or "https://".
bool isUrlCharacter(QChar c);

// One link of a plain text: the offset of its first character, the position
// (from 1) of the character after it, and its characters.
struct NoticeLink
{
    int LienPosD = 0;
    int LienPosF = 0;
    QString LienTexte;

    friend bool operator==(const NoticeLink&, const NoticeLink&) = default;
};

// Every link of text in the order found; a link inside another one is found
// too, after it.
std::vector<NoticeLink> findLinks(const QString& text);

} // namespace brindlex::notices
