/*
 * Turns the preferences text into a PrefsEditeur and back. Loading starts from the defaults, lets
 * each line with a known key overwrite its setting, then works out the window's place, tests the
 * games root on a first start and looks for the game program. Saving builds the whole text in
 * memory before it replaces the file. Both directions share the key constants and the rule for
 * acceptable game names, so what one writes the other can match. No settings are kept here between
 * calls: they travel in the structures passed in and returned.
 */
#include "app/EditorPrefs.h"

#include "app/GamesRootProbe.h"
#include "CardGameFormat.h"
#include "Fncts/Colours.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Paths.h"
#include "PrefsLines.h"
#include "ProgramFinder.h"
#include "ReadFile.h"
#include "SaveFile.h"
#include "platform/DialogService.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace bdxcreator {

namespace {

// The keys are part of the file format: reading compares them exactly, so changing a letter or a
// space makes the setting in existing files an unknown line, and its default stays.
const QString kCleDate = QStringLiteral("Date Launch");
const QString kCleAutoCheck = QStringLiteral("Auto Check Update");
const QString kCleFenetre = QStringLiteral("Fenetre WinMain");
const QString kCleCouleur = QStringLiteral("Couleur Fond");
const QString kCleTaille = QStringLiteral("Taille texte Cartes");
const QString kCleDossJeux = QStringLiteral("Chemin DossJeux");
const QString kCleNomJeu = QStringLiteral("Nom Jeu Courant");
const QString kCleBdxJeu = QStringLiteral("Chemin BrindlexJeu");
const QString kCleDossImpExp = QStringLiteral("Chemin DossImpExp");
const QString kCleDossFichImpTxt = QStringLiteral("Chemin DossFichImpTxt");
const QString kCleAutoCree = QStringLiteral("Auto CreeDossierJeu");

// One coordinate of "Fenetre WinMain": the 16-bit range of the stored
// place, checked before narrowing; outside it the place is refused.
std::optional<int> coordonnee(const QString& champ)
{
    // The number stays 64 bits wide until it is tested; 40000 is refused here, being above 32767,
    // instead of wrapping to a negative 16-bit place.
    const qint64 v = common::prefsNumber(champ);
    if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return int(v);
}

QFileInfo lireChemin(const QString& valeur)
{
    return Fncts::GetFitemAbsPath(valeur, false);
}

// A path is written only for an item that exists; one that cannot stand on
// a line is written empty.
QString texteChemin(const QFileInfo& item)
{
    if (!Fncts::PasNil_Existe_Alias(item, false))
        return {};
    // Some file systems allow a line feed in a name. Written as it is, it would cut the entry in
    // two and the rest would be read as another line, so such a path is dropped.
    const QString texte = Fncts::AbsPath_f(item, true);
    return common::hasLineEnd(texte) ? QString() : texte;
}

void appliquerLigne(const QString& cle, const QString& valeur, PrefsEditeur& p)
{
    if (cle == kCleDate) {
        const QDateTime d = common::prefsDate(valeur);
        // A date that does not convert leaves the one already in p, which for a normal load is
        // today's from the defaults.
        if (d.isValid())
            p.DateLaunch = d;
    } else if (cle == kCleAutoCheck) {
        p.AutoCheckUpdt = common::prefsIsTrue(valeur, Qt::CaseSensitive);
    } else if (cle == kCleFenetre) {
        // value(0) and value(1) give an empty string when a field is missing, where indexing would
        // go out of bounds.
        const QStringList champs = valeur.split(QLatin1Char(','));
        const std::optional<int> left = coordonnee(champs.value(0));
        const std::optional<int> top = coordonnee(champs.value(1));
        // The two coordinates stand or fall together: "40000,100" gives -1, -1 rather than a valid
        // top with an invented left.
        p.Left = left && top ? *left : -1;
        p.Top = left && top ? *top : -1;
    } else if (cle == kCleCouleur) {
        p.CouleurFond = valeur;
    } else if (cle == kCleTaille) {
        // Clamped in 64 bits before narrowing: 65546 gives 19, whereas narrowing first would wrap
        // it to 10 and let it pass as a valid size.
        p.DefTailleTextCartes = qint16(std::clamp<qint64>(common::prefsNumber(valeur), 9, 19));
    } else if (cle == kCleDossJeux) {
        p.DossJeux = lireChemin(valeur);
    } else if (cle == kCleNomJeu) {
        p.NomJeuCour = nomJeuAcceptable(valeur) ? valeur : QString();
    } else if (cle == kCleBdxJeu) {
        p.BdxJeu = lireChemin(valeur);
    } else if (cle == kCleDossImpExp) {
        p.DossImpExp = lireChemin(valeur);
    } else if (cle == kCleDossFichImpTxt) {
        p.DossFichImpTxt = lireChemin(valeur);
    } else if (cle == kCleAutoCree) {
        p.AutoCreDossJ = common::prefsIsTrue(valeur, Qt::CaseSensitive);
    }
}

void signalerEchecLecture()
{
    Fncts::BeepNbT(3);
    platform::dialogs().plainMessage(
        QStringLiteral("Error ! Please contact the authors.\nPrefsCharger, problem while reading file!"), nullptr);
}

} // namespace

