#pragma once

// The rows of the event-sound choices: the built-in sound, then every sound
// file of the sounds folder, each row bound to its own file; and the way a
// chosen row becomes a playable sound and a stored reference.

#include "app/EventSounds.h"

#include <QFileInfo>
#include <QString>

#include <vector>

namespace brindlex {

struct LigneSon
{
    // What the row shows: the file's name less its extension, or its whole
    // name when another row would show the same text.
    QString texte;
    // The file's name in the sounds folder; empty for the built-in sound.
    QString fichier;
};

// Row 0 "Par défaut", then one row per item of dossierSons (in name order)
// that exists (a link must lead to an item that is not itself a link) and
// whose extension, or its target's for a link, is a recognised sound
// extension. A missing or unusable folder gives row 0 alone.
std::vector<LigneSon> LignesSons(const QFileInfo& dossierSons);

// The row to select for a slot's stored reference: 0 when the reference names
// no existing item of dossierSons; the row of that file when it is listed;
// -1 when the file exists but is not offered.
int LigneDeReference(const std::vector<LigneSon>& lignes, const QString& reference,
                     const QFileInfo& dossierSons);

// The file of dossierSons that a row names, opened as a sound (a link leads
// once to its target); nullptr when it is missing, no regular file or no
// sound that can be played.
platform::SoundRef OuvrirSonChoisi(const QString& fichier, const QFileInfo& dossierSons);

// The slot's sound for a chosen file: the file's clip and its reference
// "\Sons\" and the file's name, or the slot's built-in sound and "Par défaut"
// when the file is empty or cannot be used. *repli (if given) tells whether
// the built-in sound had to stand in for a file.
SonEvenement ResoudreSonChoisi(int slot, const QString& fichier, const QFileInfo& dossierSons,
                               bool* repli = nullptr);

} // namespace brindlex
