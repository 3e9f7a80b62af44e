/*
 * Turns rows of names and French texts into one function per text and a list that pairs each name
 * with its function. The row lists produce nothing until expanded with a generating macro: this
 * header expands them into declarations, and Localisation.cpp expands them again into function
 * bodies and Entry items. A caller uses an accessor by name; the function strips the leading mark
 * from its literal and returns a new QString. Code that walks the table calls allEntries() and
 * reaches the same functions through Entry::text. No setup call is needed, since allEntries()
 * builds its list when first used.
 */
#pragma once

// The game's table of user-facing texts. Every text the game shows comes from
// one accessor here, named after its entry: Localisation::Btn_Ok(),
// Localisation::Txt_DossNotFound(), ... A text that takes values marks each
// place with "¿%"; cut it with Fncts::FracTexte and put the values between the
// pieces. The table is constant, so the accessors are safe on any thread.
//
// Each family is one X-macro list of (name, French text); the accessors and
// the list of all entries are generated from these lists.

#include <QString>

#include <vector>

// Menu titles and items, and the four board sizes.
#define BDX_LOC_MENU_TEXTS(X) \
    X(Menu_Fichier, "Fichier") \
    X(Menu_FichierNouvellePartie, "Nouvelle partie") \
    X(Menu_FichierChargerJeu, "Charger un jeu…") \
    X(Menu_FichierChargerAutreJeu, "Charger un autre jeu…") \
    X(Menu_FichierChoixGrp, "Sélectionner Collections…") \
    X(Menu_FichierTeleChargerJeu, "Télécharger des jeux de cartes…") \
    X(Menu_FichierImportJeuCour, "Importer le jeu courant") \
    X(Menu_FichLaBdxCrt, "Lancer BdxCreator…") \
    X(Menu_Edit, "Édition") \
    X(Menu_EditUndo, "Annuler") \
    X(Menu_EditCut, "Couper") \
    X(Menu_EditCopy, "Copier") \
    X(Menu_EditPaste, "Coller") \
    X(Menu_EditClear, "Effacer") \
    X(Menu_EditSelectAll, "Tout sélectionner") \
    X(Menu_AppleApropos1, "À propos de Brindlex") \
    X(Menu_AppleApropos2, "À propos du jeu ¿%") \
    X(Menu_AppleVMaJ, "Vérifier les mises à jour…") \
    X(Menu_Preferences, "Préférences…") \
    X(Menu_Options, "Options") \
    X(Menu_OptionsPause, "Pause") \
    X(Menu_OptionsVoirTouches, "Voir les touches") \
    X(Menu_OptionsAnimations, "Animation") \
    X(Menu_OptionsSon, "Effets sonores") \
    X(Menu_OptionsDistribuer, "Distribuer") \
    X(Menu_12Cartes, "12 cartes") \
    X(Menu_16Cartes, "16 cartes") \
    X(Menu_24Cartes, "24 cartes") \
    X(Menu_32Cartes, "32 cartes") \
    X(Menu_OptionsControle, "Contrôle") \
    X(Menu_OptionsScores, "Scores") \
    X(Menu_Aide, "Aide") \
    X(Menu_AideAide, "Aide Brindlex") \
    X(Menu_AidePerso, "Personnaliser") \
    X(Menu_AideVerrPref, "Verrouiller préférences")
// Captions of window and message-box buttons, and help tags of buttons.
#define BDX_LOC_BUTTON_TEXTS(X) \
    X(Btn_Annuler, "Annuler") \
    X(Btn_Arreter, "Arrêter") \
    X(Btn_Clavier, "Clavier") \
    X(Btn_Continuer, "Continuer") \
    X(Btn_Distribuer, "Distribuer") \
    X(Btn_EntrerNom, "Saisir nom") \
    X(Btn_FAQ, "FAQ") \
    X(Btn_Fermer, "Fermer") \
    X(Btn_Historic, "Historique") \
    X(Btn_LireAbout, "Lire À propos") \
    X(Btn_NePasRempl, "Ne pas remplacer") \
    X(Btn_NePasSupp, "Ne pas supprimer") \
    X(Btn_Ok, "Ok") \
    X(Btn_OuvrirAide, "Ouvrir Aide") \
    X(Btn_Quit, "Quitter") \
    X(Btn_Remplacer, "Remplacer") \
    X(Btn_Reset, "Reset") \
    X(Btn_SiteWeb, "Site Web") \
    X(Btn_Supp, "Supprimer") \
    X(Btn_TouchDef, "Touches par défaut") \
    X(Btn_ContWgrp_HT, "Alt clic sur le bouton pour révéler le dossier “DurazEdezi” dans le gestionnaire de fichiers") \
    X(Btn_FermWctrl_HT, "Alt clic sur le bouton pour révéler ce dossier dans le gestionnaire de fichiers\n(Ctrl et Alt clic pour remettre les largeurs de colonnes par défaut)") \
    X(Btn_FermWscor_HT, "Alt clic sur le bouton pour révéler ce fichier dans le gestionnaire de fichiers") \
    X(Btn_TtChecker_HT, "Cocher toutes les lignes") \
    X(Btn_TtDeCheck_HT, "Décocher toutes les lignes")
