#pragma once

// The three event sounds (0 after the deal, 1 pair found, 2 pair not found)
// and the one volume of the game's sounds.

#include "platform/SoundService.h"

#include <QString>

#include <array>

namespace brindlex {

// The clip of each board cell, by column (0..7) then row (0..3).
using SonsCellules = std::array<std::array<platform::SoundRef, 4>, 8>;

// The built-in sound of a slot: Impatient, ChuToyDG, ErreurDG.
platform::SoundRef SonIntegre(int slot);

// The file that a slot's stored reference names: "\Sons\" and the name of a
// regular sound file of dossierSons (a symbolic link leading to one is
// followed once; the second field is not compared with "Sons"). Empty when
// the reference leads to no such file. *referenceResolue receives the
// reference with single backslashes and no final one.
QString FichierSonEvenement(const QString& reference, const QString& dossierSons, QString* referenceResolue);

struct SonEvenement
{
    QString reference; // as stored at quit
    platform::SoundRef clip;
};

// App.PrefSon: the clip and reference of a slot. A file that opens as a sound
// gives its clip and the resolved reference; anything else gives the slot's
// built-in sound and the reference "Par défaut", without a message.
SonEvenement PrefSon(int slot, const QString& reference, const QString& dossierSons);

// App.DefVolSon: gives volSon to the three event sounds, the 32 cell sounds
// and the eleven built-in sounds of play (not to the ticking sound).
void DefVolSon(int volSon, const std::array<platform::SoundRef, 3>& son, const SonsCellules& sonCarte);

} // namespace brindlex
