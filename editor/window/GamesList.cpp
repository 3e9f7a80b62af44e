/*
 * Reads the entries of the games folder and turns them into popup rows. listGamesRoot touches the
 * disk and returns the entries unsorted; buildGamesList works on that listing alone, so filtering,
 * order and selection are decided there. PopupJeux_Change finds the closing rows by their distance
 * from the end, so the rows built here and gamesRowAt must change together.
 */
#include "window/GamesList.h"

#include "app/EditorTexts.h"

#include "CardGameFormat.h"
#include "Cleaning.h"
#include "FolderOps.h"
#include "GameRef.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace bdxcreator {

namespace {

// PopupJeux_Change tells a placeholder from a card game by its two leading backslashes.
const QString kPlaceholderPrefix = QStringLiteral("\\\\ -> ");

// A card game: a visible folder itself (no link) whose name a reference can hold.
bool isGameFolder(const ListedItem& entry)
{
    return !entry.hidden && !entry.name.startsWith(u'.') && entry.folder && !entry.link
        && common::isStorableInReference(entry.name);
}

} // namespace

std::vector<ListedItem> listGamesRoot(const QString& gamesRoot)
{
    std::vector<ListedItem> entries;
    if (gamesRoot.isEmpty())
        return entries;
    // What a killed write left is undone first, so that a card game moved
    // aside is listed again under its name.
    common::cleanLeftovers(gamesRoot, common::CleanScope::GamesFolder);
    const QFileInfoList items = QDir(gamesRoot).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    entries.reserve(static_cast<std::size_t>(items.size()));
    for (const QFileInfo& item : items) {
        ListedItem entry;
        entry.name = item.fileName();
        entry.link = item.isSymLink();
        // QFileInfo::isDir follows links, so without the link test a link to a folder would count
        // as a folder.
        entry.folder = !entry.link && item.isDir();
        entry.hidden = item.isHidden();
        entries.push_back(entry);
    }
    return entries;
}

GamesList buildGamesList(bool rootUsable, const std::vector<ListedItem>& entries, const QString& currentGame)
{
    GamesList list;
    // A name of "\" alone gives an empty target, which matches no row and leaves row 0 selected.
    const QString target = currentGame.startsWith(u'\\') ? currentGame.mid(1) : currentGame;
    if (rootUsable) {
        QStringList names;
        for (const ListedItem& entry : entries) {
            if (isGameFolder(entry))
                names.append(entry.name);
        }
        std::sort(names.begin(), names.end(), common::nameLess);
        for (const QString& name : std::as_const(names)) {
            if (name == target)
                list.selectedRow = list.rows.size();
            list.rows.append(name);
        }
        if (names.isEmpty()) {
            list.message = GamesList::Message::CreerUnJeuC;
            list.rows.append(kPlaceholderPrefix + Localisation::Btn_NouvJeuC());
        }
    } else {
        list.message = GamesList::Message::DabSelDossCG;
        list.rows.append(kPlaceholderPrefix + Localisation::Menu_Preferences());
    }
    // The index is taken before the row is added: with 3 games the separators are rows 3 and 8 of
    // 10.
    const auto addSeparator = [&list] {
        list.separatorRows << list.rows.size();
        list.rows << QStringLiteral("-");
    };
    addSeparator();
    list.rows << Localisation::Btn_NouvJeuC() << Localisation::Btn_DupliqJeuC() << Localisation::Btn_RenomJeuC()
              << Localisation::Btn_SuppJeuC();
    addSeparator();
    list.rows << Localisation::Btn_RefaireMenuJ();
    return list;
}

} // namespace bdxcreator
