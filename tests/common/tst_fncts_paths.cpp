/*
 * Runs the Fncts path, link and removal functions against real files and compares the results with
 * paths worked out by hand. The path tests share one small tree that initTestCase builds under
 * m_root, with files, folders, a broken link and a link to a link. Tests that delete trees build
 * their own in a local temporary folder, so the shared one stays intact. Path text here means
 * names joined by backslashes, starting below "/" with no leading separator. The global flag
 * Fncts::ArretUrg outlives each test, so a test that raises it must lower it again.
 */
#include "Fncts/Paths.h"
#include "Fncts/Flags.h"
#include "Fncts/Remove.h"
#include "FolderEntries.h"
#include "FolderFixtures.h"
#include "PlatformDoubles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Fncts::FolderItem;

namespace {

// Path text of a native absolute path, built independently of AbsPath_f.
QString textOf(const QString& nativePath)
{
    // SkipEmptyParts drops the empty part before the first slash, so "/tmp/x/Cards" becomes
    // "tmp\x\Cards" with no leading backslash.
    return nativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

// Gives true only when the file could be opened and its one byte was accepted. QFile creates no
// folders, so the parent must exist; a file already there is emptied first. The file is closed
// when f goes out of scope.
bool makeFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

// A tree: top/{a.txt, .hidden, sub/{b.txt, deep/c.txt}, toOutside -> outside, broken -> nowhere}.
QString makeTree(const QString& base)
{
    const QString top = base + QStringLiteral("/top");
    // mkpath creates missing parents too, so this one call makes top, sub and deep.
    QDir().mkpath(top + QStringLiteral("/sub/deep"));
    QDir().mkpath(base + QStringLiteral("/outside"));
    makeFile(top + QStringLiteral("/a.txt"));
    makeFile(top + QStringLiteral("/.hidden"));
    makeFile(top + QStringLiteral("/sub/b.txt"));
    makeFile(top + QStringLiteral("/sub/deep/c.txt"));
    // The witness for the link tests: if a removal went through a link into outside, this file
    // would be gone.
    makeFile(base + QStringLiteral("/outside/keep.txt"));
    // QFile::link takes the target first and the link's own path second.
    QFile::link(base + QStringLiteral("/outside"), top + QStringLiteral("/toOutside"));
    // Nothing creates "nowhere", so this link dangles. A check that follows links calls it
    // missing, yet the entry must be deleted before sub can be.
    QFile::link(base + QStringLiteral("/nowhere"), top + QStringLiteral("/sub/broken"));
    return top;
}

} // namespace

class TstFnctsPaths : public QObject
{
    Q_OBJECT

private:
    // The folder is deleted with the test object, so the shared tree lasts through all the tests.
    QTemporaryDir m_tmp;
    QString m_root; // holds Cards/a.txt, Cards/sub/, lnFile -> Cards/a.txt, lnDir -> Cards, lnBroken, lnLn -> lnFile

private slots:
    void initTestCase();

    void absPath_writesNamesFromBelowRoot();
    void absPath_refusesNameWithBackslash();
    void nativePath_showsThePathAsTheSystemWritesIt();
    // QtTest calls a slot ending in _data before the test of the same name, then runs that test
    // once for each row.
    void getFitem_readsBackAbsPath_data();
    void getFitem_readsBackAbsPath();
    void getFitem_trailingSeparatorIsOptional();
    void getFitem_givesNewItemInExistingFolder();
    void getFitem_keepsOrResolvesLastLink();
    void getFitem_refusesBadTexts_data();
    void getFitem_refusesBadTexts();
    void storedPath_joinsCheckedComponents_data();
    void storedPath_joinsCheckedComponents();
    void extension_followsLastDot_data();
    void extension_followsLastDot();
    void usable_testsExistenceAndLinks_data();
    void usable_testsExistenceAndLinks();
    void target_resolvesOneLevel();
    void memeItem_seesPresentStateAndKeepsLinks();

