// Feeds arbitrary bytes to the editor's preferences reader, then writes the
// values and reads that text again: the reader must never crash, what it
// keeps must be in range, and the writer's text must be stable.

#include "app/EditorPrefs.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bdxcreator::PrefsEditeur depart()
{
    return bdxcreator::prefsEditeurParDefaut(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), QStringLiteral("/tmp"));
}

bool porteFinDeLigne(const QString& s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray contenu(reinterpret_cast<const char*>(data), qsizetype(size));
    const bdxcreator::PrefsEditeur lu = bdxcreator::lirePrefsEditeur(contenu, depart());

    if (lu.DefTailleTextCartes < 9 || lu.DefTailleTextCartes > 19 || !lu.DateLaunch.isValid()
        || porteFinDeLigne(lu.NomJeuCour) || porteFinDeLigne(lu.CouleurFond)
        || (!lu.NomJeuCour.isEmpty() && !bdxcreator::nomJeuAcceptable(lu.NomJeuCour))
        || lu.Left < -32768 || lu.Left > 32767 || lu.Top < -32768 || lu.Top > 32767)
        std::abort();

    // The writer gives the eleven keys once each, in their order.
    static const QStringList cles = {
        QStringLiteral("Date Launch"), QStringLiteral("Auto Check Update"), QStringLiteral("Fenetre WinMain"),
        QStringLiteral("Couleur Fond"), QStringLiteral("Taille texte Cartes"), QStringLiteral("Chemin DossJeux"),
        QStringLiteral("Nom Jeu Courant"), QStringLiteral("Chemin BrindlexJeu"), QStringLiteral("Chemin DossImpExp"),
        QStringLiteral("Chemin DossFichImpTxt"), QStringLiteral("Auto CreeDossierJeu"),
    };
    const QString texte = bdxcreator::textePrefsEditeur(lu);
    QStringList lignes = texte.split(QLatin1Char('\n'));
    if (lignes.size() != 12 || !lignes.takeLast().isEmpty())
        std::abort();
    for (int i = 0; i < 11; ++i) {
        if (!lignes.at(i).startsWith(cles.at(i) + QStringLiteral(" :@: ")) || lignes.at(i).contains(QLatin1Char('\r')))
            std::abort();
    }

    // Write, read, write: the same text.
    const bdxcreator::PrefsEditeur relu = bdxcreator::lirePrefsEditeur(texte.toUtf8(), depart());
    if (bdxcreator::textePrefsEditeur(relu) != texte)
        std::abort();
    return 0;
}