// Titles, captions, labels and help tags of the windows.
#define BDX_LOC_WINDOW_TEXTS(X) \
    X(WinPrefs_Title, "Préférences") \
    X(Pref_GrpBox2_Caption, "Modes de distribution :") \
    X(Pref_ChBoxDistrib_0_Caption, "Spirale sens horaire") \
    X(Pref_ChBoxDistrib_1_Caption, "Spirale sens anti-horaire") \
    X(Pref_ChBoxDistrib_2_Caption, "En lignes") \
    X(Pref_ChBoxDistrib_3_Caption, "En colonnes") \
    X(Pref_ChBoxDistrib_4_Caption, "Aléatoire") \
    X(Pref_StTxt01_Text, "Choisissez un ou plusieurs modes de distributions. Si plusieurs modes sont sélectionnés, l'un d'entre eux sera utilisé au hasard à chaque distribution.") \
    X(Pref_GrpBox1_Caption, "Positions du distributeur :") \
    X(Pref_StTxt04_Text, "Choisissez un ou plusieurs emplacements pour le distributeur de cartes. Si plusieurs emplacements sont sélectionnés, l'un d'entre eux sera utilisé au hasard à chaque distribution.") \
    X(Pref_GrpBox3_Caption, "Animation :") \
    X(Pref_StTxt03_Text, "Distribution :") \
    X(Pref_StTxt09_Text, "Retournement :") \
    X(Pref_StTxtRapid, "plus rapide…") \
    X(Pref_StTxtLent, "…plus lent") \
    X(Pref_GrpBox4_Caption, "Effets Sonores :") \
    X(Pref_StTxt05_Text, "Après la distribution des cartes :") \
    X(Pref_StTxt06_Text, "Paire trouvée :") \
    X(Pref_StTxt07_Text, "Paire non-trouvée :") \
    X(Pref_StTxtVol, "Volume :") \
    X(Pref_GrpBox5_Caption, "Délai avant retournement :") \
    X(Pref_ChBoxChJeuDem, "Demander quel jeu distribuer au lancement de Brindlex") \
    X(Pref_ChBoxChJeuDemHT, "Choix inversé en pressant la touche Ctrl au lancement") \
    X(Pref_ChBoxGroupDem, "Demander quelles collections utiliser au lancement de Brindlex") \
    X(Pref_ChBoxDistribAuto, "Redistribuer automatiquement les cartes en fin de partie") \
    X(Pref_ChBoxDistribAutoHT, "Le score ne sera pas enregistré") \
    X(Pref_ChBoxDistribRecto, "Distribuer les cartes coté face") \
    X(Pref_ChBoxDistribRectoHT, "Choix inversé en pressant la touche Shift lors du lancement d'une nouvelle partie, le score sera enregistré séparément") \
    X(Pref_ChBoxAutoUpdt, "Vérifier automatiquement les mises à jour") \
    X(Pref_StTextTtextCarte, "Taille du texte des cartes par défaut :") \
    X(Scores_Title, "Meilleurs Scores") \
    X(Scores_StaticText1_Text, "N°") \
    X(Scores_StaticText2_Text, "Nom") \
    X(Scores_StaticText4_Text, "Temps") \
    X(Scores_CheckBoxImg_Caption, "Cartes images") \
    X(Scores_CheckBoxText_Caption, "Cartes textes") \
    X(Scores_CheckBoxSon_Caption, "Cartes sons") \
    X(Scores_CheckBoxDsOrdre_Caption, "Dans l'ordre") \
    X(Scores_CheckBoxRecto_Caption, "Cartes coté face") \
    X(WinEnregistr_Title, "Enregistrement du score") \
    X(WinEnregistr_LabelNom_Text, "Votre nom :") \
    X(WinEnregistr_RedistrCartes_Text, "Voulez-vous redistribuer les cartes ?") \
    X(WinEnregistr_TexteLabelJeu_Text, "Jeu") \
    X(WinEnregistr_TexteLabelAvec_Text, "avec") \
    X(Controle_Title, "Contrôle") \
    X(Controle_Liste_TitreColonne, "Carte\tTexte\t2\t3\t4") \
    X(Chrono_Title, "Chrono") \
    X(Chrono_StaticText1_Text, "Temps écoulé :") \
    X(WinGroup_Title, "Collections…") \
    X(WinGroup_Text, "Cocher les Collections qui doivent apparaître dans le menu.") \
    X(WinChargJeuCarte_Title, "Charger un jeu") \
    X(Apropos2_Title, "À propos du jeu") \
    X(WinCtrl_ChBoxNePluAff, "Ne plus afficher durant cette partie") \
    X(Infos_StTextCopRight, ". Tous droits réservés.") \
    X(Infos_Texte, "Le but du jeu est de reconstituer les paires de cartes en un minimum de temps.\n" \
      "Dans certains jeux, les paires de cartes doivent être retournées dans l'ordre (carte-A avant carte-B). Ceci est indiqué dans la barre de titre : ordonné ou non ordonné.\n" \
      "Si lors du lancement d'une nouvelle partie vous pressez les touches Alt et Ctrl, le fond sera blanc (utile pour les captures d'écrans). Voir les Préférences afin de distribuer les cartes coté face.\n" \
      "Les jeux de cartes additionnels téléchargés doivent être placés dans le dossier “DurazEdezi” du dossier “BrindlexSupp”. Choisissez “Sélectionner Collections…” pour re-créer le menu Jeu. Maintenez pressée la touche Alt tout en sélectionnant ce menu pour sélectionner un autre dossier “BrindlexSupp” ou les touches Alt et Shift pour le remettre à sa valeur par défaut.\n" \
      "Maintenez pressée la touche Shift pendant la distribution ou le retournement des cartes pour ralentir l'animation. La touche Tab l'accélère.\n" \
      "Vous pouvez couper le son du TicTac en décochant la case de la fenêtre Chrono. Déplacez cette fenêtre tout en maintenant pressée la touche Alt afin de rétablir sa position par défaut.\n" \
      " \n" \
      "Ce programme crée un dossier nommé “Brindlex” dans le dossier Préférences. Ce dossier contient le fichier préférences nommé “Brindlex Prefs.txt” et les fichiers Scores.")
