/*
 * Searches for a card's text size by trying sizes upward and keeping the last one before the first
 * failure. autoTextSize separates title from body and, for the word criterion, narrows the output
 * of textCardWords to the words that can decide the result. Each size is then tested with the
 * renderer's own fonts and layout.
 */
#include "TextCardAutoSize.h"

#include "TextCardRenderer.h"

#include <QFontMetricsF>

#include <algorithm>

namespace common {

namespace {

constexpr qint16 kSmallestSize = 6;
constexpr qint16 kLargestSize = 144;
// Must equal the renderer's kWrapWidth, or the word test and the wrapping would disagree.
constexpr qreal kLineWidth = 82.0;
constexpr QChar kNoBreak(0x00A0);

// Drops trailing blanks, no-break spaces and Tabs, which the measurement ignores.
QString withoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == kNoBreak || text.back() == u'\t'))
        text.chop(1);
    return text;
}

qreal widest(const QStringList& words, const QFont& font)
{
    const QFontMetricsF metrics(font);
    qreal width = 0;
    for (const QString& word : words)
        width = std::max(width, metrics.horizontalAdvance(word));
    return width;
}

// The words at least 0.9 times as wide as the widest at size 144: only they
// can be the widest at a smaller size.
QStringList candidateWords(const QStringList& words, bool bold)
{
    const QFont font = textCardFont(kLargestSize, bold);
    const QFontMetricsF metrics(font);
    const qreal bound = 0.9 * widest(words, font);
    QStringList kept;
    for (const QString& word : words) {
        if (metrics.horizontalAdvance(word) >= bound)
            kept << word;
    }
    return kept;
}

} // namespace

QStringList textCardWords(const QString& text)
{
    const QChar lineBreak(u'\n');
    QString t = text;
    t.replace(u'\t', lineBreak);
    t.replace(u' ', lineBreak);
    for (const QChar mark : {u'/', u'-', u'+', u'=', u'?', u'!'}) {
        // Marks touching a no-break space hide behind the placeholder characters 0 and 1 while the
        // others get a line break, then come back. So "a/b" gives "a/" and "b", but a no-break
        // space after the slash keeps it whole.
        t.replace(QString(mark) + kNoBreak, QString(QChar(0)));
        t.replace(QString(kNoBreak) + mark, QString(QChar(1)));
        t.replace(QString(mark), QString(mark) + lineBreak);
        t.replace(QChar(0), QString(mark) + kNoBreak);
        t.replace(QChar(1), QString(kNoBreak) + mark);
    }
    const QString noBreakThenBreak = QString(kNoBreak) + lineBreak;
    // One pass removes only the last of several no-break spaces before a break, hence the loop.
    while (t.contains(noBreakThenBreak))
        t.replace(noBreakThenBreak, QString(lineBreak));
    while (t.endsWith(lineBreak))
        t.chop(1);
    return t.split(lineBreak);
}

qint16 autoTextSize(const QString& text, bool fillHeight, bool titleLine, bool widestWord)
{
    QString all = text;
    while (all.endsWith(u'\r'))
        all.chop(1);
    QString title;
    QString body = all;
    if (titleLine) {
        const qsizetype cr = all.indexOf(u'\r');
        title = cr < 0 ? all : all.left(cr);
        body = cr < 0 ? QString() : all.mid(cr + 1);
    }
    // The pair goes first, or its CR and LF would become two line breaks.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(u'\r', u'\n');
    title = withoutTrailingBlanks(title);
    body = withoutTrailingBlanks(body);

    QStringList titleWords;
    QStringList bodyWords;
    if (widestWord) {
        titleWords = candidateWords(textCardWords(title), true);
        bodyWords = candidateWords(textCardWords(body), false);
    }

    qint16 accepted = kSmallestSize;
    // When 7 already fails, 6 is returned untested; sizes beyond the first failure are not tried.
    for (qint16 size = kSmallestSize + 1; size <= kLargestSize; ++size) {
        const QFont bold = textCardFont(size, true);
        if (widestWord
            && (widest(titleWords, bold) > kLineWidth || widest(bodyWords, textCardFont(size, false)) > kLineWidth))
            break;
        if (fillHeight && !measureTextCard(title, body, titleLine, size).fitsCentred())
            break;
        // Without a title line the title is empty and has width 0, so the search runs on to 144.
        if (!fillHeight && !widestWord && QFontMetricsF(bold).horizontalAdvance(title) > kLineWidth)
            break;
        accepted = size;
    }
    return accepted;
}

} // namespace common