    void remove_deletesFileOrWholeTree();
    void remove_neverFollowsLinks();
    void remove_deletesNamesThatAreNotUtf8_data();
    void remove_deletesNamesThatAreNotUtf8();
    void remove_reportsPartialFailure();
    void remove_reportsMissingOrNoneItem();
    void remove_honoursAbortRequestWhenCancellable();
    void reveal_opensTheHoldingFolder();
};

void TstFnctsPaths::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // Links in the temporary folder's own path are resolved here. Otherwise a result that has been
    // resolved could differ from the expected text although both name the same entry.
    m_root = QDir(m_tmp.path()).canonicalPath();
    QDir root(m_root);
    QVERIFY(root.mkpath(QStringLiteral("Cards/sub")));
    QVERIFY(makeFile(m_root + QStringLiteral("/Cards/a.txt")));
    QVERIFY(QFile::link(m_root + QStringLiteral("/Cards/a.txt"), m_root + QStringLiteral("/lnFile")));
    // A relative target counts from the folder holding the link, so this means m_root/Cards
    // whatever the working directory is.
    QVERIFY(QFile::link(QStringLiteral("Cards"), m_root + QStringLiteral("/lnDir"))); // relative target
    // "gone" is not created, so the link exists as an entry but leads nowhere.
    QVERIFY(QFile::link(m_root + QStringLiteral("/gone"), m_root + QStringLiteral("/lnBroken")));
    // The target is itself a link. This tells resolving one level, which gives lnFile, from
    // resolving the whole chain, which would give Cards/a.txt.
    QVERIFY(QFile::link(m_root + QStringLiteral("/lnFile"), m_root + QStringLiteral("/lnLn")));
}

void TstFnctsPaths::absPath_writesNamesFromBelowRoot()
{
    const QString cards = m_root + QStringLiteral("/Cards");
    // The second argument asks for a trailing separator, but only a folder gets one: a.txt ends
    // without it although true is passed.
    QCOMPARE(Fncts::AbsPath_f(FolderItem(cards + QStringLiteral("/a.txt")), true),
             textOf(cards) + QStringLiteral("\\a.txt"));
    QCOMPARE(Fncts::AbsPath_f(FolderItem(cards), false), textOf(cards));
    QCOMPARE(Fncts::AbsPath_f(FolderItem(cards), true), textOf(cards) + QStringLiteral("\\"));
    // A path with "." and ".." is written as the entry it names.
    QCOMPARE(Fncts::AbsPath_f(FolderItem(cards + QStringLiteral("/sub/../a.txt")), false),
             textOf(cards) + QStringLiteral("\\a.txt"));
    QVERIFY(Fncts::AbsPath_f(FolderItem(), true).isEmpty());
}

void TstFnctsPaths::absPath_refusesNameWithBackslash()
{
    const QString odd = m_root + QStringLiteral("/back\\slash");
    // On this file system a backslash is an ordinary character in a name, so this makes one folder
    // and not two.
    QVERIFY(QDir().mkpath(odd));
    // Written out, the name would read back as two fields, "back" and "slash", and so name another
    // entry. An empty text is the refusal.
    QVERIFY(Fncts::AbsPath_f(FolderItem(odd), true).isEmpty());
    // The bad name may stand anywhere on the way, not only last. x.txt is not created, so the
    // refusal rests on the names alone.
    QVERIFY(Fncts::AbsPath_f(FolderItem(odd + QStringLiteral("/x.txt")), false).isEmpty());
}

void TstFnctsPaths::nativePath_showsThePathAsTheSystemWritesIt()
{
    const QString cards = m_root + QStringLiteral("/Cards");
    QCOMPARE(Fncts::NativePath_f(FolderItem(cards), true), cards + QLatin1Char('/'));
    QCOMPARE(Fncts::NativePath_f(FolderItem(cards), false), cards);
    // The ".." is worked out, and the file gets no final slash even though true is passed.
    QCOMPARE(Fncts::NativePath_f(FolderItem(cards + QStringLiteral("/sub/../a.txt")), true),
             cards + QStringLiteral("/a.txt"));
    // A link to a folder is shown as the link, as it is stored.
    QCOMPARE(Fncts::NativePath_f(FolderItem(m_root + QStringLiteral("/lnDir")), true), m_root + QStringLiteral("/lnDir/"));
    QVERIFY(Fncts::NativePath_f(FolderItem(), true).isEmpty());
    // The same name is refused here as well, though a native path could hold the backslash without
    // confusion.
    QVERIFY(Fncts::NativePath_f(FolderItem(m_root + QStringLiteral("/back\\slash")), true).isEmpty());
}