PrefsEditeur prefsEditeurParDefaut(const QDateTime& dateDuJour, const QString& dossierProgramme)
{
    PrefsEditeur p;
    // A copy made from today's stored text, as the next run will read it.
    p.DateLaunch = common::prefsDate(common::prefsDateText(dateDuJour));
    const QString racine = QDir(dossierProgramme).filePath(QStringLiteral("BrindlexSupp/DurazEdezi"));
    // canonicalFilePath() is empty when the folder does not exist; the cleaned, unresolved path
    // then stands in, so the default still names where the games root is expected.
    const QString resolue = QFileInfo(racine).canonicalFilePath();
    p.DossJeux = QFileInfo(resolue.isEmpty() ? QDir::cleanPath(racine) : resolue);
    return p;
}

bool nomJeuAcceptable(const QString& name)
{
    // One marker at most is removed, and both tests run on what is left: "\Animaux" is judged as
    // "Animaux", and "\.cache" is refused just like ".cache".
    const QString nom = name.startsWith(QLatin1Char('\\')) ? name.mid(1) : name;
    return common::isCheckedComponent(nom) && !nom.startsWith(QLatin1Char('.'));
}

void appliquerTextePrefsEditeur(const QByteArray& contenu, PrefsEditeur& prefs)
{
    common::forEachPrefsLine(contenu, [&prefs](const QString& cle, const QString& valeur) {
        appliquerLigne(cle, valeur, prefs);
    });
}

PrefsEditeur lirePrefsEditeur(const QByteArray& contenu, PrefsEditeur depart)
{
    // depart is the function's own copy, so the caller's settings stay as they were; keys absent
    // from the text keep their starting values.
    appliquerTextePrefsEditeur(contenu, depart);
    return depart;
}

QString textePrefsEditeur(const PrefsEditeur& p)
{
    QString texte;
    texte += common::prefsLine(kCleDate, common::prefsDateText(p.DateLaunch));
    texte += common::prefsLine(kCleAutoCheck, common::prefsBoolText(p.AutoCheckUpdt));
    texte += common::prefsLine(kCleFenetre, QString::number(p.Left) + QLatin1Char(',') + QString::number(p.Top));
    // Reading fills CouleurFond, writing uses CoulFondCanv. The caller must set the latter before
    // saving, or the line gets its default, white, whatever was read.
    texte += common::prefsLine(kCleCouleur, Fncts::ColConvEcrire(p.CoulFondCanv));
    texte += common::prefsLine(kCleTaille, QString::number(p.DefTailleTextCartes));
    texte += common::prefsLine(kCleDossJeux, texteChemin(p.DossJeux));
    // The name is checked again on the way out, because it may have changed since it was read; a
    // leading "\" is kept in the line.
    texte += common::prefsLine(kCleNomJeu, nomJeuAcceptable(p.NomJeuCour) ? p.NomJeuCour : QString());
    texte += common::prefsLine(kCleBdxJeu, texteChemin(p.BdxJeu));
    texte += common::prefsLine(kCleDossImpExp, texteChemin(p.DossImpExp));
    texte += common::prefsLine(kCleDossFichImpTxt, texteChemin(p.DossFichImpTxt));
    texte += common::prefsLine(kCleAutoCree, common::prefsBoolText(p.AutoCreDossJ));
    return texte;
}

QPoint placeFenetreMain(int left, int top, QSize fenetre, QSize ecran)
{
    // The room left above the window when its lower edge is on the screen's:
    // on a low screen the usual top margins would push the window past it.
    const int marge = ecran.height() - fenetre.height();
    // With a 940 x 758 window on a 1920 x 1080 screen, marge is 322: a top of 30 is refused, as is
    // a left of 1000 since 1940 passes 1920, and the fallback is (20, 60). With a height of 768,
    // marge is 10, so a top of 10 is accepted and the fallback is (20, 10). The sums are made in
    // 64 bits so that a huge coordinate cannot overflow and look acceptable.
    const bool refusee = left < 0 || top < std::min(38, marge) || qint64(left) + fenetre.width() > ecran.width()
        || qint64(top) + fenetre.height() > ecran.height();
    return refusee ? QPoint(20, std::max(0, std::min(60, marge))) : QPoint(left, top);
}

