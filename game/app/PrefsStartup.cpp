#include "app/PrefsStartup.h"

#include "app/GamesLibrary.h"

#include "CardGameFormat.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Dialogs.h"
#include "Fncts/FracTexte.h"
#include "Fncts/Paths.h"
#include "GameRef.h"
#include "Localisation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace brindlex {

namespace {

// Not none, exists, and not a link to a link.
bool existe(const QString& chemin)
{
    return !chemin.isEmpty() && Fncts::PasNil_Existe_Alias(QFileInfo(chemin), true);
}

QString enfant(const QString& dossier, const char* nom)
{
    return QDir(dossier).filePath(QLatin1String(nom));
}

// An executable regular file, following one link.
bool estProgramme(const QString& chemin)
{
    if (!existe(chemin))
        return false;
    const QFileInfo cible = Fncts::GetTargetItem_f(QFileInfo(chemin));
    return cible.isFile() && cible.isExecutable();
}

// A place that does not fit the screen, or is smaller than its window
// allows, goes back to its default.
// Step 2: an old games folder "CardsGame" alone in a support folder takes
// the new name; a failure is ignored.
void renommerAncienDossierJeux(const QString& support)
{
    if (existe(enfant(support, kNomAncienDossierJeux)) && !existe(enfant(support, kNomDossierJeux)))
        QDir(support).rename(QLatin1String(kNomAncienDossierJeux), QLatin1String(kNomDossierJeux));
}

bool placeRefusee(const PlaceFenetre& p, QSize minimum, QSize ecran)
{
    return p.left < 0 || p.top < 38 || p.width < minimum.width() || p.height < minimum.height()
        || qint64(ecran.width()) < qint64(p.left) + p.width || qint64(ecran.height()) < qint64(p.top) + p.height;
}

// A support folder the game can run from, once an old games folder name
// in it has been changed.
bool utilisable(const QString& dossier)
{
    renommerAncienDossierJeux(dossier);
    return isUsableSupportFolder(dossier);
}

// Step 1: the saved folder, else "BrindlexSupp" beside the program, else one
// the user picks. A saved folder that exists but holds no "DurazEdezi" (an
// empty one the user accepted) is passed over for this run only: it stays
// recorded unless the user picks another one. Returns whether a support
// folder was found.
bool resoudreSupport(PrefsJeu& prefs, bool silencieux, const ContexteDemarrage& contexte)
{
    bool trouve = false;
    bool passeOutre = false;
    if (existe(prefs.DossierBdxSupp)) {
        trouve = utilisable(prefs.DossierBdxSupp);
        passeOutre = !trouve;
        if (passeOutre)
            prefs.DossierBdxEnregistre = prefs.DossierBdxSupp;
    }
    if (!trouve) {
        const bool avertir = !silencieux && !prefs.DrapBdxSupCt;
        if (avertir)
            Fncts::BeepNbT(1);
        prefs.DossierBdxSupp = enfant(contexte.DossierProgramme, kNomDossierSupport);
        trouve = passeOutre ? utilisable(prefs.DossierBdxSupp) : existe(prefs.DossierBdxSupp);
        if (!trouve && avertir) {
            const QFileInfo choisi = Fncts::MyDialogFolder(QFileInfo(contexte.DossierProgramme),
                                                           Localisation::Txt_SelectDossBdxSupp(), nullptr);
            if (!Fncts::IsNone(choisi)) {
                prefs.DossierBdxSupp = choisi.absoluteFilePath();
                prefs.DossierBdxEnregistre.clear();
                trouve = true;
            }
        }
    }
    prefs.DrapBdxSupCt = false;
    return trouve;
}

// Step 6: a current card game that is gone gives way to one of the same name
// in "DurazEdezi", else to the default card game.
void verifierJeuCourant(PrefsJeu& prefs, QString nom, bool silencieux, const ResolutionDemarrage& r)
{
    if (existe(prefs.DossJeuCourant))
        return;
    if (!nom.isEmpty())
        prefs.DossJeuCourant = common::checkedChildPath(r.DossierJeux, nom);
    if (!existe(prefs.DossJeuCourant)) {
        if (!silencieux)
            Fncts::BeepNbT(1);
        if (nom.compare(r.NomJeuDef, Qt::CaseInsensitive) != 0) {
            if (!silencieux) {
                const QString texte = Localisation::Txt_DossNotFound();
                const QString message = Fncts::FracTexte(texte, 1) + nom + Fncts::FracTexte(texte, 2)
                    + QStringLiteral("\n \n") + Localisation::Txt_ApplicRechargJeuBase();
                Fncts::MyDialogBox(message, QString(), Localisation::Btn_Ok(), QString(), QString(), 0, nullptr);
            }
            nom = r.NomJeuDef;
            prefs.DossJeuCourant = QDir(r.DossierJeux).filePath(nom);
        }
    }
    prefs.PathJeuCourant = QStringLiteral("\\") + QLatin1String(kNomDossierJeux) + QLatin1Char('\\') + nom;
}

// Step 12: the editor named in the preferences when it is a program, else
// the one beside the game, else the one on the search path; failing all,
// the place beside the game, where the File menu reports it missing.
QString resoudreEditeur(const QString& enregistre, const ContexteDemarrage& contexte)
{
    if (estProgramme(enregistre))
        return enregistre;
    const QString aCote = enfant(contexte.DossierProgramme, kNomProgrammeEditeur);
    if (estProgramme(aCote))
        return aCote;
    const QString surChemin = QStandardPaths::findExecutable(QLatin1String(kNomProgrammeEditeur),
                                                             contexte.CheminsEditeur);
    return surChemin.isEmpty() ? aCote : surChemin;
}

} // namespace

