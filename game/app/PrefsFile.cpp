/*
 * Converts the game's preferences between a PrefsJeu object and a text file of one key and value
 * per line. On the way in, PrefsLire resets the object, reads the file within a size limit and
 * hands the bytes to AppliquerTextePrefs, where appliquerLigne treats one line at a time; a
 * version that does not match undoes the lot. On the way out, PrefsSauver has TextePrefs build the
 * whole text, then replaces the file. Both directions share the key constants and the order of
 * fields inside a value, so a change to one side needs the same change on the other.
 */
#include "app/PrefsFile.h"

#include "app/KeyboardLetters.h"
#include "PrefsLines.h"
#include "SaveFile.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Paths.h"
#include "Localisation.h"
#include "platform/DialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace brindlex {

namespace {

// The file is 38 short lines; anything far larger is not ours.
constexpr qint64 kTailleMaxFichier = 1 << 20;

// These 35 keys and the three from cleSon make the 38 lines. They are the stored format: after a
// change to one of these texts, the line written earlier is no longer recognised and its setting
// is ignored.
const QString kCleVersion = QStringLiteral("VersionPrefs");
const QString kCleDate = QStringLiteral("Date Launch");
const QString kCleAutoCheck = QStringLiteral("Auto Check Update");
const QString kCleBdxCreator = QStringLiteral("Chemin BdxCreator");
const QString kCleDossierBdx = QStringLiteral("Dossier Bdx");
const QString kCleDossierCourant = QStringLiteral("Dossier Courant");
const QString kCleNbCartes = QStringLiteral("Nb de Cartes");
const QString kCleCoordJeu = QStringLiteral("Coord F Jeu");
const QString kCleCoordCtrl = QStringLiteral("Coord F Ctrl");
const QString kCleCoordScores = QStringLiteral("Coord F Scores");
const QString kCleCoordChrono = QStringLiteral("Coord F Chrono");
const QString kCleCoordCopy = QStringLiteral("Coord F CopyRightPaire");
const QString kCleAliasJeux = QStringLiteral("Nom Alias Jeux");
const QString kCleAliasSons = QStringLiteral("Nom Alias Sons");
const QString kCleGroupe = QStringLiteral("Groupe Jeux");
const QString kCleChoixJeu = QStringLiteral("ChoixJeuDemar");
const QString kCleGroupDemar = QStringLiteral("GroupDemar");
const QString kCleDistribAuto = QStringLiteral("DistribAuto");
const QString kCleDistribRecto = QStringLiteral("DistribRecto");
const QString kCleAffCtrl = QStringLiteral("Aff F Ctrl");
const QString kCleAffScores = QStringLiteral("Aff F Scores");
const QString kCleAnimation = QStringLiteral("Animation");
const QString kCleEffets = QStringLiteral("Effets Sonores");
const QString kCleTicTac = QStringLiteral("Son TicTac");
const QString kCleVoirTouches = QStringLiteral("Voir Touches");
const QString kCleTouches = QStringLiteral("Touches Clavier");
const QString kCleModeDistrib = QStringLiteral("Mode de Distrib");
const QString kClePosTas = QStringLiteral("Pos Tas Cartes");
const QString kCleVitDonneur = QStringLiteral("Vitesse Donneur");
const QString kCleVitRetour = QStringLiteral("Vitesse Retournement");
const QString kClePauseTrouv = QStringLiteral("Pause av ret Cartes PaireTrouvees");
const QString kClePauseNonTv = QStringLiteral("Pause av ret Cartes PaireNonTrouv");
const QString kCleTaille = QStringLiteral("Taille texte Cartes");
const QString kCleVolSon = QStringLiteral("Vol Son");
const QString kCleNomRecord = QStringLiteral("Nom Record");

// "Son n°0" to "Son n°2", with the degree sign U+00B0.
QString cleSon(int slot)
{
    return QStringLiteral("Son n\u00B0") + QString::number(slot);
}

template <typename Conteneur>
QString texteListe(const Conteneur& nombres)
{
    // Four numbers 10, 20, 300 and 200 give "10,20,300,200"; an empty container gives an empty
    // text.
    QStringList textes;
    for (const auto n : nombres)
        textes << QString::number(n);
    return textes.join(QLatin1Char(','));
}

QString textePlace(const PlaceFenetre& p)
{
    // The same order, left, top, width, height, is read back by lirePlace as fields 1 to 4.
    return texteListe(std::array<int, 4> { p.left, p.top, p.width, p.height });
}

// A name keeps its words: each line end becomes a blank.
QString nettoyerNom(QString s)
{
    // Each character is replaced on its own, so a CR LF pair becomes two blanks. A line end left
    // in a value would split the setting into two lines.
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// A path or reference with a line end names nothing that can be stored.
QString refuserFinDeLigne(const QString& s)
{
    // The whole value is dropped rather than cleaned, because a path with a blank put in would
    // name something else.
    return common::hasLineEnd(s) ? QString() : s;
}

// Field n of a comma-separated value, counted from 1; empty beyond the last.
QString champ(const QStringList& champs, int n)
{
    return n >= 1 && n <= champs.size() ? champs.at(n - 1) : QString();
}

// "Mode de Distrib" and "Pos Tas Cartes": the first nbChamps fields, each kept
// once when it lies in 0..max; an empty result gives the single entry parDefaut.
QList<qint16> listeModes(const QString& valeur, int nbChamps, int max, qint16 parDefaut)
{
    const QStringList champs = valeur.split(QLatin1Char(','));
    QList<qint16> liste;
    // With 5 fields and a maximum of 4, "2,2,7,0" gives the list 2, 0: the second 2 is a repeat
    // and 7 is out of range. Fields after the fifth are not looked at. The order of the text is
    // kept.
    for (int n = 1; n <= nbChamps; ++n) {
        const QString f = champ(champs, n);
        if (f.isEmpty())
            continue;
        const qint64 v = common::prefsNumber(f);
        // The range is tested before the cast, so the cast to 16 bits cannot change the value.
        if (v < 0 || v > max || liste.contains(qint16(v)))
            continue;
        liste.append(qint16(v));
    }
    if (liste.isEmpty())
        liste.append(parDefaut);
    return liste;
}

// A 16-bit setting that takes only values above 0; anything else keeps the old one.
void lirePositif(const QString& valeur, qint16& cible)
{
    const qint64 v = common::prefsNumber(valeur);
    // The upper bound keeps the cast exact: 40000 is above 32767 and leaves the old value in
    // place, as 0 does.
    if (v > 0 && v <= std::numeric_limits<qint16>::max())
        cible = qint16(v);
}

// The animation steps: 1 and 2 would give too few steps for the animation, so
// they read as 3.
void lireVitesse(const QString& valeur, qint16& cible)
{
    const qint64 v = common::prefsNumber(valeur);
    // A value of 0 or less keeps the old setting and is not raised to 3; 1 and 2 become 3, and 4
    // stays 4.
    if (v > 0 && v <= std::numeric_limits<qint16>::max())
        cible = qint16(std::max<qint64>(v, 3));
}

PlaceFenetre lirePlace(const QStringList& champs)
{
    return { common::prefsInt(champ(champs, 1)), common::prefsInt(champ(champs, 2)),
             common::prefsInt(champ(champs, 3)), common::prefsInt(champ(champs, 4)) };
}

// The folder named by a "Dossier Bdx" value other than two backslashes: a
// value beginning with "\" lies below the program's folder, and an empty
// value or a single "\" is that folder.
QString lireDossierBdx(QString valeur, const QString& dossierProgramme)
{
    // With the program in C:\Jeu, the value "\Bdx" first becomes "\Bdx\" and then "C:\Jeu\Bdx\".
    // An empty value turns into "\" here, which is why it ends up as the program's folder. The
    // final backslash must be added before the test for a leading one.
    if (!valeur.endsWith(QLatin1Char('\\')))
        valeur += QLatin1Char('\\');
    if (valeur.startsWith(QLatin1Char('\\')))
        valeur.prepend(Fncts::AbsPath_f(QFileInfo(dossierProgramme), false));
    const QFileInfo item = Fncts::GetFitemAbsPath(valeur, false);
    return Fncts::IsNone(item) ? QString() : item.absoluteFilePath();
}

QString lireChemin(const QString& valeur)
{
    const QFileInfo item = Fncts::GetFitemAbsPath(valeur, false);
    return Fncts::IsNone(item) ? QString() : item.absoluteFilePath();
}

// Applies one line to the preferences, or to the reading report for what is not kept in them. Keys
// match without regard to case. How a bad value is treated depends on the setting: some keep what
// is there, others fall back to a fixed value or are brought into range.
void appliquerLigne(const QString& cle, const QString& valeur, PrefsJeu& p, LecturePrefs& lecture,
                    const QString& dossierProgramme)
{
    const auto est = [&cle](const QString& k) { return cle.compare(k, Qt::CaseInsensitive) == 0; };

    if (est(kCleVersion)) {
        // The result is only noted here; AppliquerTextePrefs acts on it after the last line, so
        // the version line need not come first.
        lecture.VersionOk = valeur.compare(QLatin1String(kVersionPrefs), Qt::CaseInsensitive) == 0;
    } else if (est(kCleDate)) {
        const QDateTime d = common::prefsDate(valeur);
        // An unreadable date leaves the earlier one in place.
        if (d.isValid())
            p.DateDerLaunch = d;
    } else if (est(kCleAutoCheck)) {
        p.AutoCheckUpdt = common::prefsIsTrue(valeur, Qt::CaseInsensitive);
    } else if (est(kCleBdxCreator)) {
        p.BdxCreat = lireChemin(valeur);
    } else if (est(kCleDossierBdx)) {
        // Two backslashes are a marker and not a path: they set the flag and leave DossierBdxSupp
        // alone. TexteDossierBdx writes the same marker when the flag is set.
        if (valeur == QLatin1String("\\\\"))
            p.DrapBdxSupCt = true;
        else
            p.DossierBdxSupp = lireDossierBdx(valeur, dossierProgramme);
    } else if (est(kCleDossierCourant)) {
        p.PathJeuCourant = valeur;
    } else if (est(kCleNbCartes)) {
        const qint64 n = common::prefsNumber(valeur);
        // Only the four deals the Options menu offers are accepted; 20, for example, becomes 12.
        p.NbCartes = (n == 12 || n == 16 || n == 24 || n == 32) ? qint16(n) : qint16(12);
    } else if (est(kCleCoordJeu)) {
        const QStringList champs = valeur.split(QLatin1Char(','));
        // Four numbers are stored for this window, but only the position is taken back, and it
        // goes into the report instead of the preferences.
        lecture.SavedLeft = common::prefsInt(champ(champs, 1));
        lecture.SavedTop = common::prefsInt(champ(champs, 2));
    } else if (est(kCleCoordCtrl)) {
        const QStringList champs = valeur.split(QLatin1Char(','));
        p.CoordFCtrl = lirePlace(champs);
        // Fields 5 and 6 are the column widths, kept as text. "10,20,300,200,80,90" gives the
        // place from the first four and "80,90" here. The flag set next tells the caller that a
        // place was stored.
        p.ColWidthsCtrl = champ(champs, 5) + QLatin1Char(',') + champ(champs, 6);
        lecture.PlaceCtrl = true;
    } else if (est(kCleCoordScores)) {
        p.CoordFScores = lirePlace(valeur.split(QLatin1Char(',')));
        lecture.PlaceScores = true;
    } else if (est(kCleCoordChrono)) {
        const QStringList champs = valeur.split(QLatin1Char(','));
        p.CoordFChrono.left = common::prefsInt(champ(champs, 1));
        p.CoordFChrono.top = common::prefsInt(champ(champs, 2));
        lecture.PlaceChrono = true;
    } else if (est(kCleCoordCopy)) {
        const QStringList champs = valeur.split(QLatin1Char(','));
        for (int i = 0; i < 4; ++i)
            p.WcopRgPair[size_t(i)] = common::prefsInt(champ(champs, i + 1));
    } else if (est(kCleAliasJeux)) {
        p.TabTxtAliasJxCs = valeur;
    } else if (est(kCleAliasSons)) {
        p.TabTxtAliasSons = valeur;
    } else if (est(kCleGroupe)) {
        if (valeur.isEmpty())
            p.TabGrpJeux.append(QString());
        else
            p.TabGrpJeux = valeur.split(QLatin1Char('\t'));
    } else if (est(kCleChoixJeu)) {
        p.ChJeuDemar = common::prefsIsTrue(valeur, Qt::CaseInsensitive);
    } else if (est(kCleGroupDemar)) {
        p.GroupDemar = common::prefsIsTrue(valeur, Qt::CaseInsensitive);
    } else if (est(kCleDistribAuto)) {
        p.DistribAuto = common::prefsIsTrue(valeur, Qt::CaseInsensitive);
    } else if (est(kCleDistribRecto)) {
        p.DistribRecto = common::prefsIsTrue(valeur, Qt::CaseInsensitive);
    } else if (est(kCleAffCtrl)) {
        p.FenetreControle = common::prefsIsTrue(valeur, Qt::CaseInsensitive);
    } else if (est(kCleAffScores)) {
        p.FenetreScores = common::prefsIsTrue(valeur, Qt::CaseInsensitive);
    } else if (est(kCleAnimation)) {
        p.OptionsAnimations = common::prefsIsTrue(valeur, Qt::CaseInsensitive);
    } else if (est(kCleEffets)) {
        p.OptionsSon = common::prefsIsTrue(valeur, Qt::CaseInsensitive);
    } else if (est(kCleTicTac)) {
        p.TicTacOn = common::prefsIsTrue(valeur, Qt::CaseInsensitive);
    } else if (est(kCleVoirTouches)) {
        p.VoirTouches = common::prefsIsTrue(valeur, Qt::CaseInsensitive);
    } else if (est(kCleTouches)) {
        // The check comes before the split, so a list that is taken over has exactly 32 different
        // letters; a refused one leaves the present letters.
        if (VerifCharTouche(valeur))
            p.CharTouches = valeur.split(QLatin1Char(' '));
    } else if (est(kCleModeDistrib)) {
        // Up to five modes from 0 to 4, with 2 when none is usable. The next setting works alike
        // with nine positions from 0 to 8, and 7 when none is usable.
        p.ModeDistrib = listeModes(valeur, 5, 4, 2);
    } else if (est(kClePosTas)) {
        p.PosTasCartes = listeModes(valeur, 9, 8, 7);
    } else if (est(kCleVitDonneur)) {
        lireVitesse(valeur, p.NbPasAnimDistrib);
    } else if (est(kCleVitRetour)) {
        lireVitesse(valeur, p.NbPasAnimCartes);
    } else if (est(kClePauseTrouv)) {
        lirePositif(valeur, p.PausePairTrouv);
    } else if (est(kClePauseNonTv)) {
        lirePositif(valeur, p.PausePairNonTv);
    } else if (est(kCleTaille)) {
        // Out-of-range sizes are brought to the nearest limit and not ignored: 25 gives 19 and 4
        // gives 9.
        p.DefTailleTextCartes = qint16(std::clamp<qint64>(common::prefsNumber(valeur), 9, 19));
    } else if (est(kCleVolSon)) {
        const qint64 v = common::prefsNumber(valeur);
        // Here 0 is a valid value, so lirePositif would not do. Anything outside 0 to 100 keeps
        // the old volume.
        if (v >= 0 && v <= 100)
            p.VolSon = qint16(v);
    } else if (est(kCleNomRecord)) {
        p.NomRecord = valeur;
    } else {
        // The sound keys are built at run time, so they are tried last. A key that matches none of
        // them either is ignored, and the other lines still apply.
        for (int slot = 0; slot < 3; ++slot) {
            if (est(cleSon(slot)))
                p.SonPath[size_t(slot)] = valeur;
        }
    }
}

// The folder the "Dossier Bdx" line names: the support folder, or the
// recorded one that this run passed over while its stand-in is still in use.
const QString& supportAEcrire(const PrefsJeu& prefs)
{
    // With no recorded folder there is nothing to put back, and with an empty support folder the
    // empty value is kept, so the line is written empty.
    if (prefs.DossierBdxEnregistre.isEmpty() || prefs.DossierBdxSupp.isEmpty())
        return prefs.DossierBdxSupp;
    const auto net = [](const QString& chemin) { return QDir::cleanPath(QFileInfo(chemin).absoluteFilePath()); };
    return net(prefs.DossierBdxSupp) == net(prefs.DossierBdxRemplacant) ? prefs.DossierBdxEnregistre
                                                                       : prefs.DossierBdxSupp;
}

// What stands in the file's place and is no file (a link to something else,
// a FIFO, a device, an empty folder) could not be read at start, and the
// preferences were reset: it goes, so that the file is written in its place
// rather than through it. A link to a file is written through.
void retirerEntreeIllisible(const QString& chemin)
{
    const QFileInfo entree(chemin);
    // isFile() follows links, so a link to an ordinary file also returns here and stays.
    if (entree.isFile())
        return;
    // The link test is needed beside exists(), which is false for a link whose target is missing.
    // Removing a link leaves its target alone. In the other branch, rmdir fails on a folder that
    // holds anything, so such a folder stays.
    if (entree.isSymLink() || (entree.exists() && !entree.isDir()))
        QFile::remove(chemin);
    else if (entree.isDir())
        QDir().rmdir(chemin);
}

} // namespace

QString TexteDossierBdx(const PrefsJeu& prefs, const QString& dossierProgramme)
{
    if (prefs.DrapBdxSupCt)
        return QStringLiteral("\\\\");
    const QString& dossier = supportAEcrire(prefs);
    if (dossier.isEmpty())
        return {};
    const QString cheminProgramme = Fncts::AbsPath_f(QFileInfo(dossierProgramme), true);
    const QString cheminSupport = Fncts::AbsPath_f(QFileInfo(dossier), true);
    const qsizetype n = cheminProgramme.size();
    // The cut starts one character before the end of the program's path, so its last separator is
    // kept as the leading one. With "C:\Jeu\" (7 characters), "C:\Jeu\Bdx\" is cut from position 6
    // and gives "\Bdx\", the form that lireDossierBdx completes again. The program's folder itself
    // gives "\".
    if (n > 0 && cheminSupport.startsWith(cheminProgramme))
        return cheminSupport.mid(n - 1);
    return cheminSupport;
}

QString TextePrefs(const PrefsJeu& p, const QString& dossierProgramme)
{
    QString texte;
    const auto ligne = [&texte](const QString& cle, const QString& valeur) {
        texte += common::prefsLine(cle, valeur);
    };

    QStringList groupes = p.TabGrpJeux;
    // Names are cleaned one by one in a copy, before they are joined with tabs into a single line;
    // the caller's list is not changed.
    for (QString& g : groupes)
        g = nettoyerNom(g);
    const QString bdxCreat = p.BdxCreat.isEmpty()
        ? QString() : Fncts::AbsPath_f(QFileInfo(p.BdxCreat), false);

    ligne(kCleVersion, QLatin1String(kVersionPrefs));
    // The current day is written under the key that the next start reads into DateDerLaunch;
    // today's date thus becomes the date of the last launch.
    ligne(kCleDate, common::prefsDateText(p.DateDuJour));
    ligne(kCleAutoCheck, common::prefsBoolText(p.AutoCheckUpdt));
    ligne(kCleBdxCreator, refuserFinDeLigne(bdxCreat));
    ligne(kCleDossierBdx, refuserFinDeLigne(TexteDossierBdx(p, dossierProgramme)));
    ligne(kCleDossierCourant, refuserFinDeLigne(p.PathJeuCourant));
    ligne(kCleNbCartes, QString::number(p.NbCartes));
    ligne(kCleCoordJeu, textePlace(p.CoordFJeu));
    // The widths follow the four numbers of the place, where the reader expects them as fields 5
    // and 6.
    ligne(kCleCoordCtrl, textePlace(p.CoordFCtrl) + QLatin1Char(',') + nettoyerNom(p.ColWidthsCtrl));
    ligne(kCleCoordScores, textePlace(p.CoordFScores));
    ligne(kCleCoordChrono, texteListe(std::array<int, 2> { p.CoordFChrono.left, p.CoordFChrono.top }));
    ligne(kCleCoordCopy, texteListe(p.WcopRgPair));
    ligne(kCleAliasJeux, nettoyerNom(p.TabTxtAliasJxCs));
    ligne(kCleAliasSons, nettoyerNom(p.TabTxtAliasSons));
    ligne(kCleGroupe, groupes.join(QLatin1Char('\t')));
    ligne(kCleChoixJeu, common::prefsBoolText(p.ChJeuDemar));
    ligne(kCleGroupDemar, common::prefsBoolText(p.GroupDemar));
    ligne(kCleDistribAuto, common::prefsBoolText(p.DistribAuto));
    ligne(kCleDistribRecto, common::prefsBoolText(p.DistribRecto));
    ligne(kCleAffCtrl, common::prefsBoolText(p.FenetreControle));
    ligne(kCleAffScores, common::prefsBoolText(p.FenetreScores));
    ligne(kCleAnimation, common::prefsBoolText(p.OptionsAnimations));
    ligne(kCleEffets, common::prefsBoolText(p.OptionsSon));
    ligne(kCleTicTac, common::prefsBoolText(p.TicTacOn));
    ligne(kCleVoirTouches, common::prefsBoolText(p.VoirTouches));
    ligne(kCleTouches, nettoyerNom(JoindreCharTouches(p.CharTouches)));
    ligne(kCleModeDistrib, texteListe(p.ModeDistrib));
    ligne(kClePosTas, texteListe(p.PosTasCartes));
    ligne(kCleVitDonneur, QString::number(p.NbPasAnimDistrib));
    ligne(kCleVitRetour, QString::number(p.NbPasAnimCartes));
    ligne(kClePauseTrouv, QString::number(p.PausePairTrouv));
    ligne(kClePauseNonTv, QString::number(p.PausePairNonTv));
    ligne(kCleTaille, QString::number(p.DefTailleTextCartes));
    for (int slot = 0; slot < 3; ++slot)
        ligne(cleSon(slot), refuserFinDeLigne(p.SonPath[size_t(slot)]));
    ligne(kCleVolSon, QString::number(p.VolSon));
    ligne(kCleNomRecord, nettoyerNom(p.NomRecord));
    return texte;
}

EcriturePrefs PrefsSauver(const PrefsJeu& prefs, const QString& dossierPref,
                          const QString& dossierProgramme)
{
    // Without a folder to write to, the call ends quietly; the beeps and the message below are for
    // a write that was due and failed.
    if (dossierPref.isEmpty() || !Fncts::PasNil_Existe_Alias(QFileInfo(dossierPref), true))
        return EcriturePrefs::SansDossier;

    // An invalid current date counts as a failure before anything on disk is touched, so an
    // existing file stays as it is.
    bool ok = prefs.DateDuJour.isValid();
    if (ok) {
        const QString chemin = QDir(dossierPref).filePath(QLatin1String(kNomFichierPrefs));
        // This has to run before the save, since it clears the place the file is about to take.
        retirerEntreeIllisible(chemin);
        const QByteArray contenu = TextePrefs(prefs, dossierProgramme).toUtf8();
        ok = common::saveFileAtomically(chemin, contenu);
    }
    if (ok)
        return EcriturePrefs::Ecrite;

    Fncts::BeepNbT(3);
    platform::dialogs().plainMessage(
        QStringLiteral("Error ! Please contact the authors.\nPrefsSauver, problem while writing file!"), nullptr);
    return EcriturePrefs::Echec;
}

LecturePrefs AppliquerTextePrefs(const QByteArray& contenu, PrefsJeu& prefs,
                                 const QString& dossierProgramme)
{
    // Lines are applied straight to prefs, before the version is known for sure, so a copy is
    // needed to go back to.
    const PrefsJeu avant = prefs;
    LecturePrefs lecture;
    common::forEachPrefsLine(contenu, [&](const QString& cle, const QString& valeur) {
        appliquerLigne(cle, valeur, prefs, lecture, dossierProgramme);
    });

    if (!lecture.VersionOk) {
        // The message tells the user that the preferences are reset: they are.
        prefs = avant;
        // The report is reset along with the preferences. Otherwise it would still announce window
        // places that came from the rejected text.
        lecture = LecturePrefs {};
        lecture.AutreVersion = true;
    }
    return lecture;
}

LecturePrefs PrefsLire(PrefsJeu& prefs, const QString& dossierPref, const QString& dossierProgramme)
{
    // Defaults come first for two reasons: a setting whose line is absent keeps its default, and
    // each early return below leaves a complete set of values.
    prefs.remettreDefauts();

    LecturePrefs lecture;
    const QString chemin = dossierPref.isEmpty()
        ? QString() : QDir(dossierPref).filePath(QLatin1String(kNomFichierPrefs));
    const QFileInfo info(chemin);
    // A missing file is the normal first start and gives no message. An empty folder path does not
    // count as one: it falls through to the read error.
    if (!chemin.isEmpty() && !info.exists()) {
        lecture.PremierDemarrage = true;
        return lecture;
    }

    QByteArray contenu;
    bool lu = false;
    // A folder, a FIFO or a device in the file's place would block or mislead.
    if (!chemin.isEmpty() && info.isFile() && info.size() <= kTailleMaxFichier) {
        QFile fichier(chemin);
        if (fichier.open(QIODevice::ReadOnly)) {
            // One byte more than the limit is requested, so that a file that grew after the size
            // test is noticed: 1,048,577 bytes read means too large, and the content is not used.
            contenu = fichier.read(kTailleMaxFichier + 1);
            lu = fichier.error() == QFileDevice::NoError && contenu.size() <= kTailleMaxFichier;
        }
    }
    if (!lu) {
        lecture.EchecLecture = true;
        Fncts::BeepNbT(3);
        Fncts::MyDialogBox(Localisation::Txt_ErreurLectPref(), QString(), Localisation::Btn_Ok(),
                           QString(), QString(), 0, nullptr);
        return lecture;
    }

    lecture = AppliquerTextePrefs(contenu, prefs, dossierProgramme);
    // By now the preferences are back at their defaults, so the message describes what has already
    // happened.
    if (lecture.AutreVersion) {
        Fncts::MyDialogBox(Localisation::Txt_FormatPrefChange(), QString(), Localisation::Btn_Ok(),
                           QString(), QString(), 0, nullptr);
    }
    return lecture;
}

// Only fills in the rule; nothing is looked up on disk here. The file name is the constant that
// PrefsLire and PrefsSauver use, so the folder search and the two of them refer to the same file.
common::PrefsFolderRule gamePrefsRule(const QString& configBase, const QString& programFolder)
{
    common::PrefsFolderRule regle;
    regle.configBase = configBase;
    regle.programFolder = programFolder;
    regle.name = QStringLiteral("Brindlex");
    regle.besideName = QStringLiteral("BrindlexPrefs");
    regle.prefsFileName = QLatin1String(kNomFichierPrefs);
    return regle;
}

} // namespace brindlex