void TstFnctsPaths::getFitem_readsBackAbsPath_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file") << "Cards/a.txt" << "Cards/a.txt";
    QTest::newRow("folder") << "Cards/sub" << "Cards/sub";
    // These two rows expect the target because the test reads the text back with false, which
    // resolves a link in last place.
    QTest::newRow("link to file gives its target") << "lnFile" << "Cards/a.txt";
    QTest::newRow("link to folder gives its target") << "lnDir" << "Cards";
    // Only the last entry is resolved. lnDir stands in the middle here, so it remains in the
    // result although Cards/a.txt is the same file.
    QTest::newRow("path through a link") << "lnDir/a.txt" << "lnDir/a.txt";
}

void TstFnctsPaths::getFitem_readsBackAbsPath()
{
    QFETCH(QString, item);
    QFETCH(QString, expected);
    // Folder texts differ between the two passes by the final backslash, and both forms must lead
    // back to the same entry.
    for (const bool slash : {true, false}) {
        const QString text = Fncts::AbsPath_f(FolderItem(m_root + QLatin1Char('/') + item), slash);
        const FolderItem back = Fncts::GetFitemAbsPath(text, false);
        QVERIFY2(!Fncts::IsNone(back), qPrintable(text));
        // This compares path texts, not file identity, so it does notice whether a link was
        // resolved or kept.
        QCOMPARE(back.absoluteFilePath(), m_root + QLatin1Char('/') + expected);
        QVERIFY(back.exists());
    }
}

void TstFnctsPaths::getFitem_trailingSeparatorIsOptional()
{
    const QString text = textOf(m_root + QStringLiteral("/Cards"));
    QCOMPARE(Fncts::GetFitemAbsPath(text, false).absoluteFilePath(),
             Fncts::GetFitemAbsPath(text + QStringLiteral("\\"), false).absoluteFilePath());
    // A single field names a folder of "/".
    QCOMPARE(Fncts::GetFitemAbsPath(QStringLiteral("tmp\\"), false).absoluteFilePath(), QStringLiteral("/tmp"));
}

void TstFnctsPaths::getFitem_givesNewItemInExistingFolder()
{
    // Only the last name may be missing: Cards exists, new.txt does not.
    const FolderItem item = Fncts::GetFitemAbsPath(textOf(m_root + QStringLiteral("/Cards/new.txt")), false);
    QVERIFY(!Fncts::IsNone(item));
    // A none item and an item that does not exist yet are different results. Callers can use the
    // second to create the file.
    QVERIFY(!item.exists());
    QCOMPARE(item.absoluteFilePath(), m_root + QStringLiteral("/Cards/new.txt"));
    // The folders on the way must exist.
    QVERIFY(Fncts::IsNone(Fncts::GetFitemAbsPath(textOf(m_root + QStringLiteral("/Nope/new.txt")), false)));
    // a.txt exists but is a file, so it cannot hold x; existence alone is not enough for an entry
    // on the way.
    QVERIFY(Fncts::IsNone(Fncts::GetFitemAbsPath(textOf(m_root + QStringLiteral("/Cards/a.txt/x")), false)));
}

void TstFnctsPaths::getFitem_keepsOrResolvesLastLink()
{
    const QString text = textOf(m_root + QStringLiteral("/lnFile"));
    // True keeps a link in last place as the item itself, and false replaces it with its target.
    const FolderItem kept = Fncts::GetFitemAbsPath(text, true);
    QVERIFY(kept.isSymLink());
    QCOMPARE(kept.absoluteFilePath(), m_root + QStringLiteral("/lnFile"));
    const FolderItem resolved = Fncts::GetFitemAbsPath(text, false);
    QVERIFY(!resolved.isSymLink());
    QCOMPARE(resolved.absoluteFilePath(), m_root + QStringLiteral("/Cards/a.txt"));
}

