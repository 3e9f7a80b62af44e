/*
 * Holds the naming and text rules of a card game's files. A file name's extension gives the card's
 * kind, and splitCardFileName cuts the rest into a pair name and a suffix that suffixesFormPair
 * can match. Text cards use a carriage return as line end, so text goes through toCrLineEnds
 * before parseTextCard, and splitTitleBody then works on the card text it returns. The remaining
 * functions build or check names and paths before they reach the disk. Apart from constant lists,
 * no state is kept.
 */
#include "CardGameFormat.h"

#include "Fncts/Colours.h"
#include "GameRef.h"
#include "Fncts/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace common {

namespace {

constexpr QChar kCr = u'\r';

// Gives 0 for "no usable size": "24pt" and "+24" give 24, while "-24", "abc", "5" and "145" give
// 0.
qint16 readSize(const QString& text)
{
    // A decimal number read from the start; anything after it is ignored.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    bool any = false;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
        any = true;
        // Further digits are skipped once the value reaches 100000, so a long run cannot overflow
        // and still ends far above the limit of 144.
        if (value < 100000)
            value = value * 10 + (text.at(i).unicode() - u'0');
        ++i;
    }
    if (!any || negative)
        return 0;
    return (value >= 6 && value <= 144) ? static_cast<qint16>(value) : 0;
}

} // namespace

const QStringList& ImgExt()
{
    static const QStringList list{QStringLiteral(".pct"), QStringLiteral(".pict"), QStringLiteral(".jpg"),
                                  QStringLiteral(".jpeg"), QStringLiteral(".tif"), QStringLiteral(".tiff"),
                                  QStringLiteral(".gif"), QStringLiteral(".bmp"), QStringLiteral(".png")};
    return list;
}

const QStringList& TextExt()
{
    static const QStringList list{QStringLiteral(".txt")};
    return list;
}

const QStringList& SonExt()
{
    static const QStringList list{QStringLiteral(".aif"), QStringLiteral(".aiff"), QStringLiteral(".sfil"),
                                  QStringLiteral(".wav"), QStringLiteral(".mp3"), QStringLiteral(".aac")};
    return list;
}

// The extension carries its dot, as in the lists: ".PNG" is a picture, "png" is None.
CardKind cardKindOf(const QString& extension)
{
    if (extension.isEmpty())
        return CardKind::None;
    if (ImgExt().contains(extension, Qt::CaseInsensitive))
        return CardKind::Picture;
    if (TextExt().contains(extension, Qt::CaseInsensitive))
        return CardKind::Text;
    if (SonExt().contains(extension, Qt::CaseInsensitive))
        return CardKind::Sound;
    return CardKind::None;
}

// These extensions stay in ImgExt and SonExt, so cardKindOf still calls such files pictures or
// sounds.
bool hasNoDecoder(const QString& extension)
{
    return sameName(extension, QStringLiteral(".pct")) || sameName(extension, QStringLiteral(".pict"))
        || sameName(extension, QStringLiteral(".sfil"));
}

QString extensionOfName(const QString& fileName)
{
    return Fncts::Extension_f(QFileInfo(fileName));
}

// Only the length of extension is used, so it must be the actual end of fileName. "Cloche-a.wav"
// with ".wav" gives base "Cloche-a", pair "Cloche" and suffix 'A'.
std::optional<CardFileName> splitCardFileName(const QString& fileName, const QString& extension)
{
    const QString base = fileName.left(fileName.size() - extension.size());
    if (base.size() < 3)
        return std::nullopt; // "-1" has an empty pair name: refused like a wrong name
    const QChar suffix = base.back().toUpper();
    if (suffix != u'1' && suffix != u'2' && suffix != u'A' && suffix != u'B')
        return std::nullopt;
    if (base.at(base.size() - 2) != u'-')
        return std::nullopt;
    return CardFileName{base, base.left(base.size() - 2), suffix};
}

// Accepts either order and either case, but no mixing of the two schemes: '1' with 'B' is refused,
// as is '1' with '1'.
bool suffixesFormPair(QChar first, QChar second)
{
    const QChar a = first.toUpper();
    const QChar b = second.toUpper();
    return (a == u'1' && b == u'2') || (a == u'2' && b == u'1') || (a == u'A' && b == u'B')
        || (a == u'B' && b == u'A');
}

