/*
 * Wraps a card's title and body, works out where they sit, and draws them on an image. layoutText
 * serves both measuring and drawing, so the measured heights match the drawn lines. FaireCtext
 * parses the card text, measures it at the chosen size to get the first baseline, then draws the
 * title and the body below it.
 */
#include "TextCardRenderer.h"

#include "CardGameFormat.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace common {

namespace {

constexpr int kCardWidth = 100;
constexpr int kCardHeight = 142;
constexpr int kTextLeft = 10;
constexpr int kWrapWidth = 82;
constexpr int kTopMargin = 10;

// Lays out text wrapped to width, breaking between words where it can and inside
// an over-long word where it must; calls draw(layout) per paragraph with the top
// of its first line, and returns the total height.
template<typename Draw>
int layoutText(const QString& text, const QFont& font, int width, Draw&& draw)
{
    // Splitting an empty text would still give one empty paragraph, which would count as a line.
    if (text.isEmpty())
        return 0;
    const int lineHeight = QFontMetrics(font).height();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int y = 0;
    const QStringList paragraphs = text.split(u'\n');
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        int lineY = y;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Relative to the paragraph's top, because draw receives y separately and adds it as
            // the origin.
            line.setPosition(QPointF(0, lineY - y));
            lineY += lineHeight;
            ++lines;
        }
        layout.endLayout();
        if (lines == 0)
            lineY += lineHeight; // an empty line still takes its height
        draw(layout, y);
        y = lineY;
    }
    return y;
}

} // namespace

QFont textCardFont(int pixelSize, bool bold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Qt accepts only pixel sizes above 0.
    font.setPixelSize(qMax(1, pixelSize));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

int wrappedTextHeight(const QString& text, const QFont& font, int width)
{
    return layoutText(text, font, width, [](const QTextLayout&, int) {});
}

bool TextCardMetrics::fitsCentred() const
{
    // The ascent cancels out, so this holds exactly when span is at most 118: floor((142 - 118) /
    // 2) - 2 is 10, the top margin.
    return centredBaseline >= ascent + kTopMargin;
}

int TextCardMetrics::baseline(bool centred) const
{
    return centred && fitsCentred() ? centredBaseline : ascent + kTopMargin;
}

TextCardMetrics measureTextCard(const QString& titleText, const QString& bodyText, bool titleLine, int pixelSize)
{
    TextCardMetrics m;
    m.lineHeight = QFontMetrics(textCardFont(pixelSize, false)).height();
    m.ascent = static_cast<int>(std::lround(0.65 * m.lineHeight));
    if (titleLine)
        m.titleHeight = wrappedTextHeight(titleText, textCardFont(pixelSize, true), kWrapWidth);
    m.bodyHeight = wrappedTextHeight(bodyText, textCardFont(pixelSize, false), kWrapWidth);
    // The gap is added only when a body follows, so a lone title is centred without it.
    if (titleLine && m.bodyHeight != 0)
        m.titleHeight += m.lineHeight / 3;
    // For one body line of height 20 and no title, ascent is 13, span is 20 - 7 = 13 and
    // centredBaseline is floor(64.5) + 13 - 2 = 75.
    m.span = m.titleHeight + m.bodyHeight - (m.lineHeight - m.ascent);
    // Dividing by 2.0 and flooring also rounds down when the text is taller than the card: a span
    // of 145 gives -2, where integer division would give -1.
    m.centredBaseline = static_cast<int>(std::floor((kCardHeight - m.span) / 2.0)) + m.ascent - 2;
    return m;
}

QImage FaireCtext(qint16& size, bool& centred, bool& titleLine, QColor& colour, QString& titleText,
                  QString& bodyText, const QString& cardText, const QImage& blankCard, int defaultSize)
{
    const common::TextCardContent content = common::parseTextCard(cardText);
    size = content.header.size;
    centred = content.header.centred;
    titleLine = content.header.titleLine;
    colour = content.header.colour;
    common::splitTitleBody(content.cardText, titleText, bodyText);

    QImage picture(kCardWidth, kCardHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    if (!blankCard.isNull())
        painter.drawImage(QRect(0, 0, kCardWidth, kCardHeight), blankCard, QRect(0, 0, kCardWidth, kCardHeight));

    // The default goes only into pixelSize; size still reports 0 to the caller when the header
    // gave none.
    const int pixelSize = size != 0 ? size : defaultSize;
    const QFont plain = textCardFont(pixelSize, false);
    const QFont bold = textCardFont(pixelSize, true);
    const QColor ink = colour.isValid() && colour.alpha() == 255 ? colour : QColor(Qt::black);

    QString text;
    if (titleLine) {
        text = bodyText;
    } else {
        // No title line: the whole card text is drawn as body text.
        text = content.cardText;
        // layoutText separates paragraphs at LF only.
        text.replace(u'\r', u'\n');
    }
    const TextCardMetrics metrics = measureTextCard(titleText, text, titleLine, pixelSize);
    const int baseline = metrics.baseline(centred);
    const int titleHeight = metrics.titleHeight;

    painter.setPen(ink);
    const auto drawAt = [&painter](const QFont& font, int baselineY) {
        // QTextLayout draws from its top, so the font's real ascent is taken off the baseline; the
        // rounded 0.65 ascent in the metrics serves placement only.
        const int ascent = QFontMetrics(font).ascent();
        return [&painter, baselineY, ascent](const QTextLayout& layout, int top) {
            layout.draw(&painter, QPointF(kTextLeft, baselineY - ascent + top));
        };
    };
    if (titleLine)
        layoutText(titleText, bold, kWrapWidth, drawAt(bold, baseline));
    // titleHeight already includes the gap, and is 0 without a title line.
    layoutText(text, plain, kWrapWidth, drawAt(plain, baseline + titleHeight));
    painter.end();
    return picture;
}

qint16 PositionCr(const QString& text, qint16 length)
{
    // indexOf gives -1 when there is no CR, so p becomes 0; "ab" followed by a CR gives 3.
    qint16 p = qint16(text.indexOf(QChar(13)) + 1);
    if (p == 0 && length > 0)
        p = qint16(length + 1);
    return p;
}

} // namespace common
