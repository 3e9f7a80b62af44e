/*
 * Gathers the French texts of card saving and card-game deletion in one namespace: some names are
 * taken over from the global Localisation table, the rest return literals written here. A mark ¿%
 * in a text is the place of a file or game name that the code showing it has to put in. Several
 * literals are repeated in StoreTexts.h, so a change of wording belongs in both.
 */
#pragma once

// The editor's texts that its card saving and card-game deletion show, until
// the editor's own table lands; then these forward to it.

#include "Localisation.h"

#include <QString>

namespace bdxcreator::SaveTexts {

using ::Localisation::Btn_NePasRempl;
using ::Localisation::Btn_NePasSupp;
using ::Localisation::Btn_Ok;
using ::Localisation::Btn_Remplacer;
using ::Localisation::Btn_Supp;
using ::Localisation::Txt_Rempl_Imposs;

inline QString Txt_SurEffFich() { return QStringLiteral("Êtes-vous sûr de vouloir supprimer le fichier “¿%” ?"); }
inline QString Txt_FichNonConform() { return QStringLiteral("Fichier (ou dossier) non conforme."); }
inline QString Txt_Supress_Imposs() { return QStringLiteral("Suppression impossible !"); }
// Two equal marks, told apart by their order alone: first the file, then the game.
inline QString Txt_FichExistRempl()
{
    return QStringLiteral("Un fichier “¿%” existe déjà dans le jeu “¿%”, souhaitez-vous le remplacer ?");
}
inline QString Txt_FichAncNomEff()
{
    return QStringLiteral("Souhaitez-vous supprimer le fichier avec l'ancien nom “¿%” du jeu “¿%” ?");
}
inline QString Txt_PasJeuDefaut()
{
    return QStringLiteral("Vous ne devez pas supprimer ou modifier le jeu de cartes “¿%”.");
}
inline QString Txt_SurEffJeuC() { return QStringLiteral("Êtes-vous sûr de vouloir supprimer le jeu de cartes “¿%” ?"); }
// The compiler joins the two pieces; the space that ends the first one keeps "ou" and "exporter"
// apart.
inline QString Txt_ErrOpeSurDossJeu()
{
    return QStringLiteral("Erreur lors de la tentative de créer, dupliquer, renommer, supprimer, importer ou "
                          "exporter le dossier jeu.");
}
inline QString Btn_SuppJeuC() { return QStringLiteral("Supprimer Jeu de cartes…"); }
inline QString Btn_NouvJeuC() { return QStringLiteral("Nouveau Jeu de cartes…"); }
inline QString Btn_DupliqJeuC() { return QStringLiteral("Dupliquer Jeu de cartes…"); }
inline QString Btn_RenomJeuC() { return QStringLiteral("Renommer Jeu de cartes…"); }
inline QString Btn_RefaireMenuJ() { return QStringLiteral("Rafraîchir popupmenu Jeu"); }
inline QString Txt_MonNouvJeu() { return QStringLiteral("Mon nouveau Jeu de cartes"); }
// The leading space is part of the text: put after "Classic" it gives "Classic Bis".
inline QString Txt_Bis() { return QStringLiteral(" Bis"); }
inline QString Txt_Copyright() { return QStringLiteral("Copyright jeu"); }
inline QString Txt_Fond() { return QStringLiteral("Fond jeu"); }
inline QString Txt_Dos() { return QStringLiteral("Dos carte"); }

} // namespace bdxcreator::SaveTexts
