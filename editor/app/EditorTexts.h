/*
 * Keeps the editor's texts as two macro lists that are expanded again for each need: here to
 * declare one accessor per entry, in the implementation to define them and to fill the table
 * behind allEntries(). An added row therefore gets its declaration, its definition and its table
 * entry together. An own row carries its wording; a shared row carries a name alone, because its
 * accessor forwards to the function of that name in ::Localisation, which must exist. The list
 * macros stay defined after this header since the implementation expands them too, while the
 * helper that declares is removed once used.
 */
#pragma once

// The editor's table of user-facing texts: its own entries, and the entries it
// shares with the game, which come unchanged from common's table. Inside
// namespace bdxcreator, Localisation::Btn_Ok() and the like reach this table.
// A text that takes values marks each place with "¿%"; cut it with
// Fncts::FracTexte and put the values between the pieces. The table is
// constant, so the accessors are safe on any thread.

#include "Localisation.h"

#include <QString>

#include <vector>

// The editor's own entries (name, French text), the five the game also has
// with its own wording among them.
#define BDXC_LOC_OWN_TEXTS(X) \
    X(Btn_AdjustImg_HT, "Ajuster l’image") \
    X(Btn_CentrImg_HT, "Centrer l’image") \
    X(Btn_CentrText, "Centrer texte ↕︎") \
    X(Btn_ChDossWpref_HT, "Alt clic sur le bouton pour révéler ce dossier dans le gestionnaire de fichiers") \
    X(Btn_ChoisirDoss, "Choisir dossier…") \
    X(Btn_Cont, "Continuer") \
    X(Btn_DupliqJeuC, "Dupliquer Jeu de cartes…") \
    X(Btn_EditText, "Éditer carte texte") \
    X(Btn_EffCarte, "Effacer carte") \
    X(Btn_EffCarte_HT, "Supprime le fichier\n" \
      "Alt clic pour révéler la carte 1 dans le gestionnaire de fichiers, Shift et Alt clic pour révéler la carte 2") \
    X(Btn_InvCart_HT, "Inverser cartes 1 et 2") \
    X(Btn_JouerSon, "Jouer son") \
    X(Btn_NePasTester, "Ne pas tester") \
    X(Btn_NePlusAlert, "Ne plus alerter") \
    X(Btn_NouvJeuC, "Nouveau Jeu de cartes…") \
    X(Btn_ReFormat, "Reformater") \
    X(Btn_RefaireMenuJ, "Rafraîchir popupmenu Jeu") \
    X(Btn_RenomJeuC, "Renommer Jeu de cartes…") \
    X(Btn_Revenir, "Revenir") \
    X(Btn_RotatImg_HT, "Pivoter l’image") \
    X(Btn_SelCoulFd_HT, "Sélectionner couleur de fond\n" \
      "(Alt clic pour afficher code couleur)") \
    X(Btn_SelCoulTxt_HT, "Sélectionner couleur du texte\n" \
      "(Alt clic pour afficher code couleur)") \
    X(Btn_SuppJeuC, "Supprimer Jeu de cartes…") \
    X(Btn_SymAxeVH_HT, "Retourner l’image") \
    X(Btn_Tester, "Tester") \
    X(CheckBoxCoulText, "Couleur du texte :") \
    X(CheckBoxCoulText_HT, "Ne pas cocher pour que le texte ait sa couleur noire par défaut") \
    X(CheckBoxImgC1Prop, "Échelle proportionnelle") \
    X(CheckBoxPrLgTitr, "Première ligne en titre") \
    X(EdFieldTaillTxtC1_HT, "Taille 0 pour que le texte ait sa taille par défaut") \
    X(Infos_Texte, "BdxCreator crée et modifie les jeux de cartes de Brindlex : 16 paires de cartes images, textes ou sons.\n" \
      "Chaque jeu de cartes est un dossier du dossier des jeux choisi dans les Préférences. Les deux cartes d'une paire portent le même nom suivi de “-1” et “-2”, ou de “-A” et “-B” lorsque la paire doit être retournée dans l'ordre.\n" \
      "Seule la carte 1 peut être éditée ; le bouton d'inversion échange les deux cartes.\n" \
      "Choisissez “Lancer Brindlex…” dans le menu Fichier pour tester le jeu de cartes en cours dans Brindlex.\n" \
      " \n" \
      "Ce programme enregistre ses préférences dans le fichier “BdxCreator Prefs.txt”, placé directement dans le dossier Préférences du système ($XDG_CONFIG_HOME, ou ~/.config lorsque cette variable n'est pas définie). Si ce dossier ne peut être créé, le fichier est placé dans le dossier “BdxCreatorPrefs”, à côté du programme.") \
    X(Menu_AideAide, "Aide BdxCreator") \
    X(Menu_AppleApropos, "À propos de BdxCreator") \
    X(Menu_ExpDossJeu, "Exporter dossier Jeu…") \
    X(Menu_FichEnreg, "Enregistrer") \
    X(Menu_FichLaBdxJeu, "Lancer Brindlex…") \
    X(Menu_FichOuvr, "Ouvrir…") \
    X(Menu_ImpDossJeu, "Importer dossier Jeu…") \
    X(Menu_ImpFichText, "Importer fichier Texte…") \
    X(Menu_ReFormatCtext, "Reformater Cartes texte…") \
    X(Pref_ChBoxCreDossJ, "Créer automatiquement le dossier Jeu de cartes") \
    X(Pref_ChBoxCreDossJ_HT, "Si, au lancement de l'application, ce dossier n'existe pas, il sera créé à son dernier emplacement, ou, à defaut, dans le dossier Documents\n" \
      "Si non coché, les préférences seront affichées") \
    X(RdButt_NotOrdoned, "Non ordonné") \
    X(RdButt_Ordoned, "Ordonné") \
    X(StTextJeu, "Jeu") \
    X(StTextNbCartes_HT, "Un jeu de cartes doit contenir 32 cartes formant 16 paires") \
    X(StTextScore, "Nom du fichier score : ") \
    X(StTextScore_HT, "Si le nom du dossier d'un jeu de cartes se termine par “+”, ses scores sont enregistrés dans le même fichier score que les autres jeux de ce type ; sinon le jeu a son propre fichier score, dont le nom dépend aussi du nombre de cartes distribuées") \
    X(StText_SaisirNomDossJeu, "Saisir le nom de ce dossier jeu :") \
    X(StTexteCarte1, "Carte 1\n" \
      "Création") \
    X(StTexteCarte2, "Carte 2\n" \
      "Affichage") \
    X(StTexteColFdImg, "Couleur de fond des images :") \
    X(StTexteTtextCarte, "Taille du texte :") \
    X(StTxtPathDossJeux, "Dossier DurazEdezi") \
    X(Txt_AliasNonAccept, "Les alias ne sont pas acceptés.") \
    X(Txt_Bis, " Bis") \
    X(Txt_CarteDoitVide, "La carte doit être vide, vous devez d'abord effacer la carte actuelle.") \
    X(Txt_CarteNonSauvees, "Certaines modifications n'ont pas été sauvegardées, souhaitez-vous continuer et annuler les modifications ou revenir en arrière ?") \
    X(Txt_CartesFormantPaire, "Deux cartes formant une paire (ayant le même nom) doivent se terminer par “-1” et “-2” ou “-A” et “-B” (voir le fichier “Lisez-moi !”).") \
    X(Txt_CheminDossNonEnreg, "Le chemin de ce dossier ne peut pas être enregistré dans les préférences.") \
    X(Txt_CodeCoul, "Code couleur : ") \
    X(Txt_CopFdDosCartes, " ¿% copyright, ¿% fond, ¿% dos, ¿% cartes - ¿% paires") \
    X(Txt_Copyright, "Copyright jeu") \
    X(Txt_CreerUnJeuC, "Vous devez commencer par créer un nouveau Jeu de cartes, ou en importer un.") \
    X(Txt_DabSelDossCG, "Vous devez tout d'abord sélectionner soit un dossier qui contiendra vos jeux en cours de développement, soit sélectionner le dossier “DurazEdezi” du dossier “BrindlexSupp”.") \
    X(Txt_Dos, "Dos carte") \
    X(Txt_DossCGcreeDsDoc, "Un dossier “¿%” a été créé dans le dossier Documents.") \
    X(Txt_DossCGrecree, "Le dossier a été recréé à son emplacement initial avec le chemin “¿%”.") \
    X(Txt_DropQueFichImgFdDos, "Vous ne pouvez ouvrir que des fichiers images pour le fond et le dos.") \
    X(Txt_DropQueFichImgTxtSon, "Vous ne pouvez ouvrir que des fichiers images, textes ou sons.") \
    X(Txt_ErrOpeSurDossJeu, "Erreur lors de la tentative de créer, dupliquer, renommer, supprimer, importer ou exporter le dossier jeu.") \
    X(Txt_ErreurNomCarte, "Les noms des fichiers cartes doivents se terminer par “-1”, “-2”, “-A” ou “-B” (voir le fichier “Lisez-moi !”).") \
    X(Txt_ErreurTypeCarte, "Ce fichier n'est pas d'un format autorisé. Le programme n'accepte que les fichiers images, textes et sons (voir le fichier “Lisez-moi !”).") \
    X(Txt_FichAncNomEff, "Souhaitez-vous supprimer le fichier avec l'ancien nom “¿%” du jeu “¿%” ?") \
    X(Txt_FichExistRempl, "Un fichier “¿%” existe déjà dans le jeu “¿%”, souhaitez-vous le remplacer ?") \
    X(Txt_FichNonConform, "Fichier (ou dossier) non conforme.") \
    X(Txt_Fond, "Fond jeu") \
    X(Txt_ImpFichText1, "Vous allez importer un fichier texte tabulé afin de créer un jeu de cartes texte. Un document de 16 lignes créera 16 paires de cartes texte.\n \nSi une carte texte est en cours d'affichage, son format sera utilisé pour toutes les cartes.\nMaintenir appuyée la touche Shift lors du clic pour que les premiers mots remplissent une seule ligne.\nOu maintenir appuyée la touche ¿% lors du clic pour que chaque mot soit sur une seule ligne.\nEt/ou maintenir appuyée la touche Alt lors du clic pour que le mot le plus long remplisse la largeur de la carte.\nEt/ou maintenir appuyée la touche Ctrl lors du clic pour que les mots remplissent la carte en hauteur.\n \nVeuillez choisir le type de jeu tout en pressant, éventuellement, les touches ci-dessus.") \
    X(Txt_ImpFichText2, "Il reste ¿% lignes dans votre document pour créer un autre jeu de cartes texte, souhaitez-vous continuer l'importation avec les lignes suivantes ?\n \nVeuillez choisir le type de jeu.") \
    X(Txt_JeuExistDeja, "Un jeu de cartes avec le nom “¿%” existe déjà.") \
    X(Txt_MonNouvJeu, "Mon nouveau Jeu de cartes") \
    X(Txt_NomJeuReserv, "Le nom “¿%” est réservé au logiciel.") \
    X(Txt_Paire, "Paire ") \
    X(Txt_PasJeuDefaut, "Vous ne devez pas supprimer ou modifier le jeu de cartes “¿%”.") \
    X(Txt_ReFormatCtext, "Le format de la carte texte en cours d'affichage sera utilisé dans toutes les cartes de ce jeu.\n" \
      "Maintenir appuyée la touche Shift lors du clic pour que les premiers mots remplissent une seule ligne.\n" \
      "Ou maintenir appuyée la touche ¿% lors du clic pour que chaque mot soit sur une seule ligne.\n" \
      "Et/ou maintenir appuyée la touche Alt lors du clic pour que le mot le plus long remplisse la largeur de la carte.\n" \
      "Et/ou maintenir appuyée la touche Ctrl lors du clic pour que les mots remplissent la carte en hauteur.\n" \
      " \n" \
      "Si ce n'est pas une carte texte, ou une carte texte sans format, ce dernier sera effacé dans toutes les cartes.") \
    X(Txt_SelectApplicBdxJeu, "Sélectionner l'application Brindlex :") \
    X(Txt_SelectCoul, "Sélectionner une couleur") \
    X(Txt_SelectDestDoss, "Sélectionner le dossier de destination :") \
    X(Txt_SelectDossCG, "Sélectionner le dossier qui contiendra les jeux de cartes :") \
    X(Txt_SelectDossJeu, "Sélectionner un dossier Jeu :") \
    X(Txt_SelectFichier, "Sélectionner un fichier :") \
    X(Txt_SeuleC1edit, "Seule la carte 1 peut être éditée, vous devez inverser les cartes 1 et 2 pour modifier la seconde via le bouton “¿%”.") \
    X(Txt_SiPasCreeDsPref, "Si ce dossier n'est pas défini dans les Préférences, il sera créé à son dernier emplacement ou, à défaut, dans le dossier Documents.") \
    X(Txt_Supress_Imposs, "Suppression impossible !") \
    X(Txt_SurEffCart, "Êtes-vous sûr de vouloir supprimer cette carte ?") \
    X(Txt_SurEffFich, "Êtes-vous sûr de vouloir supprimer le fichier “¿%” ?") \
    X(Txt_SurEffJeuC, "Êtes-vous sûr de vouloir supprimer le jeu de cartes “¿%” ?") \
    X(Txt_TailleImgPasOk, "Les tailles de certaines images ne sont pas adaptées, elles doivent être ajustées.") \
    X(Txt_TestJeuDsBdx, "Brindlex va être lancé. Souhaitez-vous y tester le jeu de cartes en cours ?\n" \
      "Le chemin du dossier de ce jeu de cartes est transmis par le presse-papiers ; si Brindlex est déjà ouvert, choisissez “Nouvelle partie” dans son menu Fichier.") \
    X(UpDownArrTTxtC_HT, "Maintenir appuyée la touche Shift lors du clic pour que les premiers mots remplissent une seule ligne\n" \
      "Ou maintenir appuyée la touche Alt lors du clic pour que le mot le plus long remplisse la largeur de la carte\n" \
      "Et/ou maintenir appuyée la touche Ctrl lors du clic pour que les mots remplissent la carte en hauteur") \
    X(UpDownArrWH_HT, "Maintenir appuyée la touche Alt lors du clic pour modifier l'échelle de 0,01% (touche Shift augmente le pas)") \
    X(WinPref_Title, "Préférences")
