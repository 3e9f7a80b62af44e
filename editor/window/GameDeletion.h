#pragma once

// Deleting the current card game's folder after a question.

#include "Fncts/Remove.h"

#include <QString>

class QWidget;

namespace bdxcreator {

// Refuses a protected card game (one beep, Txt_PasJeuDefaut naming it) and
// says so: "V o Dudozer" is never changed, "Classic" never deleted either.
bool refuseProtectedGame(const QString& nomJeuCour, bool forDeletion, QWidget* parent);

// Asks whether to delete the card game nomJeuCour of the games folder
// dossJeux and, on Supprimer Jeu de cartes…, removes its folder (a link is
// removed itself). Returns the new current game: unchanged when the user
// declined or the folder was not there; once a removal was tried, even one
// that failed in part (Txt_ErrOpeSurDossJeu, once), the game of the row above
// (rowAboveText), or empty for the first row (memPopJInd 0).
QString SupprimJeuCcour(const QString& dossJeux, const QString& nomJeuCour, int memPopJInd,
                        const QString& rowAboveText, QWidget* parent, const Fncts::DeleteEntry& deleteEntry = {});

} // namespace bdxcreator