void TstFnctsPaths::getFitem_refusesBadTexts_data()
{
    QTest::addColumn<QString>("suffix"); // appended to the text of the temporary folder, or the whole text
    QTest::addColumn<bool>("whole");
    QTest::newRow("empty") << "" << true;
    // The leading backslash makes the first field empty. Text that AbsPath_f writes has no such
    // field.
    QTest::newRow("leading separator") << "\\tmp\\x" << true;
    QTest::newRow("lone separator") << "\\" << true;
    // x could only be a new item if its folder existed, and the first folder is already missing.
    QTest::newRow("unknown first folder") << "NoSuchTopFolder\\x" << true;
    // The suffix is two backslashes in memory, so the text has an empty field between the root
    // folder and Cards.
    QTest::newRow("empty field") << "\\\\Cards\\a.txt" << false;
    // One final separator is optional; a second one leaves an empty field before it.
    QTest::newRow("two trailing separators") << "\\Cards\\\\" << false;
    // Followed literally, this would reach the existing a.txt, so the refusal must come from the
    // ".." field and not from a missing file.
    QTest::newRow("dot-dot field") << "\\Cards\\..\\Cards\\a.txt" << false;
    QTest::newRow("dot field") << "\\.\\Cards" << false;
    // Cards/sub exists, so only a check of the characters can refuse it. Otherwise a single field
    // could name two levels.
    QTest::newRow("slash inside a field") << "\\Cards/sub" << false;
    // Without a check on control characters this would pass as a new item, because its folder
    // exists.
    QTest::newRow("tab inside a field") << "\\Ca\trds" << false;
}

void TstFnctsPaths::getFitem_refusesBadTexts()
{
    QFETCH(QString, suffix);
    QFETCH(bool, whole);
    const QString text = whole ? suffix : textOf(m_root) + suffix;
    QVERIFY(Fncts::IsNone(Fncts::GetFitemAbsPath(text, false)));
    // The refusal must not depend on how a last link is treated, so each text is tried in both
    // modes.
    QVERIFY(Fncts::IsNone(Fncts::GetFitemAbsPath(text, true)));
}

void TstFnctsPaths::storedPath_joinsCheckedComponents_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two names") << "DurazEdezi\\Classic" << "/base/DurazEdezi/Classic";
    // The final separator is accepted and left out of the result.
    QTest::newRow("trailing separator") << "DurazEdezi\\Classic\\" << "/base/DurazEdezi/Classic";
    QTest::newRow("accents and blanks") << "Jeux d'été\\Ça" << "/base/Jeux d'été/Ça";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("leading separator") << "\\DurazEdezi" << "";
    // Joined unchecked, this would be /base/../etc, which is /etc and outside the base folder.
    QTest::newRow("dot-dot") << "..\\etc" << "";
    // There is no backslash here, so the whole text is one field. Unchecked, /base/a/../../etc
    // would climb from a to /base, then to "/", and end at /etc.
    QTest::newRow("slash") << "a/../../etc" << "";
    QTest::newRow("line end") << "a\nb" << "";
    // Built from pieces because a plain C string would end at the NUL, leaving just "a", which is
    // a valid name.
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "";
}

void TstFnctsPaths::storedPath_joinsCheckedComponents()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    // The test creates no /base: the joined text is expected all the same. An empty result stands
    // for a refusal.
    QCOMPARE(Fncts::StoredPathToNative(stored, QStringLiteral("/base")), expected);
}

void TstFnctsPaths::extension_followsLastDot_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "photo.JPG" << ".JPG";
    // The last dot is at index 11, so only ".gz" counts. The dot belongs to the result.
    QTest::newRow("two dots") << "archive.tar.gz" << ".gz";
    QTest::newRow("no dot") << "README" << "";
    // A last dot at index 0 starts a hidden name and gives no extension.
    QTest::newRow("hidden") << ".hidden" << "";
    QTest::newRow("dot alone") << "." << "";
    QTest::newRow("ends with dot") << "name." << ".";
    // The last dot is at index 1, not 0, so it does start an extension.
    QTest::newRow("two leading dots") << "..x" << ".x";
    QTest::newRow("hidden with extension") << ".notes.txt" << ".txt";
}

