/*
 * Supplies French wording for card-game folders and their naming, each text through an inline
 * function that builds its QString anew on every call. Nothing is stored or shared between calls.
 */
#pragma once

// The texts of the card-game folder commands and of the naming dialog that
// the shared table does not hold.

#include <QString>

namespace bdxcreator::GameFolderTexts {

// “¿%” is a mark, not wording: a name has to take its place before the text is shown.
inline QString Txt_PasJeuDefaut() { return QStringLiteral("Vous ne devez pas supprimer ou modifier le jeu de cartes “¿%”."); }
inline QString Txt_MonNouvJeu() { return QStringLiteral("Mon nouveau Jeu de cartes"); }
// The leading space belongs to the text: joined straight onto "Animaux", it gives "Animaux Bis".
inline QString Txt_Bis() { return QStringLiteral(" Bis"); }
// The sentence ends without a space or line break, so a reason joined after it has to bring its
// own separator.
inline QString Txt_ErrOpeSurDossJeu()
{
    return QStringLiteral("Erreur lors de la tentative de créer, dupliquer, renommer, supprimer, importer ou exporter le dossier jeu.");
}
inline QString Txt_NomJeuReserv() { return QStringLiteral("Le nom “¿%” est réservé au logiciel."); }
inline QString Txt_JeuExistDeja() { return QStringLiteral("Un jeu de cartes avec le nom “¿%” existe déjà."); }
inline QString Txt_SelectDestDoss() { return QStringLiteral("Sélectionner le dossier de destination :"); }
inline QString Txt_SelectDossJeu() { return QStringLiteral("Sélectionner un dossier Jeu :"); }
inline QString Btn_NouvJeuC() { return QStringLiteral("Nouveau Jeu de cartes…"); }
inline QString Btn_DupliqJeuC() { return QStringLiteral("Dupliquer Jeu de cartes…"); }
inline QString Btn_RenomJeuC() { return QStringLiteral("Renommer Jeu de cartes…"); }
inline QString StText_SaisirNomDossJeu() { return QStringLiteral("Saisir le nom de ce dossier jeu :"); }

} // namespace bdxcreator::GameFolderTexts
