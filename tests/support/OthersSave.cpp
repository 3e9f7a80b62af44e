/*
 * Plays out a pair swap that one user began and a kill stopped, then checks what later runs of the
 * card game's owner and of that writer make of the remains. A test adds rows with addRows or
 * addChangeRows, builds an OthersSave from the running row, then calls layOut and save. save
 * records the bytes and hidden names that later checks compare with, so runInOrder, changePair and
 * runAfterChange need it first. The program under test is run by the test's own callbacks.
 */
#include "OthersSave.h"

#include "RemovalHazards.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <utility>
#include <vector>

#include <unistd.h>

namespace testsupport {

namespace {

// The columns of both tables: the writer, the card game's folders' mode, the
// umask of both users, the mode of its cards, where the save was killed,
// whose run comes first, and the user's change.
void addColumns()
{
    // The names and types here must match the QFETCH lines of the constructor, and their order the
    // values streamed into each row.
    QTest::addColumn<int>("writer");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("cardMode");
    QTest::addColumn<bool>("afterRenames");
    QTest::addColumn<bool>("userFirst");
    QTest::addColumn<int>("change");
}

} // namespace

// Gives 16 rows by default: five settings in two orders killed between the renames, and the three
// settings other than 0755 in two orders killed after them. With betweenRenamesUserFirst it gives
// five, one for each setting.
void OthersSave::addRows(bool betweenRenamesUserFirst)
{
    addColumns();
    struct Setting
    {
        uid_t writer;
        int folderMode;
        int umask;
    };
    const Setting settings[] = { { 0, 0755, 022 }, { 0, 0755, 077 }, { 0, 01777, 022 }, { 0, 01777, 077 },
                                 { RemovalHazard::kOther, 02775, 002 } };
    for (const Setting& s : settings) {
        for (const bool afterRenames : { false, true }) {
            if (afterRenames && (s.folderMode == 0755 || betweenRenamesUserFirst))
                continue;
            for (const bool userFirst : { true, false }) {
                if (betweenRenamesUserFirst && !userFirst)
                    continue;
                // The card mode follows from the umask: 022 gives 0644, 077 gives 0600 and 002
                // gives 0664.
                QTest::addRow("%s, folders %04o, umask %03o, %s, %s first",
                              s.writer == 0 ? "root's save" : "a member's save", s.folderMode, s.umask,
                              afterRenames ? "killed after its renames beside another user's file"
                                           : "killed between its renames",
                              userFirst ? "the user's run" : "the writer's run")
                    << int(s.writer) << s.folderMode << s.umask << (0666 & ~s.umask) << afterRenames << userFirst
                    << int(Change::None);
            }
        }
    }
}

// Two writers, two moments of the kill and three changes give 12 rows, or 16 with inEditor.
void OthersSave::addChangeRows(bool inEditor)
{
    addColumns();
    std::vector<std::pair<Change, const char*>> changes {
        { Change::Renamed, "renames the pair" },
        { Change::Removed, "removes the pair" },
        { Change::KindChanged, "gives its first card another kind" },
    };
    if (inEditor)
        changes.insert(changes.begin() + 1, { Change::RenamedInEditor, "renames the pair in the editor" });
    for (const uid_t writer : { uid_t(0), RemovalHazard::kOther }) {
        for (const bool afterRenames : { false, true }) {
            // The card mode is fixed at 0644 here and not derived from the umask, which would give
            // 0664 for the member. The true stands in the userFirst column, but runAfterChange
            // does not read it and runs the writer first.
            for (const auto& [change, what] : changes)
                QTest::addRow("%s, killed %s, then the user %s",
                              writer == 0 ? "root's save, folders 0755" : "a member's save, folders 2775, cards 0644",
                              afterRenames ? "after its renames" : "between its renames", what)
                    << int(writer) << (writer == 0 ? 0755 : 02775) << (writer == 0 ? 022 : 002) << 0644 << afterRenames
                    << true << int(change);
        }
    }
}

// QFETCH reads the current data row, so this constructor works only inside a test function whose
// data has these columns. It declares locals, which are then copied into the members.
OthersSave::OthersSave()
{
    QFETCH(int, writer);
    QFETCH(int, folderMode);
    QFETCH(int, umask);
    QFETCH(int, cardMode);
    QFETCH(bool, afterRenames);
    QFETCH(bool, userFirst);
    QFETCH(int, change);
    m_writer = uid_t(writer);
    m_folderMode = folderMode;
    m_umask = umask;
    m_cardMode = cardMode;
    m_afterRenames = afterRenames;
    m_userFirst = userFirst;
    m_change = Change(change);
}

// The members not named here keep their defaults: killed between the renames, and no change by the
// user.
OthersSave::OthersSave(uid_t writer, int folderMode, int umask, int cardMode)
    : m_writer(writer)
    , m_folderMode(folderMode)
    , m_umask(umask)
    , m_cardMode(cardMode)
    , m_userFirst(true)
{
}

QString OthersSave::whyNotHere() const
{
    return ::geteuid() == 0 ? QString()
                            : QStringLiteral("only root gives a card game to a user and takes that user's ids");
}

bool OthersSave::layOut(const QString& root) const
{
    const bool done = RemovalHazard::giveToUser(root) && setTreeModes(root, m_folderMode, m_cardMode);
    // qVerify is called directly because the QVERIFY macro returns from the function on failure,
    // while this one has to give its caller a bool.
    return QTest::qVerify(done, "OthersSave::layOut", qPrintable(QStringLiteral("cannot give ") + root), __FILE__,
                          __LINE__);
}

HalfSavedSwap OthersSave::save(const QString& cards, const QString& one, const QString& two)
{
    m_cards = cards;
    m_pair = QStringList { one, two };
    // The old bytes must be read before the save runs, since everything expected later is worked
    // out from them. pairNow needs m_cards and m_pair, hence their place above.
    const QList<QByteArray> old = pairNow();
    HalfSavedSwap left;
    const bool saved = asWriter([&] {
        left = saveHalfAPairSwap(cards, one, two,
                                 m_afterRenames ? SwapKilled::AfterRenames : SwapKilled::BetweenRenames);
    });
    if (!QTest::qVerify(saved && !left.kept.isEmpty(), "OthersSave::save", "the writer's save was not made", __FILE__,
                        __LINE__))
        return {};
    // Only rows without a change by the user get a file at the freed name; in the others m_freed
    // stays empty.
    if (m_afterRenames && m_change == Change::None) {
        m_freed = cards + u'/' + left.staged;
        // Where anyone may write into the card game, nobody; in a card game
        // the group shares, root, who may write anywhere.
        const bool made = m_writer == 0
            ? makeAsAnotherUser(kNobody, m_freed, ForeignEntry::File, cards + u'/' + one)
            : writeFile(m_freed, "sien");
        if (!QTest::qVerify(made, "OthersSave::save", "the other user's file was not made", __FILE__, __LINE__))
            return {};
        m_freedState = entryStateOf(m_freed);
    }
    const QString kept = cards + u'/' + left.kept;
    m_left = left;
    // With old bytes A and B, a kill between the renames leaves B, B on disk, and the writer's
    // next run must bring back A, B. After the renames the disk holds B, A, which is already
    // whole.
    m_halfSaved = pairNow();
    m_whole = m_afterRenames ? QList<QByteArray> { old.at(1), old.at(0) } : old;
    m_keptBytes = old.at(0);
    // Taken after the other user's file was made, so that file counts among the leftovers which
    // the user's first run must not touch.
    m_leftovers = hiddenNamesIn(cards);
    const bool asLeft = fileBytes(kept) == m_keptBytes && QFileInfo(kept).ownerId() == RemovalHazard::kUser
        && m_halfSaved == (m_afterRenames ? m_whole : QList<QByteArray> { old.at(1), old.at(1) });
    if (!QTest::qVerify(asLeft, "OthersSave::save", "the save did not leave the pair as a kill leaves it", __FILE__,
                        __LINE__))
        return {};
    return left;
}

QList<QByteArray> OthersSave::pairNow() const
{
    return { fileBytes(m_cards + u'/' + m_pair.at(0)), fileBytes(m_cards + u'/' + m_pair.at(1)) };
}

void OthersSave::runInOrder(const std::function<void(bool user)>& run) const
{
    // hiddenNamesIn gives bare names, so the expected list holds the staged name and not the full
    // path in m_freed.
    const QStringList freed = m_freed.isEmpty() ? QStringList() : QStringList { m_left.staged };
    const QString kept = m_cards + u'/' + m_left.kept;
    // A failed check inside run returns only from the callback, so the failure is looked up here;
    // otherwise the next run would start on a state already known to be wrong.
    const auto runAs = [&](bool user) {
        run(user);
        return !QTest::currentTestFailed();
    };
    if (m_userFirst) {
        if (!runAs(true))
            return;
        QCOMPARE(pairNow(), m_halfSaved);
        QCOMPARE(hiddenNamesIn(m_cards), m_leftovers);
        QCOMPARE(fileBytes(kept), m_keptBytes);
    }
    if (!runAs(false))
        return;
    QCOMPARE(pairNow(), m_whole);
    QCOMPARE(hiddenNamesIn(m_cards), freed);
    // By now the writer's run has settled the pair, so the user's run must find nothing left to
    // do.
    if (!m_userFirst) {
        if (!runAs(true))
            return;
        QCOMPARE(pairNow(), m_whole);
        QCOMPARE(hiddenNamesIn(m_cards), freed);
    }
    if (!m_freed.isEmpty())
        QCOMPARE(entryStateOf(m_freed), m_freedState);
}

// For None and RenamedInEditor no branch applies, so the pair stays as it is and the result is
// true if the user's ids could be taken.
bool OthersSave::changePair(const QString& kindFile, const QByteArray& kindBytes) const
{
    bool changed = true;
    const bool ran = asUser([&] {
        QDir cards(m_cards);
        for (const QString& card : m_pair) {
            // Keeps the card's name from its last hyphen on: "Chat-1.png" becomes "Navire-1.png".
            const QString renamed = QStringLiteral("Navire") + card.mid(card.lastIndexOf(u'-'));
            // The file operation stands before "&& changed" so that it is still carried out after
            // an earlier one failed.
            if (m_change == Change::Renamed)
                changed = cards.rename(card, renamed) && changed;
            else if (m_change == Change::Removed || (m_change == Change::KindChanged && card == m_pair.at(0)))
                changed = cards.remove(card) && changed;
        }
        if (m_change == Change::KindChanged)
            changed = writeFile(cards.filePath(kindFile), kindBytes) && changed;
    });
    return QTest::qVerify(ran && changed, "OthersSave::changePair", "the user's change could not be made", __FILE__,
                          __LINE__);
}

void OthersSave::runAfterChange(const std::function<void(bool user)>& run, const QStringList& added) const
{
    // Each entry as the change left it, but what the writer's run adds (and
    // the folder's own time, which its adding changes).
    const auto state = [&] {
        QList<QByteArray> entries = RemovalHazard::stateOf(m_cards);
        // An added name is compared as a prefix, so a short one would also hide longer names that
        // begin with it from the check.
        entries.removeIf([&added](const QByteArray& entry) {
            return entry.startsWith(". ")
                || std::any_of(added.cbegin(), added.cend(),
                               [&entry](const QString& name) { return entry.startsWith(QFile::encodeName(name)); });
        });
        return entries;
    };
    const QList<QByteArray> changed = state();
    // Without leftovers of the killed save the writer's run would have nothing to mishandle, and
    // the comparison below would prove nothing.
    QVERIFY(!hiddenNamesIn(m_cards).isEmpty());
    run(false);
    if (QTest::currentTestFailed())
        return;
    // Compared before the user's run, whose own effects are left to the callback to check.
    QCOMPARE(state(), changed);
    run(true);
}

bool OthersSave::userReads(const QStringList& paths)
{
    QList<QByteArray> files;
    for (const QString& path : paths)
        files << QFile::encodeName(path);
    // access() asks with the real ids, not the effective ones, so the answer is the user's only
    // while the real ids are too. An empty list gives true.
    return testsupport::asUser(RemovalHazard::kUser, [&files] {
        return std::all_of(files.cbegin(), files.cend(),
                           [](const QByteArray& file) { return ::access(file.constData(), R_OK) == 0; });
    });
}

bool OthersSave::asUser(const std::function<void()>& command) const
{
    const ScopedUmask mask(m_umask);
    return RemovalHazard::runAsUser(command);
}

// A root writer needs no change of ids, as the rows run only when the process is root already. The
// member keeps an id of its own and joins the user's group, through which it reaches the shared
// folders.
bool OthersSave::asWriter(const std::function<void()>& command) const
{
    const ScopedUmask mask(m_umask);
    if (m_writer != 0)
        return RemovalHazard::runAsUser(m_writer, { gid_t(RemovalHazard::kUser) }, command);
    command();
    return true;
}

} // namespace testsupport