void TstFnctsPaths::extension_followsLastDot()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The folder is not created by the test; the name alone decides the result.
    QCOMPARE(Fncts::Extension_f(FolderItem(QStringLiteral("/some/folder/") + name)), expected);
}

void TstFnctsPaths::usable_testsExistenceAndLinks_data()
{
    QTest::addColumn<QString>("item"); // relative to the fixture; "<none>" for none
    // The results expected with true and with false as second argument of PasNil_Existe_Alias.
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("unchecked");
    QTest::addColumn<bool>("folder"); // EstDossierUtilisable
    QTest::newRow("none") << "<none>" << false << false << false;
    QTest::newRow("missing") << "Cards/missing.txt" << false << false << false;
    QTest::newRow("file") << "Cards/a.txt" << true << true << false;
    QTest::newRow("folder") << "Cards" << true << true << true;
    QTest::newRow("link to file") << "lnFile" << true << true << false;
    QTest::newRow("link to folder") << "lnDir" << true << true << true;
    // With true the target must exist, which fails here. With false the link's own entry is
    // enough.
    QTest::newRow("broken link") << "lnBroken" << false << true << false;
    // The chain ends at the existing a.txt, yet true refuses it: one step from lnLn gives lnFile,
    // which is still a link.
    QTest::newRow("link to a link") << "lnLn" << false << true << false;
}

void TstFnctsPaths::usable_testsExistenceAndLinks()
{
    QFETCH(QString, item);
    QFETCH(bool, checked);
    QFETCH(bool, unchecked);
    const FolderItem fi = item == QLatin1String("<none>") ? FolderItem() : FolderItem(m_root + QLatin1Char('/') + item);
    QCOMPARE(Fncts::PasNil_Existe_Alias(fi, true), checked);
    QCOMPARE(Fncts::PasNil_Existe_Alias(fi, false), unchecked);
    QFETCH(bool, folder);
    QCOMPARE(Fncts::EstDossierUtilisable(fi), folder);
}

void TstFnctsPaths::target_resolvesOneLevel()
{
    // None in gives none out, so a caller need not test before asking for the target.
    QVERIFY(Fncts::IsNone(Fncts::GetTargetItem_f(FolderItem())));
    // The link stores just "Cards"; the result must still be the full path, counted from the
    // link's folder.
    QCOMPARE(Fncts::GetTargetItem_f(FolderItem(m_root + QStringLiteral("/lnDir"))).absoluteFilePath(),
             m_root + QStringLiteral("/Cards"));
    // One level only: a link to a link gives the inner link.
    const FolderItem inner = Fncts::GetTargetItem_f(FolderItem(m_root + QStringLiteral("/lnLn")));
    QCOMPARE(inner.absoluteFilePath(), m_root + QStringLiteral("/lnFile"));
    QVERIFY(inner.isSymLink());
    // Any other item gives the same entry.
    QCOMPARE(Fncts::GetTargetItem_f(FolderItem(m_root + QStringLiteral("/Cards/a.txt"))).absoluteFilePath(),
             m_root + QStringLiteral("/Cards/a.txt"));
}

void TstFnctsPaths::memeItem_seesPresentStateAndKeepsLinks()
{
    QVERIFY(Fncts::IsNone(Fncts::MemeItem(FolderItem())));
    const QString path = m_root + QStringLiteral("/Cards/doomed.txt");
    QVERIFY(makeFile(path));
    const FolderItem held(path);
    QVERIFY(held.exists()); // the held item has now read the entry's state
    // Deleted without going through held, so that item may still report what it read before. The
    // item MemeItem gives must look at the disk again.
    QVERIFY(QFile::remove(path));
    QVERIFY(!Fncts::MemeItem(held).exists());
    const FolderItem link = Fncts::MemeItem(FolderItem(m_root + QStringLiteral("/lnFile")));
    QVERIFY(link.isSymLink());
    QCOMPARE(link.absoluteFilePath(), m_root + QStringLiteral("/lnFile"));
}

