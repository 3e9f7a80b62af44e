#pragma once

#include <QColor>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <optional>

// The card-game folder format shared by the game (which reads it) and the
// editor (which writes it): card kinds by extension, card file names and
// pairing, the text-card header, and the rule for names that become paths.
namespace common {

enum class CardKind { None, Picture, Text, Sound };

// The fixed items of a card-game folder: the notice, the background and the
// card back (stem + a picture extension), and the folder of the card files.
inline constexpr QLatin1String kCopyrightFileName{"Copyright.txt"};
inline constexpr QLatin1String kFondStem{"Fond"};
inline constexpr QLatin1String kDosStem{"Dos"};
inline constexpr QLatin1String kCartesFolderName{"Cartes"};

// Extensions of the three card kinds, lower case with their dot, in the order
// in which they are tried ("Dos" and "Fond" use ImgExt's order).
const QStringList& ImgExt();
const QStringList& TextExt();
const QStringList& SonExt();

// Kind of a card given its extension (".PNG" and ".png" alike).
CardKind cardKindOf(const QString& extension);

// Extensions that name a format with no decoder on this platform (PICT, ".sfil").
bool hasNoDecoder(const QString& extension);

// "." and the text after the last "." of a file name; empty when the name holds
// no "." or only one, as its first character.
QString extensionOfName(const QString& fileName);

// A card file name split into its parts. Valid when the base name (the name less
// its extension) ends with "-" and one of 1, 2, A, B, and the pair name before
// them is not empty.
struct CardFileName
{
    QString baseName;
    QString pairName;
    QChar suffix; // upper case: '1', '2', 'A' or 'B'
};
std::optional<CardFileName> splitCardFileName(const QString& fileName, const QString& extension);
inline std::optional<CardFileName> splitCardFileName(const QString& fileName)
{
    return splitCardFileName(fileName, extensionOfName(fileName));
}

// True for "1"/"2" and "A"/"B" in either order, letter case ignored.
bool suffixesFormPair(QChar first, QChar second);
// True for the suffixes of an ordered pair ("A", "B").
bool isOrderedSuffix(QChar suffix);
// Names, extensions and suffixes compare without regard to letter case.
bool sameName(const QString& a, const QString& b);

// The one order of card-game names, collection names and pair records:
// letter case ignored first, then exact, so that the order is total.
bool nameLess(const QString& a, const QString& b);

// Items of the cards folder passed over silently: dot-names (hidden here) and "Thumbs.db".
bool isSkippedItemName(const QString& name);

// Settings of a text card's header line.
struct TextCardHeader
{
    qint16 size = 0;        // 6..144, or 0 for the default size
    bool centred = false;
    bool titleLine = true;
    QColor colour;          // invalid: no colour (black text)
};

// A text card's text (CR line ends) split into header settings and card text.
struct TextCardContent
{
    TextCardHeader header;
    QString cardText; // what follows the header line, trailing CRs removed
};

// Turns CR LF and LF into CR, the form the header parser and renderer read.
QString toCrLineEnds(const QString& text);
// Reads the header of a text card whose line ends are CR. Malformed codes give
// their defaults; nothing is refused.
TextCardContent parseTextCard(const QString& textWithCr);
// The canonical header line without its line end, or the empty text when the
// settings are all defaults and no header is written.
QString textCardHeaderLine(const TextCardHeader& header);
// Title text (up to the first CR) and body text (the rest, CRs turned into "\n").
void splitTitleBody(const QString& cardText, QString& titleText, QString& bodyText);

// A name that comes from a user, a file, a folder listing or the clipboard and
// becomes one path component: not empty, not "." or "..", no "/", "\" and no
// control character (NUL, Tab, line ends...).
bool isCheckedComponent(const QString& name);
// The longest card-game name (code points) that the programs give a card
// game: the naming dialog's limit, and that of a name the cleaning makes.
inline constexpr int kMaxGameNameLength = 60;

// The name numbered number (2, 3...) made from name for a card game that
// must stand beside another of that name: name kept to the naming rules
// (no "/", "\" or control character, no leading "." that would hide it),
// cut so that with " (number)" it holds at most kMaxGameNameLength code
// points (a surrogate pair is never split), then " (number)"; "(number)"
// alone when nothing of name is left.
QString numberedGameName(const QString& name, int number);

// The child path root/name when name is a checked component and the result stays
// inside root (no link in root's own path is followed); else the empty text.
QString checkedChildPath(const QString& root, const QString& name);

// Kinds of the cards of a deal (or of a whole card game).
struct DealKinds
{
    bool AvecImage = false;
    bool AvecTexte = false;
    bool AvecSon = false;
    bool DansOrdre = false;
};

// Name of the scores file of a play configuration: "Scores " + the number of
// cards in two digits + "C", then the game's name, or for a game whose name
// ends with "+" its collection and the kind letters; " r" for cards shown face
// up; ".txt".
QString scoresFileName(const QString& gameName, int nbCartes, bool voirRectoCartes, const DealKinds& kinds);

} // namespace common
