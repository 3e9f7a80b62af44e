/*
 * Checks how the functions of the common namespace read, write and verify game references, which
 * come in two text forms: backslash-separated fields for inside games, and a file URL, a tab and a
 * name for outside folders. QtTest runs each slot, and a slot with a twin ending in _data runs
 * once per row of that table. Most cases are pure string work; the two slots that write references
 * from folders create real ones in a temporary directory. The slots share no state, so each can
 * run alone.
 */
#include "GameRef.h"

#include <QtTest>

class TestGameRef : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives one reference and the name expected from two calls: one that admits inside
    // references only, one that also admits the outside form. The last column says whether the
    // second call must report an error.
    void reference_namePartFollowsFieldCounts_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("insideOnly");
        QTest::addColumn<QString>("outsideAdmitted");
        QTest::addColumn<bool>("internalError");
        // Splitting on the backslash gives three fields here, an empty one, the folder word and
        // the name. Only the third is returned, which is why an unrelated folder word gives a name
        // just as well.
        QTest::newRow("inside game") << "\\DurazEdezi\\Classic" << "Classic" << "Classic" << false;
        QTest::newRow("inside sound") << "\\Sons\\Gong.wav" << "Gong.wav" << "Gong.wav" << false;
        QTest::newRow("other folder word") << "\\Other\\X" << "X" << "X" << false;
        QTest::newRow("empty name") << "\\DurazEdezi\\" << "" << "" << false;
        // One backslash makes two fields and the row below makes four; neither count yields a
        // name, and neither is reported as an error.
        QTest::newRow("two fields") << "\\Classic" << "" << "" << false;
        QTest::newRow("four fields") << "\\DurazEdezi\\A\\B" << "" << "" << false;
        QTest::newRow("outside form") << "file:///home/ana/Jeux/Chats\tChats" << "" << "Chats" << false;
        // An outside reference must have exactly one tab. A second one, in the name or in the URL,
        // gives an empty name without an error.
        QTest::newRow("outside, second tab") << "file:///home/ana/Jeux\tChats\tX" << "" << "" << false;
        QTest::newRow("outside, tab in the url") << "file:///home/a\tna\tChats" << "" << "" << false;
        QTest::newRow("outside, no tab") << "file:///home/ana/Jeux/Chats" << "" << "" << false;
        // This also splits into three fields, but the first is "C:" rather than empty, so no name
        // comes back. With neither a leading backslash nor the file prefix, it is an error once
        // outside references are admitted.
        QTest::newRow("plain path") << "C:\\Jeux\\Animaux" << "" << "" << true;
        QTest::newRow("empty") << "" << "" << "" << true;
        // The error and the name are independent: the wrong prefix is reported, yet the single tab
        // still yields "Chats".
        QTest::newRow("not file url but one tab") << "http://x/\tChats" << "" << "Chats" << true;
    }
    void reference_namePartFollowsFieldCounts()
    {
        QFETCH(QString, reference);
        QFETCH(QString, insideOnly);
        QFETCH(QString, outsideAdmitted);
        QFETCH(bool, internalError);
        QString error;
        QCOMPARE(common::RetNomJeuSon(reference, false, &error), insideOnly);
        // Must be checked before the second call reuses the same string. Inside-only reading
        // reports nothing, even for rows marked as errors.
        QVERIFY(error.isEmpty());
        QCOMPARE(common::RetNomJeuSon(reference, true, &error), outsideAdmitted);
        QCOMPARE(!error.isEmpty(), internalError);
        if (internalError) {
            // Only the start and end of the message are fixed; the end must repeat the rejected
            // reference unchanged.
            QVERIFY(error.startsWith(QStringLiteral("Error ! Please contact the authors, RetNomJeuSon\n")));
            QVERIFY(error.endsWith(QStringLiteral("CePath should begin with 'file:///' :") + reference));
        }
    }

    // The result keeps the hash itself, so "Animaux#Chats" gives "Animaux#". It is empty unless
    // there is exactly one hash with text before it; text after it is optional.
    void collection_isTheTextUpToTheOnlyHash_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("collection");
        QTest::newRow("member") << "Animaux#Chats" << "Animaux#";
        QTest::newRow("no hash") << "Chats" << "";
        QTest::newRow("leading hash") << "#Chats" << "";
        QTest::newRow("two hashes") << "A#B#C" << "";
        QTest::newRow("hash last") << "Animaux#" << "Animaux#";
        QTest::newRow("collection-scored") << "Fleurs#Roses+" << "Fleurs#";
    }
    void collection_isTheTextUpToTheOnlyHash()
    {
        QFETCH(QString, folder);
        QFETCH(QString, collection);
        QCOMPARE(common::RetNomGrp(folder), collection);
    }

    // Writes both forms and reads them back. A name holding a separator or a line end gives an
    // empty reference, since it could not be split back into the same fields.
    void references_areWrittenOnlyForStorableNames()
    {
        QCOMPARE(common::insideReference(QStringLiteral("DurazEdezi"), QStringLiteral("Classic")),
                 QStringLiteral("\\DurazEdezi\\Classic"));
        QVERIFY(common::insideReference(QStringLiteral("DurazEdezi"), QStringLiteral("a\\b")).isEmpty());
        QVERIFY(common::insideReference(QStringLiteral("DurazEdezi"), QStringLiteral("a\tb")).isEmpty());
        QVERIFY(common::insideReference(QStringLiteral("DurazEdezi"), QStringLiteral("a\nb")).isEmpty());

        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("Mes chats")));
        const QString folder = root.filePath(QStringLiteral("Mes chats"));
        const QString reference = common::outsideReference(folder);
        QVERIFY(reference.startsWith(QStringLiteral("file:///")));
        // The URL part is percent-encoded while the name after the tab stays plain, so the space
        // appears as %20 only before the tab.
        QVERIFY(reference.contains(QStringLiteral("Mes%20chats\t")));
        QCOMPARE(common::RetNomJeuSon(reference, true), QStringLiteral("Mes chats"));
        QCOMPARE(common::outsideReferenceFolder(reference), folder);
        // A URL ending in "/" names the same folder.
        QCOMPARE(common::outsideReferenceFolder(reference.section(u'\t', 0, 0) + QStringLiteral("/\tMes chats")), folder);
        // Dropping a final slash must stop at the root, which would otherwise become an empty
        // path.
        QCOMPARE(common::outsideReferenceFolder(QStringLiteral("file:///\t")), QStringLiteral("/"));
        QVERIFY(common::outsideReference(root.filePath(QStringLiteral("a\tb"))).isEmpty());
    }

    // A name is returned only if it equals the last part of the folder path and is usable as a
    // single file name; otherwise the result is empty.
    void gameName_mustMatchTheFolderBeforeNamingAFile_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("outside, matching") << "file:///home/ana/Chats\tChats" << "/home/ana/Chats" << "Chats";
        QTest::newRow("outside, another name") << "file:///home/ana/Chats\tChiens" << "/home/ana/Chats" << "";
        // Here the name does equal the last path part, so the comparison alone would let it
        // through; ".." has to be rejected in its own right.
        QTest::newRow("outside, parent name") << "file:///home/ana/..\t.." << "/home/ana/.." << "";
        QTest::newRow("outside, slash") << "file:///home/ana/a\ta/b" << "/home/ana/a" << "";
        QTest::newRow("inside, matching") << "\\DurazEdezi\\Classic" << "/s/DurazEdezi/Classic" << "Classic";
        QTest::newRow("inside, control character") << "\\DurazEdezi\\A\x01" << "/s/DurazEdezi/A\x01" << "";
    }
    void gameName_mustMatchTheFolderBeforeNamingAFile()
    {
        QFETCH(QString, reference);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QCOMPARE(common::verifiedGameName(reference, folder), name);
    }

    // Runs of backslashes shrink to one and a final one is dropped. In the second row, runs of two
    // and three both become one; a text of backslashes alone becomes empty.
    void insideReference_collapsesRunsOfBackslashes_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("normal");
        QTest::newRow("already normal") << "\\DurazEdezi\\Classic" << "\\DurazEdezi\\Classic";
        QTest::newRow("doubled and final") << "\\\\DurazEdezi\\\\\\Classic\\" << "\\DurazEdezi\\Classic";
        QTest::newRow("only backslashes") << "\\\\\\" << "";
    }
    void insideReference_collapsesRunsOfBackslashes()
    {
        QFETCH(QString, reference);
        QFETCH(QString, normal);
        QCOMPARE(common::normaliseInsideReference(reference), normal);
    }

    // Separates text that is no hand-over at all from a hand-over whose reference is refused. In
    // both cases the reference must come back empty.
    void handOver_acceptsOnlyWellFormedLocalReferences_data()
    {
        const QString marker = QString::fromUtf16(common::kHandOverMarker);
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reference");
        // The statuses are held as int so that the values match the int column; QtTest requires
        // the streamed type to be the column's type.
        const int no = int(common::HandOverStatus::NotHandOver);
        const int refused = int(common::HandOverStatus::Refused);
        const int accepted = int(common::HandOverStatus::Accepted);
        QTest::newRow("other text") << "hello" << no << "";
        QTest::newRow("marker without tab") << marker << no << "";
        // The marker counts only when a tab follows it directly, so this is ordinary text. The
        // marker and tab with nothing after them are already a hand-over, and are refused.
        QTest::newRow("marker and space") << marker + " file:///tmp/A\tA" << no << "";
        QTest::newRow("url form") << marker + "\tfile:///home/ana/Mes%20chats\tMes chats" << accepted
                                  << "file:///home/ana/Mes%20chats\tMes chats";
        // An accepted inside reference is returned in its collapsed form, not as it was received.
        QTest::newRow("inside form collapsed") << marker + "\t\\DurazEdezi\\\\Classic\\" << accepted
                                               << "\\DurazEdezi\\Classic";
        QTest::newRow("name with slash") << marker + "\tfile:///home/ana/A\ta/b" << refused << "";
        QTest::newRow("name with backslash") << marker + "\tfile:///home/ana/A\ta\\b" << refused << "";
        QTest::newRow("name dot dot") << marker + "\tfile:///home/ana/A\t.." << refused << "";
        QTest::newRow("line end in the name") << marker + "\tfile:///home/ana/A\tA\nB" << refused << "";
        QTest::newRow("line end in the url") << marker + "\tfile:///home/\nana/A\tA" << refused << "";
        // The URL holds no raw line end, but %0A decodes to one, so the check has to look at the
        // decoded path as well.
        QTest::newRow("encoded line end in the url") << marker + "\tfile:///home/%0Aana/A\tA" << refused << "";
        QTest::newRow("remote url") << marker + "\thttp://example.com/A\tA" << refused << "";
        // With two slashes, "server" is the host of the URL and not part of a local path.
        QTest::newRow("file url with a host") << marker + "\tfile://server/share/A\tA" << refused << "";
        QTest::newRow("no name") << marker + "\tfile:///home/ana/A" << refused << "";
        QTest::newRow("empty name") << marker + "\tfile:///home/ana/A\t" << refused << "";
        QTest::newRow("three fields") << marker + "\tfile:///home/ana/A\tA\tB" << refused << "";
        QTest::newRow("inside form with four fields") << marker + "\t\\DurazEdezi\\A\\B" << refused << "";
        QTest::newRow("inside form with dot dot") << marker + "\t\\DurazEdezi\\.." << refused << "";
        QTest::newRow("empty reference") << marker + "\t" << refused << "";
        QTest::newRow("name of another folder") << marker + "\tfile:///home/ana/Chats\tChiens" << refused << "";
        // The name is compared with the folder case-sensitively, whatever the file system would
        // allow.
        QTest::newRow("name in another case") << marker + "\tfile:///home/ana/Chats\tchats" << refused << "";
        // %C3%89 and %C3%A9 are the UTF-8 bytes of the accented letters and %23 is the hash. The
        // decoded folder therefore equals the plain name, while the returned reference stays
        // encoded.
        QTest::newRow("name of the encoded folder") << marker + "\tfile:///home/ana/%C3%89t%C3%A9%231\tÉté#1" << accepted
                                                    << "file:///home/ana/%C3%89t%C3%A9%231\tÉté#1";
        QTest::newRow("name left encoded") << marker + "\tfile:///home/ana/Mes%20chats\tMes%20chats" << refused << "";
    }
    void handOver_acceptsOnlyWellFormedLocalReferences()
    {
        QFETCH(QString, clipboard);
        QFETCH(int, status);
        QFETCH(QString, reference);
        const common::HandOver handOver = common::parseHandOver(clipboard);
        QCOMPARE(int(handOver.status), status);
        QCOMPARE(handOver.reference, reference);
    }

    // Takes a real folder through writing, parsing and reading back. Its name has accents and a
    // hash, which would start a URL fragment if left unencoded, cutting the path short.
    void handOver_writtenByTheEditorIsAccepted()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("Été#1")));
        const QString folder = root.filePath(QStringLiteral("Été#1"));
        const QString text = common::writeHandOver(folder);
        const common::HandOver handOver = common::parseHandOver(text);
        QCOMPARE(int(handOver.status), int(common::HandOverStatus::Accepted));
        QCOMPARE(common::RetNomJeuSon(handOver.reference, true), QStringLiteral("Été#1"));
        QCOMPARE(common::outsideReferenceFolder(handOver.reference), folder);
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestGameRef)
#include "tst_gameref.moc"