void TstFnctsPaths::remove_deletesFileOrWholeTree()
{
    QTemporaryDir tmp;
    const QString top = makeTree(tmp.path());
    // The result is true on failure, so false here means the file was deleted.
    QCOMPARE(Fncts::RemoveFileOrFolder(FolderItem(top + QStringLiteral("/a.txt")), false), false);
    QVERIFY(!QFileInfo::exists(top + QStringLiteral("/a.txt")));
    QCOMPARE(Fncts::RemoveFileOrFolder(FolderItem(top), false), false);
    // exists() follows links and would also be false for a dangling link left at top, hence the
    // separate isSymLink test.
    QVERIFY(!QFileInfo(top).isSymLink() && !QFileInfo::exists(top));
}

void TstFnctsPaths::remove_neverFollowsLinks()
{
    QTemporaryDir tmp;
    const QString top = makeTree(tmp.path());
    // A link given as the item goes, its target stays.
    QCOMPARE(Fncts::RemoveFileOrFolder(FolderItem(top + QStringLiteral("/toOutside")), false), false);
    QVERIFY(!QFileInfo(top + QStringLiteral("/toOutside")).isSymLink());
    QVERIFY(QFileInfo::exists(tmp.path() + QStringLiteral("/outside/keep.txt")));
    // A link inside the tree is removed as an entry.
    QVERIFY(QFile::link(tmp.path() + QStringLiteral("/outside"), top + QStringLiteral("/sub/deep/again")));
    // toOutside is already gone, so the link that leads out of the tree now lies three folders
    // down. The removal must treat it as an entry at that depth as well.
    QCOMPARE(Fncts::RemoveFileOrFolder(FolderItem(top), false), false);
    QVERIFY(!QFileInfo::exists(top));
    QVERIFY(QFileInfo::exists(tmp.path() + QStringLiteral("/outside/keep.txt")));
}

// Names another program gave in Latin-1 are deleted by their bytes, in a
// tree or given themselves.
void TstFnctsPaths::remove_deletesNamesThatAreNotUtf8_data()
{
    QTest::addColumn<QString>("item"); // "": the folder holding them
    QTest::newRow("a folder holding a file and a folder so named") << QString();
    // fromLatin1 turns each byte into the character of the same number, so toLatin1 in the test
    // gives back exactly the same bytes.
    QTest::newRow("a file so named") << QString::fromLatin1(testsupport::kLatin1Name.c_str());
    QTest::newRow("a folder so named") << QString::fromLatin1(testsupport::kLatin1Folder.c_str());
}

void TstFnctsPaths::remove_deletesNamesThatAreNotUtf8()
{
    QFETCH(QString, item);
    QTemporaryDir tmp;
    const QString top = makeTree(tmp.path());
    QVERIFY(testsupport::addLatin1Names(top));
    const std::filesystem::path topPath = common::fsPath(top);
    if (item.isEmpty()) {
        QCOMPARE(Fncts::RemoveFileOrFolder(FolderItem(top), false), false);
        QVERIFY(!QFileInfo(top).exists());
        return;
    }
    // The path is put together from raw bytes. Going through a QString file name could change
    // bytes that are not valid UTF-8, and the entry would not be found.
    const std::filesystem::path entry = topPath / item.toLatin1().toStdString();
    QList<QByteArray> kept = testsupport::exactTreeOf(top);
    // The listing is taken before the removal and loses the lines that begin with the item's
    // bytes. The tree must match the rest afterwards, which shows that nothing else was deleted.
    kept.removeIf([&item](const QByteArray& line) { return line.startsWith(item.toLatin1()); });
    QCOMPARE(Fncts::RemoveFileOrFolder(entry, false), false);
    std::error_code error;
    // symlink_status looks at the entry itself without following a link. With an error code passed
    // in, a missing entry gives a status and not an exception.
    QVERIFY(!std::filesystem::exists(std::filesystem::symlink_status(entry, error)));
    QCOMPARE(testsupport::exactTreeOf(top), kept);
}