// Messages, progress captions, pieces of titles and labels, dialog titles.
#define BDX_LOC_MESSAGE_TEXTS(X) \
    X(Txt_JeuDeCarte, "Jeu de cartes : ") \
    X(Txt_Ordoned, " (ordonné)") \
    X(Txt_NotOrdoned, " (non ordonné)") \
    X(Txt_ValidationFichiers, "Validation des fichiers") \
    X(Txt_PreparationCartes, "Préparation des cartes") \
    X(Txt_FichReconnus, "¿% fichiers dont ¿% sont reconnus\r¿% cartes distribuées") \
    X(Txt_ErrorOnLoad, "Erreur pendant le chargement.") \
    X(Txt_ErreurAlias, "Cet alias ne pointe vers aucun fichier.") \
    X(Txt_ErreurNomCarte, "Les noms des fichiers cartes doivents se terminer par “-1”, “-2”, “-A” ou “-B” (voir l'Aide).") \
    X(Txt_ErreurTypeCarte, "Ce fichier n'est pas d'un format autorisé. Le programme n'accepte que les fichiers images, textes et sons (voir l'Aide).") \
    X(Txt_ErreurNbCartes, "Le dossier doit contenir 32 fichiers cartes, et non ¿%.") \
    X(Txt_CartesFormantPaire, "Deux cartes formant une paire (ayant le même nom) doivent se terminer par “-1” et “-2” ou “-A” et “-B” (voir l'Aide).") \
    X(Txt_CarteDoiventPaire, "Les cartes doivent aller par paire.") \
    X(Txt_TailleImgCarteDos, "La taille de l'image de la carte “Dos” n'est pas adaptée. Sa taille doit être de 100x142 pixels.") \
    X(Txt_TailleImgFond, "La taille de l'image de fond n'est pas adaptée. Sa taille doit être de 832x600 pixels.") \
    X(Txt_TailleImgCartes, "Les tailles de certaines images de cartes ne sont pas adaptées. Leurs tailles doivent être de 100x142 pixels.") \
    X(Txt_ErrChargement, "Erreur pendant le chargement des cartes…\nVérifiez la validité du dossier “¿%”.\nVoir l'aide.") \
    X(Txt_ApplicRechargJeuBase, "L'application va recharger le jeu de cartes de base…") \
    X(Txt_PasSuppJeuDefaut, "Vous ne devez pas supprimer le jeu de cartes par défaut “¿%”, mais vous pouvez changer son nom lorsque Brindlex ne fonctionne pas.") \
    X(Txt_PasSuppDossJeux, "Vous ne devez pas supprimer le dossier “DurazEdezi”.") \
    X(Txt_DesAntiVirus, "Ré-essayez après avoir désactivé votre AntiVirus ou en tant qu'administrateur.") \
    X(Txt_ApplicVaQuitter, "L'application va quitter.") \
    X(Txt_ResolMini, "Résolution minimum 800x600…") \
    X(Txt_DossNotFound, "Le dossier “¿%” n'a pas pu être trouvé.") \
    X(Txt_Pause, "Pause") \
    X(Txt_Class01er, "Excellent ! Vous remportez la première place du podium avec les félicitations du jury. Vous pouvez entrer votre nom ci-dessous pour que votre performance soit enregistrée.") \
    X(Txt_Class02e, "Bravo ! Vous vous placez en 2nd position dans ce classement. Vous pouvez entrer votre nom ci-dessous pour que votre performance soit enregistrée.") \
    X(Txt_Class03e, "Bravo ! Vous vous placez en 3e position dans ce classement. Vous pouvez entrer votre nom ci-dessous pour que votre performance soit enregistrée.") \
    X(Txt_Class04e_05e, "Bravo ! Vous vous placez en ¿%e position dans ce classement. Vous pouvez entrer votre nom ci-dessous pour que votre performance soit enregistrée.") \
    X(Txt_Class06e_10e, "Bien ! Vous vous placez en ¿%e position dans ce classement. Vous pouvez entrer votre nom ci-dessous pour que votre performance soit enregistrée.") \
    X(Txt_Class11e_20e, "Ce n'est pas mal… Vous vous placez en ¿%e position dans ce classement. Vous pouvez entrer votre nom ci-dessous pour que votre performance soit enregistrée.") \
    X(Txt_ClassPas, "Zut ! Vous n'êtes pas classé cette fois ci, peut-être au prochain essai…") \
    X(Txt_ClassTriche, "Hé hé ! Vous avez vu les cartes au démarrage et/ou utilisé la palette de contrôle, votre score n'est pas validé.") \
    X(Txt_ClassTps, "Classement ¿% cartes. Temps : ") \
    X(Txt_EntrezVotreNom, "Vous n'avez pas entré de nom, votre score ne sera pas enregistré. Continuer quand même ?") \
    X(Txt_ResetScores, "Êtes-vous sûr de vouloir réinitialiser ces scores ?") \
    X(Txt_ScoresVierges, "Cette liste de scores est vide !") \
    X(Txt_PasInfoCopyright, "Aucune information de copyright.") \
    X(Txt_FormatPrefChange, "Le format des préférences a changé. Les préférences vont être réinitialisées.") \
    X(Txt_ErreurLectPref, "Erreur pendant la lecture des préférences…\rLes préférences ont été réinitialisées.") \
    X(Txt_ParDefaut, "Par défaut") \
    X(Txt_ConfVerrPref, "Les préférences seront verrouillées jusqu'au redémarrage de l'application.") \
    X(Txt_SelectDossBdxSupp, "Sélectionner le Dossier “BrindlexSupp” contenant les dossiers “DurazEdezi” et “Sons” :") \
    X(Txt_ChoisirUnDoss, "Choisir un Dossier Jeu") \
    X(Txt_VoulezVousNouvPartie, "Voulez-vous faire une nouvelle partie avec le jeu de cartes “¿%” ?") \
    X(Txt_VousPouvezEgal, "Vous pouvez également charger un autre jeu de cartes situé dans un autre dossier via le menu “Charger un autre jeu…” du menu Fichier.") \
    X(Txt_VousPouvezDepl, "Si vous souhaitez faire apparaître ce jeu de cartes dans le menu “Charger un jeu…”, déplacez ce dossier dans le dossier “DurazEdezi” puis choisissez “Sélectionner Collections…” dans ce même menu.") \
    X(Txt_JeuxTelecharges, "Dézippez l'archive téléchargée et glissez le dossier ainsi obtenu (le jeu de cartes) dans le dossier “DurazEdezi” qui va s'ouvrir dans le gestionnaire de fichiers.") \
    X(Txt_SelectApplicBdxCrt, "Sélectionner l'application BdxCreator :") \
    X(Txt_PageWebBdxCrt, "L'application BdxCreator permet de développer des jeux de cartes pour Brindlex. Souhaitez-vous visiter sa page web ?") \
    X(Txt_JeuExistRempl, "Un jeu de cartes avec le nom “¿%” existe déjà, souhaitez-vous le remplacer ?") \
    X(Txt_ErrImportJeu, "Impossible d'importer le dossier Jeu.") \
    X(Txt_Rempl_Imposs, "Remplacement impossible !") \
    X(Txt_Ver_MaJ_impo, "Impossible de vérifier les mises à jour pour le moment, veuillez vérifier votre connexion internet ou réessayer plus tard.") \
    X(Txt_Ver_a_jour, "Cette version est à jour.") \
    X(Txt_Ver_Nouv, "Une nouvelle mise à jour est disponible.") \
    X(Txt_AideDispo, "L'aide est disponible pour ¿%.\n \nCette version a été compilée pour ¿%.") \
    X(Txt_AideNonDispo, "L'aide n'est pas disponible pour ¿%.\rVeuillez lire “¿%”.\r \rCette version a été compilée pour ¿%.") \
    X(Txt_Attente, "…")