QString ResoudreReferenceJeu(PrefsJeu& prefs, const QString& dossierJeux)
{
    const QString& reference = prefs.PathJeuCourant;
    if (reference.startsWith(QLatin1Char('\\'))) {
        prefs.PathJeuCourant = common::normaliseInsideReference(reference);
        const QString nom = common::RetNomJeuSon(prefs.PathJeuCourant, false);
        if (nom.isEmpty() || !Fncts::IsPlainComponent(nom))
            return {};
        prefs.DossJeuCourant = common::checkedChildPath(dossierJeux, nom);
        return nom;
    }
    if (reference.startsWith(QLatin1String("file:///"))) {
        const QString nom = common::RetNomJeuSon(reference, true);
        const QString dossier = common::outsideReferenceFolder(reference);
        if (!dossier.isEmpty())
            prefs.DossJeuCourant = dossier;
        return Fncts::IsPlainComponent(nom) ? nom : QString();
    }
    return {};
}

ResolutionDemarrage ResoudreDemarrage(PrefsJeu& prefs, const LecturePrefs& lecture,
                                      const ContexteDemarrage& contexte)
{
    ResolutionDemarrage r;
    // After a reset (a failed reading, another version) the saved state is
    // unknown, as on a first start: the user has had the reading's message,
    // and no more.
    const bool silencieux = lecture.reinitialisees();

    prefs.DossierBdxEnregistre.clear();
    prefs.DossierBdxRemplacant.clear();
    const bool trouve = resoudreSupport(prefs, silencieux, contexte);
    if (trouve)
        renommerAncienDossierJeux(prefs.DossierBdxSupp);

    r.NomJeuDef = QLatin1String(kNomJeuDefaut);
    if (!trouve)
        prefs.DossierBdxSupp = contexte.DossierProgramme;
    if (!prefs.DossierBdxEnregistre.isEmpty())
        prefs.DossierBdxRemplacant = prefs.DossierBdxSupp;
    r.DossierJeux = enfant(prefs.DossierBdxSupp, kNomDossierJeux);
    r.DossierSons = enfant(prefs.DossierBdxSupp, kNomDossierSons);

    for (int slot = 0; slot < 3; ++slot) {
        SonEvenement son = PrefSon(slot, prefs.SonPath[size_t(slot)], r.DossierSons);
        prefs.SonPath[size_t(slot)] = son.reference;
        r.Son[size_t(slot)] = std::move(son.clip);
    }

    if (!contexte.ReferenceHandOver.isEmpty())
        prefs.PathJeuCourant = contexte.ReferenceHandOver;
    const QString nom = ResoudreReferenceJeu(prefs, r.DossierJeux);
    verifierJeuCourant(prefs, nom, silencieux, r);

    const QSize ecran = contexte.Ecran;
    const QSize fenetre = contexte.FenetreMain;
    int left = lecture.SavedLeft;
    int top = lecture.SavedTop;
    if (left < 0 || top < 38 || qint64(ecran.width()) < qint64(fenetre.width()) + left
        || qint64(ecran.height()) < qint64(fenetre.height()) + top) {
        left = std::max(0, (ecran.width() - contexte.TampFdImg.width()) / 2);
        top = std::max(11, (ecran.height() + 22 - contexte.TampFdImg.height()) / 2);
    }
    prefs.CoordFJeu = { left, top, fenetre.width(), fenetre.height() };
    r.Px = (fenetre.width() - contexte.TampFdImg.width()) / 2 + 16;
    r.Py = ecran.height() == 600 ? 5 : 16;

    if (!lecture.PlaceCtrl || placeRefusee(prefs.CoordFCtrl, contexte.MinCtrl, ecran))
        prefs.CoordFCtrl = { ecran.width() - 280, 50, 270, 529 };
    if (!lecture.PlaceScores || placeRefusee(prefs.CoordFScores, contexte.MinScores, ecran))
        prefs.CoordFScores = { 10, 50, contexte.MaxScores.width(), contexte.MaxScores.height() };
    r.ResetChrono = !lecture.PlaceChrono;

    if (prefs.TabGrpJeux.isEmpty())
        prefs.TabGrpJeux.append(QStringLiteral("#"));

    prefs.BdxCreat = resoudreEditeur(prefs.BdxCreat, contexte);
    r.Resultat = lecture.resultat();
    return r;
}

ChargementPrefs PrefsCharger(PrefsJeu& prefs, const QString& dossierPref, const ContexteDemarrage& contexte)
{
    ChargementPrefs c;
    c.lecture = PrefsLire(prefs, dossierPref, contexte.DossierProgramme);
    c.resolution = ResoudreDemarrage(prefs, c.lecture, contexte);
    return c;
}

} // namespace brindlex