void TstFnctsPaths::remove_reportsPartialFailure()
{
    QTemporaryDir tmp;
    const QString top = tmp.path() + QStringLiteral("/top");
    QVERIFY(QDir().mkpath(top + QStringLiteral("/sub")));
    for (const char* name : {"/a.txt", "/stuck.txt", "/z.txt", "/sub/b.txt"})
        QVERIFY(makeFile(top + QLatin1String(name)));
    // Root may delete anything: the file system's refusal is played by the deleter.
    QStringList attempted;
    const auto deleter = [&](int folder, const std::filesystem::path& name) {
        // Noted before the refusal below, so the list holds every entry that was tried, whether or
        // not it went.
        attempted << common::nameText(testsupport::entryPath(folder, name));
        // The && stops at stuck.txt, which is refused without touching the disk. Other names go to
        // the real deletion.
        return name != "stuck.txt" && Fncts::plainDeleteEntry(folder, name);
    };
    // One refused file is enough to make the whole result true, even though other files were
    // deleted.
    QCOMPARE(Fncts::RemoveFileOrFolder(FolderItem(top), false, deleter), true);
    // The folder's other files go, its sub-folders are left, the folder stays.
    QVERIFY(!QFileInfo::exists(top + QStringLiteral("/a.txt")));
    // By name, a.txt comes before stuck.txt and z.txt after it. Both being gone shows that a
    // refusal does not stop the loop over the files.
    QVERIFY(!QFileInfo::exists(top + QStringLiteral("/z.txt")));
    QVERIFY(QFileInfo::exists(top + QStringLiteral("/stuck.txt")));
    QVERIFY(QFileInfo::exists(top + QStringLiteral("/sub/b.txt")));
    QVERIFY(QFileInfo(top).isDir());
    QVERIFY(attempted.contains(top)); // the folder itself is still tried
}

void TstFnctsPaths::remove_reportsMissingOrNoneItem()
{
    QTemporaryDir tmp;
    // An item that is already missing counts as a failure, not as work done.
    QCOMPARE(Fncts::RemoveFileOrFolder(FolderItem(tmp.path() + QStringLiteral("/missing")), false), true);
    QCOMPARE(Fncts::RemoveFileOrFolder(FolderItem(), false), true);
    // A none item raises the flag only when cancellable is true, and it was false here.
    QVERIFY(!Fncts::ArretUrg);
}

void TstFnctsPaths::remove_honoursAbortRequestWhenCancellable()
{
    QTemporaryDir tmp;
    const QString top = makeTree(tmp.path());
    Fncts::ArretUrg = true;
    const bool cancelled = Fncts::RemoveFileOrFolder(FolderItem(top), true);
    // Doubles as a check on the cancelled call: it succeeds only if a.txt was still there.
    const bool uncancellable = Fncts::RemoveFileOrFolder(FolderItem(top + QStringLiteral("/a.txt")), false);
    // Lowered before the checks because a failed QCOMPARE returns from the function at once, and
    // the flag would then stay up for later tests.
    Fncts::ArretUrg = false;
    QCOMPARE(cancelled, true);
    QVERIFY(QFileInfo::exists(top + QStringLiteral("/sub/deep/c.txt")));
    QCOMPARE(uncancellable, false); // the request only concerns cancellable removals
    // A none item with cancellable set makes the request.
    QCOMPARE(Fncts::RemoveFileOrFolder(FolderItem(), true), true);
    QVERIFY(Fncts::ArretUrg);
    Fncts::ArretUrg = false;
}

void TstFnctsPaths::reveal_opensTheHoldingFolder()
{
    testsupport::RecordingLauncher recorder;
    Fncts::RevealEltFinder(FolderItem(m_root + QStringLiteral("/Cards")));
    Fncts::RevealEltFinder(FolderItem(m_root + QStringLiteral("/Cards/a.txt")));
    Fncts::RevealEltFinder(FolderItem(QStringLiteral("/")));
    Fncts::RevealEltFinder(FolderItem());
    // Four calls but three folders: Cards opens its parent, a.txt opens Cards, "/" has no parent
    // and opens itself, and the none item opens nothing.
    QCOMPARE(recorder.folders, (QStringList{m_root, m_root + QStringLiteral("/Cards"), QStringLiteral("/")}));
}

// No widget is used, so a plain core application will do and the test needs no display.
QTEST_GUILESS_MAIN(TstFnctsPaths)
#include "tst_fncts_paths.moc"
