#pragma once

// Keeping one file per card in a card-game folder while the editor saves: the
// replace questions asked before a card file is written, and the offer to
// delete a card's former file after.

#include <QFileInfo>
#include <QString>
#include <QStringList>

class QWidget;

namespace bdxcreator {

// What the questions of a save show: the current game's name and the parent
// window of the message boxes.
struct SaveDialogContext
{
    QString nomJeuCour;
    QWidget* parent = nullptr;
};

// The extensions a card file may have, in the order the replace questions
// take them: the editor's pictures, its text, its sounds, then ".aac" (a
// sound the game plays, which the editor does not offer).
const QStringList& replaceCheckExtensions();

// The entries of folder that bear base + one of the extensions above, letter
// case ignored: by extension in that order, the exact spelling first.
QStringList sameCardEntries(const QString& folder, const QString& base);

// Outcome of the replace questions for one card file.
struct ReplaceConsent
{
    bool granted = false;
    // Paths of the entries the user agreed to replace (the new file's own
    // name among them when it exists): the caller deletes those of other
    // names once the new file is in place.
    QStringList existing;
};

// Asks, for each entry of folder that bears name + suffix and a card
// extension, whether to replace it (one beep, Txt_FichExistRempl, Remplacer /
// Ne pas remplacer). The first answer other than Remplacer ends the questions
// with nothing granted; so does a folder found at such a name (Txt_Rempl_Imposs).
// Nothing is deleted here. consented lists paths the caller already may
// replace: no question for them.
ReplaceConsent VrifExistEffElt(const QString& folder, const QString& name, const QString& suffix,
                               const SaveDialogContext& context, const QStringList& consented = {});

// After a card was saved: offers to delete the file the card was shown from
// (former) when it lies in folder and is neither of the pair's present files,
// name + suffix + extension and name + otherSuffix + otherExtension ("." for
// a card without a file matches nothing). Answer 2 (Supprimer) deletes it as a
// plain file; when it stays, Txt_Supress_Imposs.
void VrifEffAncElt(const QFileInfo& former, const QString& folder, const QString& name, const QString& suffix,
                   const QString& otherSuffix, const QString& extension, const QString& otherExtension,
                   const SaveDialogContext& context);

// Whether item lies directly in folder (its parent, as a path, is folder).
bool liesIn(const QFileInfo& item, const QString& folder);

// Deletes one file or link (a folder is refused); true when it is gone.
bool deleteCardFile(const QString& path);

} // namespace bdxcreator
