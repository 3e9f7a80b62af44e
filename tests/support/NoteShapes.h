#pragma once

// HTML pair notes of the shapes whose cost Qt's reading or layout of them
// shows: an ordinary note of sections, paragraphs and a sheet of ordinary
// rules; notes whose elements are nested deep, carry long lists of classes
// or of words, or whose tables are nested one in another.

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>

namespace testsupport {

// A note and the style sheet it links, when it links one ("note.css", beside
// it), and the further sheets beside it, by name, that it imports.
struct NoteShape
{
    QByteArray html;
    QByteArray sheet;
    QMap<QString, QByteArray> imported = {};
};

// The colours that the ordinary note's sheet gives: its title, its
// paragraphs, their highlighted words and its body.
inline const QColor kOrdinaryTitle(255, 0, 0);
inline const QColor kOrdinaryText(0, 0, 255);
inline const QColor kOrdinaryHighlight(0, 176, 0);
inline const QColor kOrdinaryBody(255, 245, 208);

// A title, then sections of ten paragraphs (a division of class
// "section-N", a heading, each paragraph with a highlighted span, a link and
// an emphasis), paragraphs in all, styled by a sheet of 300 ordinary rules
// of about 33 KB (class, id and descendant selectors, font-family lists,
// rgba() colours), whose last four make the title red, the paragraphs blue
// at 14pt, the highlights green and the body cream: linked, or in the
// note's own <style> when inlineSheet.
NoteShape ordinaryNote(int paragraphs, bool inlineSheet);

// A span within depth nested divisions, and the two rules "x div" and
// "y div span".
NoteShape nestedDivisionsNote(int depth);

// 200 paragraphs each of 2,000 classes, and a linked sheet of 3,000 rules
// ".kN".
NoteShape classListsNote();

// 200 paragraphs each with a title of 2,000 words, and a linked sheet of
// 3,000 rules p[title~="zN"].
NoteShape titleWordsNote();

// depth tables nested each in the one cell of the one before, copies times
// one after another.
NoteShape nestedTablesNote(int depth, int copies = 1);

// A line "Note", then a paragraph of letters letters "x" without a space:
// the note as HTML, and as the text of a ".txt" note.
NoteShape longWordNote(int letters);
QByteArray longWordText(int letters);

// A line "Note", then a bordered table of rows rows of three cells.
NoteShape tableNote(int rows);

// paragraphs paragraphs of a line each, then the pictures named, each in a
// paragraph of its own, without a size: each lays out at its picture's.
NoteShape picturesNote(int paragraphs, const QStringList& pictures);

// The ordinary note of 200 paragraphs whose own <style> imports
// "chain1.css", which imports "chain2.css", and so on to "chainN.css" of
// sheets sheets, which holds the ordinary note's sheet.
NoteShape importChainNote(int sheets);

// A line "Note" and a sentence, whose <style> imports names sheets, each of
// a name of its own: "iK.css", none of them there, or, when oneSheet,
// "s.css?K", names of its one sheet beside it, whose rule colours the text
// blue.
NoteShape manyImportsNote(int names, bool oneSheet = false);

// A line "Note" and a sentence, then names empty divisions, each with a
// background picture of a name of its own ("bK.png"), none of them there.
NoteShape manyBackgroundsNote(int names);

// Writes into folder pictures that arrive in a note one after another, half
// of them at another size than their headers say: in turn a black PNG of
// 12000 x 1000 at 16 bits a channel ("gN.png"), decoded whole in a fraction
// of a second and shown reduced to the screen's width, and a PNG whose
// header says 400 x 300 and whose data is cut ("cN.png"), which shows as a
// picture that cannot be read; pairs of them (16 take 194 of the 200 million
// pixels a note may show). Their names, in that order; none on a failure.
QStringList writeArrivingPictures(const QString& folder, int pairs);

// The most work the game's main thread may do to open a note, or to lay it
// out at a new width, whatever its shape, in the tests' build (sanitizers, no
// optimisation): a note of 2 MB takes it 0.3 to 0.6 s on a quiet machine,
// the others less, the game's own work from a pair's second card to its
// note included up to 1.7 s on a busy machine (the release build's, under a
// quarter of a second, is bench_notes'); a note that the main thread reads
// or lays out itself takes it from 10 s to minutes.
inline constexpr qint64 kNoteMainWorkBoundMs = 5000;

// Writes the note into folder as name, its sheet as note.css beside it and
// the sheets it imports.
bool writeNoteShape(const QString& folder, const QString& name, const NoteShape& note);

} // namespace testsupport