ChargementPrefsEditeur chargerPrefsEditeur(const ContextePrefsEditeur& contexte)
{
    ChargementPrefsEditeur c;
    // Set first because every exit, failures included, returns these values.
    c.Prefs = prefsEditeurParDefaut(contexte.DateDuJour, contexte.DossierProgramme);

    if (contexte.DossierPref.isEmpty()) {
        c.EchecLecture = true;
        signalerEchecLecture();
        return c;
    }
    QByteArray contenu;
    const common::ReadStatus etat = common::readRegularFile(
        QDir(contexte.DossierPref).filePath(QLatin1String(kNomFichierPrefsEditeur)), kTailleMaxPrefsEditeur, contenu);
    // A missing file is the normal first start, not a failure: no message is shown and the later
    // steps still run on the defaults.
    if (etat == common::ReadStatus::Missing) {
        c.PremierDemarrage = true;
    } else if (etat != common::ReadStatus::Ok) {
        // A folder, a FIFO, a huge or unreadable file: nothing of it is applied.
        c.EchecLecture = true;
        signalerEchecLecture();
        return c;
    } else {
        appliquerTextePrefsEditeur(contenu, c.Prefs);
    }

    // The default -1, -1 is refused by the placement, so a first start also gets a place on the
    // screen.
    c.Place = placeFenetreMain(c.Prefs.Left, c.Prefs.Top, contexte.FenetreMain, contexte.Ecran);

    // A program installed where the user may not write: its own games root
    // is offered to the export and import dialogs only.
    if (c.PremierDemarrage && Fncts::PasNil_Existe_Alias(c.Prefs.DossJeux, true)) {
        const QString racine = c.Prefs.DossJeux.absoluteFilePath();
        // A probe supplied in the context replaces the built-in test; an empty std::function
        // counts as false and selects the built-in one.
        const bool nonInscriptible = contexte.SondeDossierJeux ? contexte.SondeDossierJeux(racine)
                                                               : dossierJeuxNonInscriptible(racine);
        if (nonInscriptible) {
            // The folder must be handed to DossImpExp before DossJeux is emptied on the next step,
            // or its path would be lost.
            c.Prefs.DossImpExp = Fncts::MemeItem(c.Prefs.DossJeux);
            c.Prefs.DossJeux = QFileInfo();
        }
    }

    const QString recorded = Fncts::IsNone(c.Prefs.BdxJeu) ? QString() : c.Prefs.BdxJeu.absoluteFilePath();
    const QString programme
        = common::findProgram(recorded, contexte.DossierProgramme, QLatin1String(common::kGameProgramName));
    // The search result replaces the recorded path even when nothing was found, so a stale path
    // does not survive the load.
    c.Prefs.BdxJeu = programme.isEmpty() ? QFileInfo() : QFileInfo(programme);
    return c;
}

EcriturePrefsEditeur sauverPrefsEditeur(const PrefsEditeur& prefs, const QString& dossierPref)
{
    // Tested before the text is built: without a usable folder the caller gets SansDossier,
    // distinct from Echec, which comes with beeps and a message.
    if (dossierPref.isEmpty() || !Fncts::PasNil_Existe_Alias(QFileInfo(dossierPref), true))
        return EcriturePrefsEditeur::SansDossier;
    const QByteArray contenu = textePrefsEditeur(prefs).toUtf8();
    if (common::saveFileAtomically(QDir(dossierPref).filePath(QLatin1String(kNomFichierPrefsEditeur)), contenu))
        return EcriturePrefsEditeur::Ecrite;
    Fncts::BeepNbT(3);
    platform::dialogs().plainMessage(
        QStringLiteral("Error ! Please contact the authors.\nPrefsSauver, problem while writing file!"), nullptr);
    return EcriturePrefsEditeur::Echec;
}

QString makeEditorPrefsFolder(const QString& configBase, const QString& programFolder)
{
    // Made private to the user, as the base-directory rules ask; only when
    // it cannot be made do the preferences go beside the program.
    if (!configBase.isEmpty() && !QFileInfo::exists(configBase))
        QDir().mkdir(configBase, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The result of mkdir is not looked at; this test decides instead, and it also covers a folder
    // that already existed but cannot be used. mkdir makes one level only, so a missing parent
    // leads to the fallback below.
    if (!configBase.isEmpty() && Fncts::EstDossierUtilisable(QFileInfo(configBase)))
        return configBase;
    const QString beside = QDir(programFolder).filePath(QStringLiteral("BdxCreatorPrefs"));
    if (!QFileInfo::exists(beside))
        QDir().mkdir(beside);
    return beside;
}

} // namespace bdxcreator
