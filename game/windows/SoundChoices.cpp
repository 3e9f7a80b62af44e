#include "windows/SoundChoices.h"

#include "CardGameFormat.h"
#include "GameRef.h"
#include "Localisation.h"
#include "Fncts/Paths.h"
#include "platform/SoundService.h"
#include "platform/Timings.h"

#include <QDir>
#include <QHash>

namespace brindlex {

namespace {

const QString& motSons()
{
    static const QString mot = QStringLiteral("Sons");
    return mot;
}

bool dossierUtilisable(const QFileInfo& dossierSons)
{
    return Fncts::PasNil_Existe_Alias(dossierSons, true);
}

} // namespace

std::vector<LigneSon> LignesSons(const QFileInfo& dossierSons)
{
    std::vector<LigneSon> lignes { { Localisation::Txt_ParDefaut(), {} } };
    if (!dossierUtilisable(dossierSons))
        return lignes;

    const QDir dossier(dossierSons.absoluteFilePath());
    const QFileInfoList items = dossier.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& item : items) {
        if (!Fncts::PasNil_Existe_Alias(item, true))
            continue;
        const QString nom = item.fileName();
        // The row's file is stored as "\Sons\" and its name: a name that
        // cannot be stored so is not offered.
        if (!common::isStorableInReference(nom))
            continue;
        QString extension = Fncts::Extension_f(item);
        const QString base = nom.left(nom.size() - extension.size());
        QFileInfo cible = item;
        if (item.isSymLink()) {
            cible = Fncts::GetTargetItem_f(item);
            extension = Fncts::Extension_f(cible);
        }
        // A folder, FIFO or device with a sound's name is no sound file.
        if (!cible.isFile())
            continue;
        if (!common::SonExt().contains(extension, Qt::CaseInsensitive))
            continue;
        lignes.push_back({ base, nom });
    }

    // Files that share a base name show their whole name, so that each row
    // can be told from the others.
    QHash<QString, int> occurrences;
    for (size_t i = 1; i < lignes.size(); ++i)
        ++occurrences[lignes[i].texte];
    for (size_t i = 1; i < lignes.size(); ++i) {
        if (occurrences.value(lignes[i].texte) > 1)
            lignes[i].texte = lignes[i].fichier;
    }
    return lignes;
}

int LigneDeReference(const std::vector<LigneSon>& lignes, const QString& reference, const QFileInfo& dossierSons)
{
    const QString nom = common::RetNomJeuSon(reference, false);
    if (!dossierUtilisable(dossierSons))
        return 0;
    const QString chemin = common::checkedChildPath(dossierSons.absoluteFilePath(), nom);
    if (chemin.isEmpty() || !Fncts::PasNil_Existe_Alias(QFileInfo(chemin), true))
        return 0;
    for (size_t i = 1; i < lignes.size(); ++i) {
        if (lignes[i].fichier == nom)
            return int(i);
    }
    return -1;
}

platform::SoundRef OuvrirSonChoisi(const QString& fichier, const QFileInfo& dossierSons)
{
    if (fichier.isEmpty() || !dossierUtilisable(dossierSons))
        return nullptr;
    const QString reference = common::insideReference(motSons(), fichier);
    const QString chemin = FichierSonEvenement(reference, dossierSons.absoluteFilePath(), nullptr);
    if (chemin.isEmpty())
        return nullptr;
    // Only WAV and AIFF are checked when they are opened: ask the backend
    // first, within its time bound.
    if (!platform::sounds().probe(chemin, platform::timings::kSoundProbeTimeoutMs))
        return nullptr;
    return platform::sounds().open(chemin);
}

SonEvenement ResoudreSonChoisi(int slot, const QString& fichier, const QFileInfo& dossierSons, bool* repli)
{
    if (repli)
        *repli = false;
    if (!fichier.isEmpty()) {
        if (platform::SoundRef clip = OuvrirSonChoisi(fichier, dossierSons))
            return { common::insideReference(motSons(), fichier), std::move(clip) };
        if (repli)
            *repli = true;
    }
    return { Localisation::Txt_ParDefaut(), SonIntegre(slot) };
}

} // namespace brindlex
