/*
 * Gives the card-game folder store its French texts as small inline functions. The first seven
 * forward to the global Localisation table and follow it; the others hold their wording here. The
 * marks ¿% are places to be filled by the code that shows the text, so their number and order must
 * match what that code puts in. Some names also exist in SaveTexts as separate functions, so code
 * that opens both namespaces with using directives cannot call those unqualified.
 */
#pragma once

// The texts that the card-game folder store shows, as the editor's table
// gives them.

#include "Localisation.h"

#include <QString>

namespace bdxcreator::StoreTexts {

// The leading :: reaches the global table even where an enclosing namespace declares a
// Localisation of its own.
inline QString Btn_Ok() { return ::Localisation::Btn_Ok(); }
inline QString Btn_Supp() { return ::Localisation::Btn_Supp(); }
inline QString Btn_NePasSupp() { return ::Localisation::Btn_NePasSupp(); }
inline QString Menu_Preferences() { return ::Localisation::Menu_Preferences(); }
inline QString Txt_Attente() { return ::Localisation::Txt_Attente(); }
inline QString Txt_CarteDoiventPaire() { return ::Localisation::Txt_CarteDoiventPaire(); }
inline QString Txt_ErreurNbCartes() { return ::Localisation::Txt_ErreurNbCartes(); }

inline QString Btn_NePlusAlert() { return QStringLiteral("Ne plus alerter"); }
inline QString Btn_Revenir() { return QStringLiteral("Revenir"); }
inline QString Btn_Cont() { return QStringLiteral("Continuer"); }
// This caption and the next four also stand in SaveTexts.h, word for word; changed in one place
// only, the two headers would disagree.
inline QString Btn_NouvJeuC() { return QStringLiteral("Nouveau Jeu de cartes…"); }
inline QString Btn_DupliqJeuC() { return QStringLiteral("Dupliquer Jeu de cartes…"); }
inline QString Btn_RenomJeuC() { return QStringLiteral("Renommer Jeu de cartes…"); }
inline QString Btn_SuppJeuC() { return QStringLiteral("Supprimer Jeu de cartes…"); }
inline QString Btn_RefaireMenuJ() { return QStringLiteral("Rafraîchir popupmenu Jeu"); }
// The trailing space parts the label from the text put after it.
inline QString StTextScore() { return QStringLiteral("Nom du fichier score : "); }
inline QString Txt_AliasNonAccept() { return QStringLiteral("Les alias ne sont pas acceptés."); }
// The question names both choices, to continue or to go back, that Btn_Cont and Btn_Revenir offer;
// reword them together.
inline QString Txt_CarteNonSauvees()
{
    return QStringLiteral("Certaines modifications n'ont pas été sauvegardées, souhaitez-vous continuer et annuler "
                          "les modifications ou revenir en arrière ?");
}
inline QString Txt_CartesFormantPaire()
{
    return QStringLiteral("Deux cartes formant une paire (ayant le même nom) doivent se terminer par “-1” et “-2” "
                          "ou “-A” et “-B” (voir le fichier “Lisez-moi !”).");
}
inline QString Txt_CopFdDosCartes() { return QStringLiteral(" ¿% copyright, ¿% fond, ¿% dos, ¿% cartes - ¿% paires"); }
inline QString Txt_Copyright() { return QStringLiteral("Copyright jeu"); }
inline QString Txt_CreerUnJeuC()
{
    return QStringLiteral("Vous devez commencer par créer un nouveau Jeu de cartes, ou en importer un.");
}
inline QString Txt_DabSelDossCG()
{
    return QStringLiteral("Vous devez tout d'abord sélectionner soit un dossier qui contiendra vos jeux en cours de "
                          "développement, soit sélectionner le dossier “DurazEdezi” du dossier “BrindlexSupp”.");
}
inline QString Txt_Dos() { return QStringLiteral("Dos carte"); }
inline QString Txt_ErreurNomCarte()
{
    return QStringLiteral("Les noms des fichiers cartes doivents se terminer par “-1”, “-2”, “-A” ou “-B” (voir le "
                          "fichier “Lisez-moi !”).");
}
inline QString Txt_ErreurTypeCarte()
{
    return QStringLiteral("Ce fichier n'est pas d'un format autorisé. Le programme n'accepte que les fichiers images, "
                          "textes et sons (voir le fichier “Lisez-moi !”).");
}
inline QString Txt_FichNonConform() { return QStringLiteral("Fichier (ou dossier) non conforme."); }
// A label: rowFiles builds its file name from common::kFondStem and not from this text.
inline QString Txt_Fond() { return QStringLiteral("Fond jeu"); }
inline QString Txt_Paire() { return QStringLiteral("Paire "); }
inline QString Txt_Supress_Imposs() { return QStringLiteral("Suppression impossible !"); }
inline QString Txt_SurEffFich() { return QStringLiteral("Êtes-vous sûr de vouloir supprimer le fichier “¿%” ?"); }
inline QString Txt_TailleImgPasOk()
{
    return QStringLiteral("Les tailles de certaines images ne sont pas adaptées, elles doivent être ajustées.");
}

} // namespace bdxcreator::StoreTexts