// The language code and the file names of the two read-me documents.
#define BDX_LOC_OTHER_TEXTS(X) \
    X(A_LangLoc, "fr") \
    X(NameFichReadMe, "Lisez-moi !.html") \
    X(NameFichPersoBdx, "Personnaliser Brindlex.html")

// X is the name of a macro taking (name, text), handed on to each family; it must be defined where
// this list is expanded, not here. The order of these lines fixes the order of allEntries(), and a
// new family gets neither accessors nor entries until it is added here. Each line but a list's
// last needs its closing backslash. A // comment inside a list would swallow the rows after it,
// because lines are joined before comments are removed. Commas within the quotes do not split a
// row, and adjacent literals, as in Infos_Texte, form one text.
#define BDX_LOC_ALL_TEXTS(X) \
    BDX_LOC_MENU_TEXTS(X) \
    BDX_LOC_BUTTON_TEXTS(X) \
    BDX_LOC_WINDOW_TEXTS(X) \
    BDX_LOC_MESSAGE_TEXTS(X) \
    BDX_LOC_OTHER_TEXTS(X)

namespace Localisation {

// Drops the text and keeps the name, so editing a text changes only the function bodies in
// Localisation.cpp. The macro carries its own semicolon because the rows have no separator between
// them. No parameters and a QString result must match both BDX_LOC_DEFINE and the pointer type in
// Entry. The text must stay a plain string literal: BDX_LOC_DEFINE joins it to the mark inside
// QStringLiteral, which a variable or a call could not do. The "¿%" places carry no number, so
// values go in by position: Txt_FichReconnus has three, and changing their count or order means
// changing its callers.
#define BDX_LOC_DECLARE(name, text) QString name();
// X(Btn_Ok, "Ok") becomes QString Btn_Ok(); its body stores "‡Ok" and returns "Ok". Names must be
// unique across the five families, which share this namespace: a repeated name could be declared
// twice but not defined twice, so Localisation.cpp would stop compiling. Two rows may share a
// text, as Menu_EditUndo and Btn_Annuler do with "Annuler", and remain separate functions. Using a
// removed name fails at compile time rather than showing an empty text. The #undef that follows
// keeps the helper macro out of including files, while the list macros must stay defined for the
// expansions in Localisation.cpp.
BDX_LOC_ALL_TEXTS(BDX_LOC_DECLARE)
#undef BDX_LOC_DECLARE

// One entry of the table, for code that walks every text (checks, tests).
struct Entry
{
    // The accessor's own name, made by the # operator in BDX_LOC_ENTRY: for X(Btn_Ok, "Ok") it is
    // "Btn_Ok", without the namespace. In the entries of allEntries() it points at a string
    // literal, which lives as long as the program, so nobody frees it and copying an Entry copies
    // only the pointer. Since names are unique, it can tell which text a check is reporting.
    // Entry{#name, &name} fills the fields by position, so this one must stay first unless that
    // macro changes too.
    const char* name;
    // Holds the accessor's address, not its result, so building the list makes no text; a text is
    // made at each call through the pointer. For Btn_Ok it is &Localisation::Btn_Ok, and calling
    // it gives "Ok" just as a direct call does, so a check made through the list runs the same
    // code as the accessor. It is never null in the entries of allEntries(), because each is
    // filled from a defined function. An Entry declared elsewhere without values has no such
    // guarantee, as neither field has an initialiser.
    QString (*text)();
};

// Every entry, in table order; the families in the order of the lists above.
const std::vector<Entry>& allEntries();

} // namespace Localisation
