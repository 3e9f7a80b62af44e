#pragma once

// A save of a pair that another user made in a card game of the user's and
// that was killed half-way, then a run of the user and one of that writer,
// in either order: the rows that the programs' tests share (the game's
// load, the editor's opening, a save of another pair).

#include "FolderFixtures.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

#include <sys/types.h>

namespace testsupport {

class OthersSave
{
public:
    // Adds the columns "writer" (0: root; else RemovalHazard::kOther, a
    // member of the group of the user RemovalHazard::kUser), "folderMode",
    // "umask", "afterRenames" and "userFirst", and a row for each of:
    //   root in a card game of the user's whose folders are 0755 or 1777,
    //   both under umask 022, then both under 077;
    //   the member in a card game the group shares (2775), both under 002;
    // the save killed between its renames, or (but in 0755, where no one
    // else may write) after its last rename, another user's file (nobody's
    // in 1777, root's in 2775) then at the staged name that rename freed;
    // the user's run first, or the writer's. With betweenRenamesUserFirst,
    // only the rows of a save killed between its renames, the user's run
    // first.
    static void addRows(bool betweenRenamesUserFirst = false);
    // The user's own change of the pair once the writer's save was killed,
    // before the writer runs again: none (addRows), the pair renamed
    // "Navire" (by plain renames, or in the editor), removed, or its first
    // card given another kind.
    enum class Change { None, Renamed, RenamedInEditor, Removed, KindChanged };
    // Adds the columns of addRows and "change" (a Change as an int), and a
    // row for each: root in a card game of the user's (folders 0755, umask
    // 022), and the member in a card game the group shares (2775, umask
    // 002), whose cards are 0644 (as copied cards keep their source's mode),
    // which the member may not link; the save killed between its renames or
    // after them; then the user's change (in the editor too with inEditor).
    static void addChangeRows(bool inEditor = false);
    // The running row's.
    OthersSave();
    // A writer's save of the given settings, the user's run first.
    OthersSave(uid_t writer, int folderMode, int umask, int cardMode);

    // Why the row cannot run here; empty when it can: only root gives a
    // tree to a user and takes another user's ids.
    QString whyNotHere() const;
    // Gives every entry of the tree root (made by the test) to the user, as
    // the user would have made it: its folders the row's mode, its files
    // 0666 less the user's umask (or the row's card mode). False (the
    // running test failed) on failure.
    bool layOut(const QString& root) const;
    // The writer's save that swaps the cards one and two of cards
    // (saveHalfAPairSwap), killed as the row says, under the writer's umask;
    // then for a row of addRows killed after its renames, the other user's
    // file at the staged name freed. Checks what it left: one's old file, the user's,
    // under its kept name, and the pair half saved (between the renames) or
    // swapped. What the save left; empty (the running test failed) when it
    // could not be made.
    HalfSavedSwap save(const QString& cards, const QString& one, const QString& two);
    // Once save() is made, runs run(true) as the user and run(false) as the
    // writer, in the row's order, each run checking what the program did,
    // and checks after each: after the user's run first, the card game as
    // the save left it (the pair, every hidden entry, one's old file); after
    // the writer's, and the user's after it, the pair all old (killed
    // between the renames) or all new, and nothing hidden but the other
    // user's file at the freed name, left as it was.
    void runInOrder(const std::function<void(bool user)>& run) const;
    // Once save() is made, makes the row's change as the user with plain
    // renames and removals (Renamed, Removed, KindChanged): each file of
    // the pair renamed from its pair's name to "Navire", removed, or the
    // first card's file removed and kindFile (a name of that card of
    // another kind) written with kindBytes. False (the running test failed)
    // on failure.
    bool changePair(const QString& kindFile, const QByteArray& kindBytes) const;
    // Once save() and the user's change are made, runs run(false) as the
    // writer, then run(true) as the user, each checking what the program
    // did, and checks after the writer's run that the writer left every
    // entry of the card game's "Cartes" as the change left it, byte for
    // byte with its mode, owner and time (nothing put back beside the
    // user's pair, nothing of the user's removed, and the record with every
    // file it names), but the names added (what the writer's run itself
    // saves).
    void runAfterChange(const std::function<void(bool user)>& run, const QStringList& added = {}) const;
    Change change() const { return m_change; }

    // Runs command with the ids and umask of the user, or of the writer;
    // false when the ids could not be taken.
    bool asUser(const std::function<void()>& command) const;
    bool asWriter(const std::function<void()>& command) const;
    // Whether the user may read every file of paths: not a new card of
    // root's saved under umask 077, which the user's run then finds
    // unreadable (the card game read as it stands).
    static bool userReads(const QStringList& paths);

    bool afterRenames() const { return m_afterRenames; }
    bool userFirst() const { return m_userFirst; }
    // The other user's file at the freed staged name (empty when none), and
    // that entry as made (entryStateOf): left as it is by every run.
    const QString& freedEntry() const { return m_freed; }
    const QList<QByteArray>& freedState() const { return m_freedState; }

private:
    QList<QByteArray> pairNow() const;

    uid_t m_writer = 0;
    int m_folderMode = 0;
    int m_umask = 0;
    int m_cardMode = 0;
    Change m_change = Change::None;
    bool m_afterRenames = false;
    bool m_userFirst = false;
    QString m_freed;
    QList<QByteArray> m_freedState;
    // What save() made, and the pair and the hidden entries it left.
    QString m_cards;
    QStringList m_pair;
    HalfSavedSwap m_left;
    QList<QByteArray> m_halfSaved;
    QList<QByteArray> m_whole;
    QByteArray m_keptBytes;
    QStringList m_leftovers;
};

} // namespace testsupport
