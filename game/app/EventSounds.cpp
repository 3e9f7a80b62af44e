/*
 * Turns the stored reference of an event sound into a playable clip and applies one volume to the
 * game's clips. PrefSon has FichierSonEvenement find the file, tries to open it, and falls back on
 * SonIntegre when either step fails. DefVolSon works apart from this on the clips it is handed;
 * PrefSon itself sets no volume.
 */
#include "app/EventSounds.h"

#include "CardGameFormat.h"
#include "GameRef.h"
#include "Localisation.h"
#include "Fncts/Paths.h"
#include "app/Ressources.h"

#include <QFileInfo>

namespace brindlex {

// Slot 2 and any number outside 0 to 2 give ErreurDG.
platform::SoundRef SonIntegre(int slot)
{
    switch (slot) {
    case 0:
        return Impatient();
    case 1:
        return ChuToyDG();
    default:
        return ErreurDG();
    }
}

QString FichierSonEvenement(const QString& reference, const QString& dossierSons, QString* referenceResolue)
{
    // Cleared first, so a reference without a leading backslash leaves an empty text, not an old
    // one.
    if (referenceResolue)
        referenceResolue->clear();
    if (!reference.startsWith(QLatin1Char('\\')))
        return {};
    const QString r = common::normaliseInsideReference(reference);
    // Filled before the file is checked, so it can hold text even when the function returns an
    // empty path.
    if (referenceResolue)
        *referenceResolue = r;

    const QString nom = common::RetNomJeuSon(r, false);
    // The name becomes part of a path: one plain component only.
    const QString chemin = common::checkedChildPath(dossierSons, nom);
    if (chemin.isEmpty())
        return {};
    QFileInfo item(chemin);
    if (!Fncts::PasNil_Existe_Alias(item, true))
        return {};
    if (item.isSymLink()) {
        item = Fncts::GetTargetItem_f(item);
        if (item.isSymLink())
            return {};
    }
    // A folder, FIFO or device by that name is no sound file.
    if (!item.isFile())
        return {};
    // After a link this is the path of its target.
    return item.absoluteFilePath();
}

SonEvenement PrefSon(int slot, const QString& reference, const QString& dossierSons)
{
    QString resolue;
    const QString fichier = FichierSonEvenement(reference, dossierSons, &resolue);
    if (!fichier.isEmpty()) {
        if (platform::SoundRef clip = platform::sounds().open(fichier))
            return { resolue, std::move(clip) };
    }
    // The resolved reference is dropped along with the file, so text and clip agree.
    return { Localisation::Txt_ParDefaut(), SonIntegre(slot) };
}

void DefVolSon(int volSon, const std::array<platform::SoundRef, 3>& son, const SonsCellules& sonCarte)
{
    const auto regler = [volSon](const platform::SoundRef& clip) {
        if (clip)
            clip->setVolume(volSon);
    };
    for (const platform::SoundRef& clip : son)
        regler(clip);
    // The index runs along the rows: i = 13 gives column 5, row 1.
    for (int i = 0; i < 32; ++i)
        regler(sonCarte[size_t(i % 8)][size_t(i / 8)]);
    // The three clips of SonIntegre are not listed here; they get the volume only when passed in
    // son.
    for (const auto& integre : { Aaah_de_justesse(), Aaah_decuC(), Applause(), Bravo(), Bravo2(), Buzzer(),
                                 Hourra(), Silence(), SonCarte1(), SonCarte2(), SonCarte3() })
        regler(integre);
}

} // namespace brindlex
