#pragma once

// Deleting the current card game's folder after a question.

#include "window/CardGameReading.h"

#include "Fncts/Remove.h"

#include <QString>

#include <optional>

class QWidget;

namespace bdxcreator {

// Refuses a protected card game (one beep, Txt_PasJeuDefaut naming it) and
// says so: "V o Dudozer" is never changed, "Classic" never deleted either.
bool refuseProtectedGame(const QString& nomJeuCour, bool forDeletion, QWidget* parent);

// What a deletion leaves: the new current game, and whether the removal was
// refused after the user's yes, nothing of the card game removed.
struct GameDeletion
{
    QString nomJeuCour;
    bool refused = false;
};

// Asks whether to delete the card game nomJeuCour of the games folder
// dossJeux and, on Supprimer Jeu de cartes…, removes its folder (a link is
// removed itself), its folders first given their owner's full rights.
// dossJeux is opened once, once the user has answered (links on its path
// followed there), and the game once through it, by its name: the entry
// opened must be the one read, the game's entry as the window read it (with
// none read, nothing is removed). The check, the opening-up and the removal
// of what it holds go through the game's descriptor; its name is removed
// from dossJeux only while it still names that entry.
// nomJeuCour becomes the new current game: once removed, the game of the row
// above (rowAboveText), or empty for the first row (memPopJInd 0). Unchanged
// when the user declined, and, after Txt_ErrOpeSurDossJeu, when the folder
// was not there, was another than the one read, or nothing of it could be
// removed (refused); a removal that took part of it gives the name with the
// reload marker (a backslash before it), so that the window reads what is
// left. A card game holding a mount point (mountPoint; empty:
// common::isMountPoint) is not touched.
GameDeletion SupprimJeuCcour(const QString& dossJeux, const QString& nomJeuCour,
                             const std::optional<EntryIdentity>& read, int memPopJInd, const QString& rowAboveText,
                             QWidget* parent, const Fncts::DeleteEntry& deleteEntry = {},
                             const common::MountProbe& mountPoint = {});

} // namespace bdxcreator
