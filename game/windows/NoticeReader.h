#pragma once

// Finding and reading the notices of a card game (its copyright notice and
// the notes of its pairs), and the rules of the notice window that need no
// window: the view chosen by a note's name, the saved place of a pair note,
// the links of a plain text and what a press and release on it do.

#include "ReadFile.h"
#include "windows/NoteText.h"

#include <QByteArray>
#include <QFileInfo>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>
#include <vector>

namespace brindlex::notices {

// The bounded reader of common/ReadFile, under the names the notices use.
using common::kMaxNoticeBytes;
using common::ReadStatus;
using common::readRegularFile;

// The text of a notice file, decoded in the programs' text encoding, with
// every line end (CR LF, LF or CR) written as one CR. Nothing when the file
// cannot be read as readRegularFile says.
std::optional<QString> readNoticeText(const QFileInfo& file);

// Every line end of text written as one CR.
QString withCrLineEnds(const QString& text);

// The copyright notice of a card game: its item "Copyright.txt", else its
// item "Copyright", a link followed to its target. None when the folder does
// not exist.
QFileInfo findCopyrightNotice(const QFileInfo& gameFolder);

// The note of a pair in its card game's notes folder ("NotesCartes" for a
// text size of 0, else "NotesCartes#" and the size): the pair's name with
// ".txt", else ".htm", else ".html". The file is the last one tried when none
// exists; a pair name that cannot be one component of a path finds nothing.
struct PairNote
{
    QFileInfo file;
    bool exists = false;
};
PairNote findPairNote(const QFileInfo& gameFolder, qint16 taillTextPaire, const QString& pairName);

// How a pair note is shown, by the end of its name (letter case ignored).
enum class NoteView { Text, Html, Unknown };
struct NoteKind
{
    NoteView view = NoteView::Unknown;
    QString title; // the name without its ending; "Error" for an unknown one
};
NoteKind noteKindFor(const QString& fileName);

// The saved place of a pair note (left, top, width, height): usable when it
// lies on a screen of that size, its top at least 38.
bool pairNotePlaceUsable(const std::array<qint64, 4>& place, QSize screen);
// The default place: 700 wide, centred over the main window, top 50, as high
// as the screen allows up to 900.
std::array<qint64, 4> defaultPairNotePlace(const QRect& mainWindow, QSize screen);

// What a release in the text does after a press: open a link, or select from
// the press to the release. Positions count from 1.
struct ReleaseAction
{
    std::optional<QString> link;           // the address to open
    std::optional<int> selectionStart;     // offset; unset: keep the start
    int selectionLength = 0;
};
ReleaseAction releaseAction(const std::vector<NoticeLink>& links, int posCarM, int release);

// True when url, resolved, names a regular file inside root, its links
// resolved: the only resources an HTML note may load. root is a canonical
// path (QFileInfo::canonicalFilePath), resolved once by the caller, as a
// note may ask for hundreds of thousands of names.
bool isInsideFolder(const QUrl& url, const QString& root);

} // namespace brindlex::notices
