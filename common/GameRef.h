#pragma once

#include <QString>

// Game-path references ("\DurazEdezi\Classic", or a "file:///" URL, a Tab and a
// name), collection names, and the clipboard hand-over from the editor.
namespace common {

// Name part of a reference: the third field of a "\" reference of exactly three
// fields; with the outside form admitted, the second field of a reference of
// exactly two Tab-separated fields. Otherwise the empty text. When the outside
// form is admitted and the reference begins neither with "\" nor "file:///",
// *internalError (if given) receives the text the caller shows before going on.
QString RetNomJeuSon(const QString& reference, bool outsideAdmitted, QString* internalError = nullptr);

// Collection of a card-game folder name: the text up to and including its only
// "#", when that "#" is not the first character; else the empty text.
QString RetNomGrp(const QString& folderName);

// A name that can be stored in a reference: no "\", Tab or line end (and a
// checked path component).
bool isStorableInReference(const QString& name);
// "\" + folderWord + "\" + name; the empty text when the name cannot be stored.
QString insideReference(const QString& folderWord, const QString& name);
// The folder's "file:///" URL (percent-encoded), a Tab and the folder's own
// name; the empty text when the name cannot be stored.
QString outsideReference(const QString& folderPath);

// A "\" reference with every run of "\" made one and no final "\".
QString normaliseInsideReference(const QString& reference);
// Local path named by the URL in the first Tab field of a "file:///" reference,
// without a final "/"; the empty text when it is not a local URL.
QString outsideReferenceFolder(const QString& reference);

// The game name of a reference, checked against the folder it names before it
// names a file: a checked path component equal to the folder's own name; else
// the empty text.
QString verifiedGameName(const QString& reference, const QString& folderPath);

inline constexpr char16_t kHandOverMarker[] = u"Game:BdxCreator->Brindlex";

enum class HandOverStatus {
    NotHandOver, // does not begin with the marker and a Tab: leave the clipboard alone
    Refused,     // begins with them but is malformed or unsafe: ignore it, clear it
    Accepted,
};

struct HandOver
{
    HandOverStatus status = HandOverStatus::NotHandOver;
    QString reference; // accepted: the reference to make current
};

// Reads a clipboard text. Accepted: the marker, a Tab, then a local "file:///"
// URL (percent-encoded, no Tab), a Tab and one path component naming the game;
// or a "\" reference (runs of "\" collapsed, final "\" dropped) of exactly
// three fields whose name is one path component.
HandOver parseHandOver(const QString& clipboardText);
// The hand-over text for a card-game folder; the empty text when its name
// cannot be stored in a reference.
QString writeHandOver(const QString& folderPath);

} // namespace common