// Entries shared with the game, taken from common's table.
#define BDXC_LOC_SHARED_TEXTS(X) \
    X(Btn_Annuler) \
    X(Btn_FAQ) \
    X(Btn_Fermer) \
    X(Btn_Historic) \
    X(Btn_LireAbout) \
    X(Btn_NePasRempl) \
    X(Btn_NePasSupp) \
    X(Btn_Ok) \
    X(Btn_Remplacer) \
    X(Btn_SiteWeb) \
    X(Btn_Supp) \
    X(Menu_Aide) \
    X(Menu_AppleVMaJ) \
    X(Menu_Edit) \
    X(Menu_EditClear) \
    X(Menu_EditCopy) \
    X(Menu_EditCut) \
    X(Menu_EditPaste) \
    X(Menu_EditSelectAll) \
    X(Menu_EditUndo) \
    X(Menu_Fichier) \
    X(Menu_Preferences) \
    X(Pref_ChBoxAutoUpdt) \
    X(Pref_StTextTtextCarte) \
    X(Txt_AideNonDispo) \
    X(Txt_Attente) \
    X(Txt_CarteDoiventPaire) \
    X(Txt_ErreurLectPref) \
    X(Txt_ErreurNbCartes) \
    X(Txt_JeuExistRempl) \
    X(Txt_Rempl_Imposs) \
    X(Txt_Ver_MaJ_impo) \
    X(Txt_Ver_Nouv) \
    X(Txt_Ver_a_jour)