bool isOrderedSuffix(QChar suffix)
{
    const QChar s = suffix.toUpper();
    return s == u'A' || s == u'B';
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Names that differ only in case are ordered by the exact comparison, so two different names never
// count as equivalent in a sort.
bool nameLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

bool isSkippedItemName(const QString& name)
{
    return name.startsWith(u'.') || sameName(name, QStringLiteral("Thumbs.db"));
}

QString toCrLineEnds(const QString& text)
{
    QString out = text;
    // Must come before the single line feeds: otherwise "\r\n" would become two carriage returns,
    // adding an empty line.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    out.replace(u'\n', kCr);
    return out;
}

// A first line starting with '#' is the header. "#§nch24&cFF0000" loses "§n", then the colour from
// "&c" on, then "ch", which leaves "24" for readSize.
TextCardContent parseTextCard(const QString& textWithCr)
{
    TextCardContent result;
    QString text = textWithCr;
    while (text.endsWith(kCr))
        text.chop(1);

    if (!text.startsWith(u'#')) {
        result.cardText = text;
        return result;
    }

    const qsizetype cr = text.indexOf(kCr);
    QString header = cr < 0 ? text.mid(1) : text.mid(1, cr - 1);
    result.cardText = cr < 0 ? QString() : text.mid(cr + 1);

    TextCardHeader& h = result.header;
    const qsizetype noTitle = header.indexOf(QStringLiteral("§n"));
    if (noTitle >= 0) {
        h.titleLine = false;
        header.remove(noTitle, 2);
    }

    const qsizetype colourAt = header.indexOf(QStringLiteral("&c"));
    if (colourAt >= 0) {
        // Six digits of red, green and blue, with the alpha byte of an opaque colour.
        QColor colour;
        if (Fncts::ColConvLire(colour, header.mid(colourAt, 8) + QStringLiteral("00")))
            h.colour = colour;
        // Cut even when the colour could not be read, so its characters never reach the size.
        header.truncate(colourAt);
    }

    QString sizeText = header;
    const qsizetype ch = header.indexOf(QStringLiteral("ch"));
    if (ch >= 0) {
        h.centred = true;
        // The size may stand on either side: "ch24" and "24ch" both give 24.
        sizeText = ch == 0 ? header.mid(2) : header.left(ch);
    }
    h.size = readSize(sizeText);
    return result;
}

// Writes the parts in a form parseTextCard reads back; a header with only default values needs no
// line at all.
QString textCardHeaderLine(const TextCardHeader& header)
{
    const bool colour = header.colour.isValid();
    if (header.titleLine && !header.centred && header.size == 0 && !colour)
        return {};
    QString line = QStringLiteral("#");
    if (!header.titleLine)
        line += QStringLiteral("§n");
    if (header.centred)
        line += QStringLiteral("ch");
    if (header.size != 0)
        line += QString::number(header.size);
    if (colour) {
        const uint rgb = (uint(header.colour.red()) << 16) | (uint(header.colour.green()) << 8)
            | uint(header.colour.blue());
        // Padding keeps leading zeros: pure blue is "ff" in hexadecimal and becomes "0000FF".
        line += QStringLiteral("&c") + QString::number(rgb, 16).rightJustified(6, u'0').toUpper();
    }
    return line;
}

// "Title\rA\rB" gives "Title" and "A\nB". titleText must not be the same object as cardText, which
// is read again after titleText is set.
void splitTitleBody(const QString& cardText, QString& titleText, QString& bodyText)
{
    const qsizetype cr = cardText.indexOf(kCr);
    if (cr < 0) {
        titleText = cardText;
        bodyText.clear();
        return;
    }
    titleText = cardText.left(cr);
    bodyText = cardText.mid(cr + 1);
    bodyText.replace(kCr, u'\n');
}

namespace {

// A character that no checked component holds.
bool isRefusedNameCharacter(char32_t c)
{
    return c == U'/' || c == U'\\' || QChar::category(c) == QChar::Other_Control;
}

} // namespace

bool isCheckedComponent(const QString& name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    for (const QChar c : name) {
        if (isRefusedNameCharacter(c.unicode()))
            return false;
    }
    return true;
}

// Works on whole code points, so shortening never splits a surrogate pair. Refused characters and
// leading dots are dropped: ".a/b" with 2 gives "ab (2)".
QString numberedGameName(const QString& name, int number)
{
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    const qsizetype room = kMaxGameNameLength - suffix.size();
    QList<char32_t> kept;
    for (const char32_t c : name.toUcs4()) {
        if (kept.size() >= room)
            break;
        if (isRefusedNameCharacter(c) || (kept.isEmpty() && c == U'.'))
            continue;
        kept.append(c);
    }
    // Nothing usable was left, so the number stands alone without its leading space: "(2)".
    if (kept.isEmpty())
        return suffix.mid(1);
    return QString::fromUcs4(kept.constData(), kept.size()) + suffix;
}

QString checkedChildPath(const QString& root, const QString& name)
{
    if (root.isEmpty() || !isCheckedComponent(name))
        return {};
    // The folder's path ending in one "/" ("/" itself for the root folder).
    QString base = QDir::cleanPath(QDir(root).absolutePath());
    if (!base.endsWith(u'/'))
        base += u'/';
    const QString child = QDir::cleanPath(base + name);
    // Since base ends in "/", a sibling such as "/jeux2" does not pass as a child of "/jeux".
    if (!child.startsWith(base) || child.size() <= base.size())
        return {};
    return child;
}

// Kinds count only for names ending in '+'. "Classic" with 8 cards and voirRectoCartes set gives
// "Scores 08C Classic r.txt".
QString scoresFileName(const QString& gameName, int nbCartes, bool voirRectoCartes, const DealKinds& kinds)
{
    QString name = QStringLiteral("Scores ") + QString::number(nbCartes).rightJustified(2, u'0') + u'C';
    if (!gameName.endsWith(u'+')) {
        name += u' ' + gameName;
    } else {
        const QString collection = RetNomGrp(gameName);
        if (!collection.isEmpty())
            name += u' ' + collection;
        if (kinds.AvecImage)
            name += QStringLiteral(" I");
        if (kinds.AvecTexte)
            name += QStringLiteral(" T");
        if (kinds.AvecSon)
            name += QStringLiteral(" S");
        if (kinds.DansOrdre)
            name += QStringLiteral(" O");
    }
    if (voirRectoCartes)
        name += QStringLiteral(" r");
    return name + QStringLiteral(".txt");
}

} // namespace common