namespace bdxcreator::Localisation {

// Accepts both row shapes, since the dots take whatever follows the name: X(Btn_Cont, "Continuer")
// becomes QString Btn_Cont(); and X(Btn_Ok) becomes QString Btn_Ok();. The semicolon belongs to
// the macro because rows follow one another with no separator. A name may stand in one list only,
// and once: a repeated declaration would pass here, but the implementation would then define the
// same function twice and fail to compile. In the lists, each row except the last needs its
// closing backslash with nothing after it, or the list ends early.
#define BDXC_LOC_DECLARE(name, ...) QString name();
// The accessors take no arguments, so the compiler cannot check the values a text expects.
// Txt_FichAncNomEff holds two "¿%", the file name then the game name, and cutting it there gives
// three pieces for two values; Txt_CopFdDosCartes holds five. Rewording must keep the number and
// order of the marks, or callers put values in the wrong place. Literals that follow each other in
// a row are joined into one text, and commas inside quotes do not split macro arguments. Inside
// bdxcreator this namespace hides the global one, hence the leading :: wherever the common table
// is meant.
BDXC_LOC_OWN_TEXTS(BDXC_LOC_DECLARE)
BDXC_LOC_SHARED_TEXTS(BDXC_LOC_DECLARE)
#undef BDXC_LOC_DECLARE

using Entry = ::Localisation::Entry;

// Every entry: the editor's own in table order, then the shared ones.
const std::vector<Entry>& allEntries();

} // namespace bdxcreator::Localisation
