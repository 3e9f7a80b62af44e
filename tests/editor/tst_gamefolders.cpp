// The card-game folder commands of the editor: the naming rule and request,
// the naming dialog's OK press (create, duplicate, rename), the File-menu
// commands, and the export and import of whole card-game folders. The
// fixture is a support folder holding the games root "DurazEdezi" beside
// "Sons".

#include "app/GameFolderCommands.h"
#include "app/EditorTexts.h"
#include "app/WinNomDossJeu_Rules.h"

#include "FolderFixtures.h"
#include "Fncts/Remove.h"
#include "GameFolderTestHost.h"
#include "MessageTexts.h"
#include "PlatformDoubles.h"
#include "RemovalHazards.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>

using namespace bdxcreator;
using testsupport::makeTree;
using testsupport::treeOf;
using Host = testsupport::GameFolderTestHost;
namespace L = bdxcreator::Localisation;

namespace {

// The first line shared by the failure messages. On its own it means a failure told without a
// particular reason.
const QString kErr = L::Txt_ErrOpeSurDossJeu();

// The reason follows the first line after a line holding a single space. These helpers repeat that
// layout exactly, since the tests compare whole messages.
QString reserved(const QString& name)
{
    return kErr + "\n \n" + common::fillMarks(L::Txt_NomJeuReserv(), {name});
}
// Same layout, for a name already in use in the games root.
QString taken(const QString& name)
{
    return kErr + "\n \n" + common::fillMarks(L::Txt_JeuExistDeja(), {name});
}

// Fails the n-th file copied (from 1); 0 never.
common::CopyFile failingAt(int n, int* count)
{
    // The count belongs to the caller and goes up before the test, so it also tells how many
    // copies were tried. With n = 2 the first file is copied and the second reports failure
    // without being touched; with n = 0 the count, which starts at 1 here, does not match. The
    // pointer must outlive the returned function.
    return [n, count](int from, int to, const std::filesystem::path& name, const common::FinishCopy& finish) {
        ++*count;
        return *count != n && common::plainCopyFile(from, to, name, finish);
    };
}

// A support folder with "Sons" and the games root "DurazEdezi" holding
// "Zoo" (with an inner link) and "V o Dudozer"; "Ailleurs" for outside folders.
struct Fixture
{
    // Removes the whole tree when the fixture goes out of scope, so the tests need no tidying of
    // their own unless the tree is too deep for that.
    QTemporaryDir dir;
    // A constructor cannot fail a Qt test, so the result is kept here and each test checks it
    // before going on.
    bool ok = false;

    // A path ending in a slash makes a folder, any other a file. The link comes after the tree
    // because it lies in "Zoo", and its target is relative, so a copy of the game has a link that
    // leads into the copy itself.
    Fixture(const QStringList& extra = {})
    {
        ok = makeTree(dir.path(), QStringList { "Supp/Sons/", "Supp/DurazEdezi/Zoo/Cartes/Chat-1.txt",
                                                "Supp/DurazEdezi/Zoo/Cartes/Chat-2.txt",
                                                "Supp/DurazEdezi/V o Dudozer/Cartes/", "Ailleurs/" }
                                         + extra)
            && QFile::link("Cartes/Chat-1.txt", games("Zoo/lien"));
    }
    // cleanPath() drops the trailing slash that an empty name would leave, so the folder itself
    // comes out in the same form as the entries in it.
    QString supp(const QString& name = {}) const { return QDir::cleanPath(dir.filePath("Supp/" + name)); }
    QString games(const QString& name = {}) const { return QDir::cleanPath(dir.filePath("Supp/DurazEdezi/" + name)); }
    QString path(const QString& name) const { return QDir::cleanPath(dir.filePath(name)); }
    QFileInfo root() const { return QFileInfo(games()); }
};

// Gives folder a default ACL that keeps the group's and others' rights out
// of the folders made in it (u::rwx, g::---, o::---), whatever the mode
// asked; false when the file system takes none.
bool keepOthersOutOfNewFolders(const QString& folder)
{
    // Two 16-bit fields and a 32-bit one make 8 bytes without padding. The structure is handed
    // over as raw bytes, so neither the widths nor the order of the fields may change.
    struct Entry
    {
        quint16 tag;
        quint16 perm;
        quint32 id;
    };
    // The version is followed directly by the three entries, 4 + 3 × 8 = 28 bytes, and sizeof acl
    // below passes that length on.
    struct Acl
    {
        quint32 version = 2;
        std::array<Entry, 3> entries { { { 0x01, 7, 0xffffffffu }, { 0x04, 0, 0xffffffffu }, { 0x20, 0, 0xffffffffu } } };
    } const acl;
    // The flags of 0 let the call create the attribute or replace one that is there. A file system
    // without ACLs makes it fail, which the caller turns into a skipped test.
    return ::setxattr(QFile::encodeName(folder).constData(), "system.posix_acl_default", &acl, sizeof acl, 0) == 0;
}

// Reduces the boxes to their texts in the order shown, so that one comparison checks the wording,
// the order and the number of boxes.
QStringList messages(const testsupport::ScriptedDialogs& dialogs)
{
    QStringList list;
    for (const auto& box : dialogs.boxes)
        list << box.request.message;
    return list;
}

} // namespace

class TestGameFolders : public QObject
{
    Q_OBJECT

private:
    // One beeper serves the whole class; init() sets its count back to 0 so that a test reads just
    // its own beeps.
    testsupport::CountingBeeper m_beeper;

    // The shared body of the import and export tests with removal hazards. It is no slot itself:
    // the slots calling it provide the data row that QFETCH reads.
    void replacingACardGameThatCannotGo(QStringView command)
    {
        // The row carries the kind of hazard as a number, which is cast back to the enumeration
        // below.
        QFETCH(int, hazard);
        const bool exporting = command == u"export";
        // The old card game: "Chats" in the games folder, or "Zoo" beside the outside folder.
        Fixture f({ "Ailleurs/Chats/Cartes/Neuf-1.txt", "Ailleurs/Chats/Cartes/Neuf-2.txt",
                    "Supp/DurazEdezi/Chats/Cartes/Vieux-1.txt", "Supp/DurazEdezi/Chats/Cartes/Vieux-2.txt",
                    "Supp/DurazEdezi/Chats/Copyright.txt", "Supp/DurazEdezi/Chats/Dos.png",
                    "Supp/DurazEdezi/Chats/NotesCartes#12", "Ailleurs/Zoo/Cartes/Vieux-1.txt",
                    "Ailleurs/Zoo/Copyright.txt" });
        QVERIFY(f.ok);
        // An export replaces the game beside the outside folder, an import the one in the games
        // folder. The rest of the test needs just this path and its last part.
        const QString old = exporting ? f.path("Ailleurs/Zoo") : f.games("Chats");
        const QString name = QFileInfo(old).fileName();
        testsupport::RemovalHazard layout { testsupport::RemovalHazard::Kind(hazard) };
        // Comes back empty when the hazard could be set up, and otherwise with the reason why this
        // system or user cannot have it.
        const QString skip = layout.layOut(f.dir.path(), old);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        // Taken after the hazard is in place, so that the hazard itself counts as part of what
        // must not change.
        const QList<QByteArray> before = testsupport::RemovalHazard::stateOf(old);
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = "Zoo";
        host.ops.mountPoint = layout.mountProbe();
        testsupport::ScriptedDialogs dialogs;
        // Answer 1 is "Remplacer", so the command has the user's consent and must stop for the
        // hazard alone.
        dialogs.answers = { 1 };
        dialogs.files = { f.path(exporting ? "Ailleurs" : "Ailleurs/Chats") };

        // The hazard's own runner makes the call, so that the command runs under the conditions
        // the hazard calls for.
        layout.run([&host, exporting] { exporting ? ExpDossJeu(host) : ImpDossJeu(host); });
        // The question comes first and the refusal after it: the check for what can be removed
        // follows the user's answer.
        QCOMPARE(messages(dialogs), QStringList({ common::fillMarks(L::Txt_JeuExistRempl(), { name }),
                                                  kErr + "\n \n" + L::Txt_Rempl_Imposs() }));
        QCOMPARE(testsupport::RemovalHazard::stateOf(old), before);
        // A refusal ahead of the copy must leave no work folder beside the old game.
        QCOMPARE(testsupport::hiddenNamesIn(QFileInfo(old).path()), QStringList {});
        QCOMPARE(host.nomJeuCour, QStringLiteral("Zoo"));
    }

private slots:
    void init() { m_beeper.count = 0; }

    // The naming rule and the request.

    void namingRule_data()
    {
        // The limit is 60 characters, counted after the forbidden ones are taken out: 60 letters
        // and a backslash keep all 60 letters.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        const QString sixty(60, u'a');
        QTest::newRow("backslash") << "Mon\\Jeu" << "MonJeu";
        QTest::newRow("slash") << "Mon/Jeu" << "MonJeu";
        QTest::newRow("Tab, LF, CR, NUL") << QString("a\tb\nc\rd") + QChar(0) + "e" << "abcde";
        QTest::newRow("other control characters") << QString("a") + QChar(0x7f) + QChar(0x1b) + QChar(0x85) + "b" << "ab";
        QTest::newRow("75 characters") << QString(75, u'x') << QString(60, u'x');
        // 30 letters, the "Z" and 30 more letters make 61. The cut falls at the end, so 30 + 1 +
        // 29 remain and the inserted "Z" stays.
        QTest::newRow("a 61st mid-text") << sixty.left(30) + "Z" + sixty.mid(30) << sixty.left(30) + "Z" + sixty.mid(30, 29);
        // An emoji takes two units in a QString, so this text is 61 units long but 60 characters,
        // and it must pass whole.
        QTest::newRow("emoji as 60th") << QString(59, u'a') + "😀" << QString(59, u'a') + "😀";
        // Here the emoji is the 61st character. It must go entirely; a cut by units would be right
        // by chance here but wrong in the row above.
        QTest::newRow("emoji as 61st") << sixty + "😀" << sixty;
        QTest::newRow("removed characters do not count") << QString(60, u'a') + "\\" << QString(60, u'a');
        QTest::newRow("spaces and punctuation stay") << "  .:*?\"<>|  " << "  .:*?\"<>|  ";
        QTest::newRow("empty") << "" << "";
    }
    void namingRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(VerifTexte(text, kNomDossJeuMax), cleaned);
        // Cleaning a cleaned name must change nothing, otherwise a name accepted in the field
        // could still be altered on OK.
        QCOMPARE(VerifTexte(cleaned, kNomDossJeuMax), cleaned);
    }

    // A request is a mode character, a Tab and the proposed name. Malformed ones are reported but
    // still read as far as they go.
    void request_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("messages");
        const QString tab = "Please contact the authors.\nWinNomDossJeu : Second character of App.ThrPt1 should be a Tab.";
        const QString shortRequest = "Please contact the authors.\nWinNomDossJeu : App.ThrPt1 should contains more than 2 characters.";
        const auto mode = [](const QString& m) { return "Please contact the authors.\nWinNomDossJeu : App.ThrPt1 = '" + m + "'"; };
        QTest::newRow("new") << "+\tMon nouveau Jeu de cartes" << "+" << "Mon nouveau Jeu de cartes" << L::Btn_NouvJeuC() << QStringList {};
        QTest::newRow("duplicate") << "d\tZoo Bis" << "d" << "Zoo Bis" << L::Btn_DupliqJeuC() << QStringList {};
        QTest::newRow("rename") << "r\tZoo" << "r" << "Zoo" << L::Btn_RenomJeuC() << QStringList {};
        // The second character is dropped whether or not it is a Tab, so "+Zoo" proposes "oo"
        // beside its message.
        QTest::newRow("no Tab") << "+Zoo" << "+" << "oo" << L::Btn_NouvJeuC() << QStringList { tab };
        // Two characters are not enough: the request must be longer than 2. The mode is still
        // read, so the button keeps its caption.
        QTest::newRow("mode and Tab alone") << "r\t" << "r" << "" << L::Btn_RenomJeuC() << QStringList { shortRequest };
        QTest::newRow("unknown mode") << "x\tZoo" << "x" << "Zoo" << "" << QStringList { mode("x") };
        // An empty request breaks all three rules at once, and the messages must come in this
        // order: the Tab, the length, the mode.
        QTest::newRow("empty") << "" << "" << "" << "" << QStringList { tab, shortRequest, mode("") };
    }
    // Reading the request and naming the button are checked together, since the caption depends on
    // nothing but the mode that was read.
    void request()
    {
        QFETCH(QString, request);
        QFETCH(QString, mode);
        QFETCH(QString, proposal);
        QFETCH(QString, caption);
        QFETCH(QStringList, messages);
        const NamingRequest read = readNamingRequest(request);
        QCOMPARE(read.mode, mode);
        QCOMPARE(read.proposal, proposal);
        QCOMPARE(okButtonCaption(read.mode), caption);
        QCOMPARE(read.internalMessages, messages);
    }

    // The OK press.

    void ok_createsAnEmptyGame()
    {
        // A new game is a folder holding an empty "Cartes" and nothing more.
        Fixture f;
        QVERIFY(f.ok);
        testsupport::ScriptedDialogs dialogs;
        // In order: the mode, the games root, the current game, the name typed, the file copier,
        // and a function to run the copying through, left empty here.
        NamingOk press { "+", f.root(), "Zoo", "Mon nouveau Jeu de cartes", common::plainCopyFile, {} };
        QVERIFY(PushButtonOk_Action(press));
        QCOMPARE(treeOf(f.games("Mon nouveau Jeu de cartes")), QStringList { "Cartes/" });
        QVERIFY(dialogs.boxes.empty());
    }

    // The copy is made inside the games root. A work folder placed beside it, in the support
    // folder, would show up in the first listing below.
    void ok_duplicatesWholeThroughTheRootOnly()
    {
        Fixture f({ "Supp/DurazEdezi/Zoo/.cache" });
        QVERIFY(f.ok);
        testsupport::ScriptedDialogs dialogs;
        bool offMain = false;
        // Stands in for a runner on another thread. It has to return what the work returns, as
        // that tells the press whether the copy succeeded.
        NamingOk press { "d", f.root(), "Zoo", "Zoo Bis", common::plainCopyFile,
                         [&offMain](const std::function<bool()>& work) {
                             offMain = true;
                             return work();
                         } };
        QVERIFY(PushButtonOk_Action(press));
        // Shows that the duplicate was handed to the runner and not done directly.
        QVERIFY(offMain);
        QCOMPARE(treeOf(f.games("Zoo Bis")), treeOf(f.games("Zoo")));
        // The link is read, not followed: the copy must hold the same relative target, not the
        // content of the card it points to.
        QCOMPARE(std::filesystem::read_symlink(f.games("Zoo Bis/lien").toStdString()).string(),
                 std::string("Cartes/Chat-1.txt"));
        // Nothing was made beside the root, nothing hidden is left in it.
        QCOMPARE(QDir(f.supp()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList { "DurazEdezi", "Sons" }));
        // The hidden ".cache" sits inside "Zoo" and not at this level, so any dotted name here
        // would be a leftover.
        QCOMPARE(QDir(f.games()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList { "V o Dudozer", "Zoo", "Zoo Bis" }));
    }

    // Changing nothing but the case of a letter is a real change of name, so "zoo" must not be
    // refused as taken by "Zoo".
    void ok_renames_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("new name") << "Zoo" << "Ménagerie";
        QTest::newRow("letter case only") << "Zoo" << "zoo";
    }
    void ok_renames()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        Fixture f;
        QVERIFY(f.ok);
        testsupport::ScriptedDialogs dialogs;
        // Read before the press, because the folder is gone from its old name afterwards.
        const QStringList content = treeOf(f.games(from));
        NamingOk press { "r", f.root(), from, to, common::plainCopyFile, {} };
        QVERIFY(PushButtonOk_Action(press));
        QCOMPARE(treeOf(f.games(to)), content);
        // The old spelling must be gone as well, which tells a rename from a copy.
        QVERIFY(!common::entryExists(f.games(from)));
    }

    // Names of items beside the games root, the root's own name and the two dot names are
    // reserved. The check covers the current game's name too: in the third row "Sons" is the game,
    // not the name typed. Names in use get a reason of their own, and the other refusals show the
    // general line alone.
    void ok_refusals_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("Sons") << "+" << "Zoo" << "Sons" << reserved("Sons");
        QTest::newRow("the root's own name") << "d" << "Zoo" << "DurazEdezi" << reserved("DurazEdezi");
        QTest::newRow("current named like an item beside the root") << "r" << "Sons" << "Autre" << reserved("Sons");
        QTest::newRow("same name") << "r" << "Zoo" << "Zoo" << taken("Zoo");
        QTest::newRow("taken by a file") << "+" << "" << "fichier" << taken("fichier");
        // A link leading nowhere still occupies its name, so the check must look at the entry and
        // not at what it points to.
        QTest::newRow("taken by a dangling link") << "d" << "Zoo" << "perdu" << taken("perdu");
        QTest::newRow(".") << "+" << "" << "." << reserved(".");
        QTest::newRow("..") << "r" << "Zoo" << ".." << reserved("..");
        QTest::newRow("hidden name") << "+" << "" << ".x" << kErr;
        QTest::newRow("empty name") << "+" << "" << "" << kErr;
        QTest::newRow("duplicate without a game") << "d" << "" << "Bis" << kErr;
        QTest::newRow("rename without a game") << "r" << "" << "Autre" << kErr;
        QTest::newRow("current game gone") << "d" << "Parti" << "Autre" << kErr;
        // The marks in angle brackets are not game names. They choose the root to use, and the
        // test passes an empty current game for them.
        QTest::newRow("no root") << "+" << "<none>" << "Autre" << kErr;
        QTest::newRow("root missing") << "+" << "<missing>" << "Autre" << kErr;
        QTest::newRow("unknown mode") << "x" << "Zoo" << "Autre" << kErr;
    }
    // A refusal has to leave the whole temporary tree as it was, tell one message and beep once.
    void ok_refusals()
    {
        QFETCH(QString, mode);
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Fixture f({ "Supp/DurazEdezi/fichier" });
        QVERIFY(f.ok);
        // Made here and not in the fixture, as its target must not exist.
        QVERIFY(QFile::link("nulle-part", f.games("perdu")));
        QFileInfo root = f.root();
        if (current == u"<none>")
            root = QFileInfo();
        else if (current == u"<missing>")
            root = QFileInfo(f.supp("Absent"));
        // Covers the support folder and "Ailleurs" as well as the root, so a stray folder made
        // anywhere in the fixture would show.
        const QStringList before = treeOf(f.dir.path());
        testsupport::ScriptedDialogs dialogs;

        NamingOk press { mode, root, current.startsWith(u'<') ? QString() : current, typed, common::plainCopyFile, {} };
        QVERIFY(!PushButtonOk_Action(press));
        QCOMPARE(treeOf(f.dir.path()), before);
        QCOMPARE(messages(dialogs), QStringList { message });
        QCOMPARE(dialogs.boxes[0].request.actionCaption, L::Btn_Ok());
        QCOMPARE(dialogs.boxes[0].request.icon, qint16(1));
        QCOMPARE(m_beeper.count.load(), 1);
        // An unknown mode can come from the program alone, so it adds a plain message for the
        // authors to the box shown to the user.
        QCOMPARE(dialogs.plainMessages.size(), mode == u"x" ? 1 : 0);
        if (mode == u"x")
            QCOMPARE(dialogs.plainMessages[0], "Please contact the authors.\nWinNomDossJeu Butt Ok : App.ThrPt1 = 'x'");
    }

    // The field is expected to hold a cleaned name already. If it does not, the press reports the
    // difference, puts the cut name back into the field and goes on with it, so 61 letters still
    // give a folder of 60.
    void ok_fieldBreakingTheRuleIsReportedAndCut()
    {
        Fixture f;
        QVERIFY(f.ok);
        testsupport::ScriptedDialogs dialogs;
        const QString longName = QString(61, u'n');
        NamingOk press { "+", f.root(), "", longName, common::plainCopyFile, {} };
        QVERIFY(PushButtonOk_Action(press));
        QCOMPARE(press.fieldText, QString(60, u'n'));
        QCOMPARE(dialogs.plainMessages,
                 QStringList { "Error ! Please contact the authors, WinNomDossJeu BtnOk\nThose values should be equals\n'"
                               + longName + "'\n'" + QString(60, u'n') + "'" });
        QVERIFY(QFileInfo(f.games(QString(60, u'n') + "/Cartes")).isDir());
    }

    // The press is used twice, so a failure must leave its fields fit for a second try, and the
    // disk free of a half-made copy that would hold the name.
    void ok_duplicateFailingHalfWayLeavesNoCopyAndARetrySucceeds()
    {
        Fixture f;
        QVERIFY(f.ok);
        const QStringList before = treeOf(f.dir.path());
        testsupport::ScriptedDialogs dialogs;
        int count = 0;
        NamingOk press { "d", f.root(), "Zoo", "Zoo Bis", failingAt(2, &count), {} };
        QVERIFY(!PushButtonOk_Action(press));
        // "Zoo" holds two card files, so the failure comes at the last one, after a first file was
        // copied.
        QCOMPARE(count, 2);
        QCOMPARE(treeOf(f.dir.path()), before);
        QCOMPARE(messages(dialogs), QStringList { kErr });

        // Just the copier is exchanged; the name typed and the rest of the press are those of the
        // failed try.
        press.copyFile = common::plainCopyFile;
        QVERIFY(PushButtonOk_Action(press));
        QCOMPARE(treeOf(f.games("Zoo Bis")), treeOf(f.games("Zoo")));
    }

    // The File-menu commands.

    void commands_goBackToUnsavedCardsDoesNothing_data()
    {
        // One row for each of the seven commands; the number is the index into the array in the
        // test below.
        QTest::addColumn<int>("command");
        for (int c = 0; c < 7; ++c)
            QTest::addRow("command %d", c) << c;
    }
    // Asking about unsaved cards is the first step of all seven commands. If the user goes back to
    // the cards, nothing else may happen: no dialog, no beep, no change on disk.
    void commands_goBackToUnsavedCardsDoesNothing()
    {
        QFETCH(int, command);
        Fixture f;
        QVERIFY(f.ok);
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = "Zoo";
        // Makes the host answer the question about unsaved cards with "go back".
        host.revenir = true;
        const QStringList before = treeOf(f.dir.path());
        testsupport::ScriptedDialogs dialogs;
        // The order fixes what the row numbers mean: 0 new, 1 duplicate, 2 rename, 3 delete, 4
        // rebuild, 5 export, 6 import.
        const std::array<void (*)(GameFolderHost&), 7> commands { NouvJeuC, DupliqJeuC, RenomJeuC, SuppJeuC,
                                                                  RefaireMenuJ, ExpDossJeu, ImpDossJeu };
        commands[std::size_t(command)](host);
        QCOMPARE(host.log, QStringList { "VrifCartesSauvees" });
        QVERIFY(dialogs.boxes.empty());
        QVERIFY(dialogs.fileDialogs.empty());
        QCOMPARE(m_beeper.count.load(), 0);
        QCOMPARE(treeOf(f.dir.path()), before);
    }

    // "typed" holds the successive entries made in the dialog. A refused name leaves the dialog
    // open, so the next entry is used for the same request. The proposal is the fixed new name,
    // the current name with " Bis", or the current name as it is.
    void commands_namingDialog_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("typed"); // "<esc>": Annuler
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("after");
        QTest::newRow("new") << 0 << "Zoo" << QStringList { "Neuf" } << "+\tMon nouveau Jeu de cartes" << "Neuf";
        QTest::newRow("new cancelled") << 0 << "Zoo" << QStringList { "<esc>" } << "+\tMon nouveau Jeu de cartes" << "Zoo";
        QTest::newRow("duplicate") << 1 << "Zoo" << QStringList { "Zoo Bis" } << "d\tZoo Bis" << "Zoo Bis";
        QTest::newRow("duplicate of the protected game")
            << 1 << "V o Dudozer" << QStringList { "V o Dudozer copie" } << "d\tV o Dudozer Bis" << "V o Dudozer copie";
        // Without a current game the proposal is just " Bis". Accepting it is refused, as there is
        // nothing to duplicate, and the second entry closes the dialog.
        QTest::newRow("duplicate without a game") << 1 << "" << QStringList { " Bis", "<esc>" } << "d\t Bis" << "";
        QTest::newRow("rename to lower case") << 2 << "Zoo" << QStringList { "zoo" } << "r\tZoo" << "zoo";
        // Keeping the proposed name is refused because it is taken by the game itself; cancelling
        // then leaves the current game as it was.
        QTest::newRow("rename refused, then cancelled") << 2 << "Zoo" << QStringList { "Zoo", "<esc>" } << "r\tZoo" << "Zoo";
        QTest::newRow("rename of a game merely holding the protected name")
            << 2 << "V o Dudozer Bis" << QStringList { "Autre" } << "r\tV o Dudozer Bis" << "Autre";
    }
    // Runs the three naming commands against a host that records its calls, from the question
    // about cards to the rebuilt menu.
    void commands_namingDialog()
    {
        QFETCH(int, command);
        QFETCH(QString, current);
        QFETCH(QStringList, typed);
        QFETCH(QString, request);
        QFETCH(QString, after);
        Fixture f({ "Supp/DurazEdezi/V o Dudozer Bis/Cartes/" });
        QVERIFY(f.ok);
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = current;
        // "<esc>" becomes an empty optional, which the host takes as Annuler.
        for (const QString& name : typed)
            host.typed.push_back(name == u"<esc>" ? std::nullopt : std::optional<QString>(name));
        testsupport::ScriptedDialogs dialogs;
        const std::array<void (*)(GameFolderHost&), 3> commands { NouvJeuC, DupliqJeuC, RenomJeuC };
        commands[std::size_t(command)](host);
        // The menu of games is filled again just when the current game changed, with the new name
        // to select, so a cancelled dialog costs no reload.
        QStringList expected { "VrifCartesSauvees", "dialog " + request };
        if (after != current)
            expected << "FairePopJeux 1 " + after;
        QCOMPARE(host.log, expected);
        QCOMPARE(host.nomJeuCour, after);
        // What is left in thrPt1 is the mode character alone; the Tab and the proposal are cut
        // away.
        QCOMPARE(host.thrPt1, request.left(1));
        if (after != current)
            QVERIFY(QFileInfo(f.games(after) + "/Cartes").isDir());
    }

    // The protected names are matched whole and with their letter case: "v o dudozer" may be
    // deleted. "Classic" is protected against deletion but may be renamed.
    void commands_protectedGames_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("refused");
        QTest::newRow("rename V o Dudozer") << 2 << "V o Dudozer" << true;
        QTest::newRow("delete V o Dudozer") << 3 << "V o Dudozer" << true;
        QTest::newRow("delete Classic") << 3 << "Classic" << true;
        QTest::newRow("rename Classic") << 2 << "Classic" << false;
        QTest::newRow("delete v o dudozer") << 3 << "v o dudozer" << false;
    }
    // A refused command stops after the question about unsaved cards, with a beep and one box. An
    // allowed one is followed just as far as its next call on the host.
    void commands_protectedGames()
    {
        QFETCH(int, command);
        QFETCH(QString, current);
        QFETCH(bool, refused);
        Fixture f;
        QVERIFY(f.ok);
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = current;
        // A single cancelled entry, so that an allowed rename reaches the dialog and then changes
        // nothing.
        host.typed = { std::nullopt };
        testsupport::ScriptedDialogs dialogs;
        (command == 2 ? RenomJeuC : SuppJeuC)(host);
        if (refused) {
            QCOMPARE(host.log, QStringList { "VrifCartesSauvees" });
            QCOMPARE(m_beeper.count.load(), 1);
            QCOMPARE(messages(dialogs), QStringList { "Vous ne devez pas supprimer ou modifier le jeu de cartes “" + current + "”." });
            QCOMPARE(dialogs.boxes[0].request.actionCaption, L::Btn_Ok());
            QVERIFY(dialogs.boxes[0].request.cancelCaption.isEmpty());
            QCOMPARE(dialogs.boxes[0].request.icon, qint16(1));
        } else {
            // The second log entry shows how far the command got. value() gives an empty string if
            // it is absent, which fails the comparison without going past the end.
            QCOMPARE(host.log.value(1), command == 2 ? "dialog r\t" + current : QString("SupprimJeuCcour"));
            QVERIFY(dialogs.boxes.empty());
        }
        QCOMPARE(host.nomJeuCour, current);
    }

    // The menu must be rebuilt even when the root cannot be found, since it would otherwise go on
    // listing games that are gone.
    void commands_rebuildAlwaysRebuilds_data()
    {
        QTest::addColumn<bool>("rootThere");
        QTest::newRow("root") << true;
        QTest::newRow("root missing") << false;
    }
    void commands_rebuildAlwaysRebuilds()
    {
        QFETCH(bool, rootThere);
        Fixture f;
        QVERIFY(f.ok);
        Host host;
        host.dossJeux = rootThere ? f.root() : QFileInfo(f.supp("Absent"));
        host.nomJeuCour = "Zoo";
        RefaireMenuJ(host);
        // The flag in the log tells whether the root was there: arg() turns the bool into 1 or 0.
        QCOMPARE(host.log, (QStringList { "VrifCartesSauvees", QStringLiteral("FairePopJeux %1 Zoo").arg(rootThere) }));
    }

    // Export and import.

    void export_replacesOnlyOnRemplacer_data()
    {
        // The answers are 1 for "Remplacer", 2 for "Ne pas remplacer" and 0 for Escape. failAt is
        // the number of the file whose copy fails, with 0 for none.
        QTest::addColumn<QString>("existing"); // at the destination: "", "folder", "file"
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<bool>("copied");
        QTest::newRow("new") << "" << 0 << 0 << true;
        QTest::newRow("folder, Remplacer") << "folder" << 1 << 0 << true;
        QTest::newRow("file, Remplacer") << "file" << 1 << 0 << true;
        QTest::newRow("Ne pas remplacer") << "folder" << 2 << 0 << false;
        QTest::newRow("Escape") << "folder" << 0 << 0 << false;
        QTest::newRow("copy failing half-way over an old entry") << "folder" << 1 << 2 << false;
    }
    // Replacing must be all or nothing: either the destination equals the game, or it is what it
    // was before, also when the copy breaks off after the user agreed.
    void export_replacesOnlyOnRemplacer()
    {
        QFETCH(QString, existing);
        QFETCH(int, answer);
        QFETCH(int, failAt);
        QFETCH(bool, copied);
        Fixture f;
        QVERIFY(f.ok);
        if (existing == u"folder")
            QVERIFY(makeTree(f.dir.path(), { "Ailleurs/Zoo/vieux.txt" }));
        else if (existing == u"file")
            QVERIFY(makeTree(f.dir.path(), { "Ailleurs/Zoo" }));
        const QStringList before = treeOf(f.path("Ailleurs"));
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = "Zoo";
        // A known starting folder: the dialog must open there, and it must stay remembered unless
        // an export succeeds.
        host.dossImpExp = QFileInfo(f.path("Supp"));
        int count = 0;
        host.copy = failingAt(failAt, &count);
        testsupport::ScriptedDialogs dialogs;
        dialogs.files = { f.path("Ailleurs") };
        dialogs.answers = { qint16(answer) };

        ExpDossJeu(host);
        QCOMPARE(dialogs.fileDialogs.size(), std::size_t(1));
        QCOMPARE(dialogs.fileDialogs[0].request.title, L::Txt_SelectDestDoss());
        QCOMPARE(dialogs.fileDialogs[0].request.startFolder, f.path("Supp"));
        // The messages are built in the order they must appear: the question if something is in
        // the way, then the failure if the copy breaks off.
        QStringList expected;
        if (!existing.isEmpty())
            expected << common::fillMarks(L::Txt_JeuExistRempl(), { "Zoo" });
        if (failAt)
            expected << kErr;
        QCOMPARE(messages(dialogs), expected);
        if (!existing.isEmpty()) {
            QCOMPARE(dialogs.boxes[0].request.actionCaption, L::Btn_Remplacer());
            QCOMPARE(dialogs.boxes[0].request.cancelCaption, L::Btn_NePasRempl());
        }
        // Each box, question or failure, comes with one beep.
        QCOMPARE(m_beeper.count.load(), int(expected.size()));
        if (copied) {
            QCOMPARE(treeOf(f.path("Ailleurs/Zoo")), treeOf(f.games("Zoo")));
            QCOMPARE(host.dossImpExp.absoluteFilePath(), f.path("Ailleurs"));
            // Hidden entries are listed too, so neither the work folder nor the old game set aside
            // may remain.
            QCOMPARE(QDir(f.path("Ailleurs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList { "Zoo" });
        } else {
            QCOMPARE(treeOf(f.path("Ailleurs")), before);
            // A refused or failed export must not move the starting folder of the next folder
            // dialog.
            QCOMPARE(host.dossImpExp.absoluteFilePath(), f.path("Supp"));
        }
        // An export changes nothing in the games root, so the menu is not filled again.
        QCOMPARE(host.log, QStringList { "VrifCartesSauvees" });
        QCOMPARE(host.nomJeuCour, QStringLiteral("Zoo"));
    }

    // Destinations in the game or in the games root are refused, also when reached through a link,
    // so the place must be judged by where it really is. A FIFO is neither file, folder nor link,
    // and a name with a Tab could not be kept by the naming rule.
    void export_refused_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("destination");
        QTest::newRow("no current game") << "" << "Ailleurs";
        QTest::newRow("into the game itself") << "Zoo" << "Supp/DurazEdezi/Zoo";
        QTest::newRow("inside the game") << "Zoo" << "Supp/DurazEdezi/Zoo/Cartes";
        QTest::newRow("into the games root") << "Zoo" << "Supp/DurazEdezi";
        QTest::newRow("into the games root through a link") << "Zoo" << "Ailleurs/lien-racine";
        QTest::newRow("a game holding a FIFO") << "Tube" << "Ailleurs";
        QTest::newRow("a game named with a Tab") << "a\tb" << "Ailleurs";
        // Replacing the entry of that name would remove the games root, the
        // game itself and "Sons": refused before the question.
        QTest::newRow("over the folder holding the games root") << "Supp" << "";
    }
    // All rows end alike: one general message, an unchanged tree, and no export folder remembered.
    void export_refused()
    {
        QFETCH(QString, current);
        QFETCH(QString, destination);
        // The game "Supp" shares its name with the folder that holds the games root. Exporting it
        // to the temporary folder would therefore put it in the place of the whole fixture.
        Fixture f({ "Supp/DurazEdezi/Tube/Cartes/a-1.txt", "Supp/DurazEdezi/a\tb/Cartes/",
                    "Supp/DurazEdezi/Supp/Cartes/Chien-1.txt" });
        QVERIFY(f.ok);
        QVERIFY(QFile::link(f.games(), f.path("Ailleurs/lien-racine")));
        // Made apart from the tree, which holds just files and folders. Opening a FIFO for reading
        // can block, so it must be recognised by its type and not opened like a card.
        QVERIFY(::mkfifo(QFile::encodeName(f.games("Tube/Cartes/tube")).constData(), 0600) == 0);
        const QStringList before = treeOf(f.dir.path());
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = current;
        testsupport::ScriptedDialogs dialogs;
        dialogs.files = { f.path(destination) };
        // "Remplacer" lies ready, so a question asked by mistake would be answered yes and show
        // both in the messages and in the tree.
        dialogs.answers = { 1, 1 };

        ExpDossJeu(host);
        QCOMPARE(messages(dialogs), QStringList { kErr });
        QCOMPARE(treeOf(f.dir.path()), before);
        QVERIFY(host.dossImpExp.filePath().isEmpty());
    }

    // An import takes the folder's name as it is: 70 characters pass although the naming dialog
    // stops at 60. Replacing the current game is allowed.
    void import_copiesAndMakesTheGameCurrent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("imported");
        const QString seventy = QString(70, u'l');
        QTest::newRow("new") << "Chats" << false << 0 << true;
        QTest::newRow("70 characters") << seventy << false << 0 << true;
        QTest::newRow("current game replaced") << "Zoo" << true << 1 << true;
        QTest::newRow("Ne pas remplacer") << "Zoo" << true << 2 << false;
        QTest::newRow("Escape") << "Zoo" << true << 0 << false;
    }
    // The copy must equal the chosen folder and become the current game. When the user declines,
    // the root, the current game and the remembered folder all stay.
    void import_copiesAndMakesTheGameCurrent()
    {
        QFETCH(QString, name);
        QFETCH(bool, existing);
        QFETCH(int, answer);
        QFETCH(bool, imported);
        // The imported game has other cards than the fixture's "Zoo", so a replaced game can be
        // told from the old one.
        Fixture f({ "Ailleurs/" + name + "/Cartes/Neuf-1.txt", "Ailleurs/" + name + "/Cartes/Neuf-2.txt" });
        QVERIFY(f.ok);
        const QStringList before = treeOf(f.games());
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = "Zoo";
        testsupport::ScriptedDialogs dialogs;
        dialogs.files = { f.path("Ailleurs/" + name) };
        dialogs.answers = { qint16(answer) };

        ImpDossJeu(host);
        QCOMPARE(dialogs.fileDialogs[0].request.title, L::Txt_SelectDossJeu());
        QCOMPARE(messages(dialogs),
                 existing ? QStringList { common::fillMarks(L::Txt_JeuExistRempl(), { name }) } : QStringList {});
        if (imported) {
            QCOMPARE(treeOf(f.games(name)), treeOf(f.path("Ailleurs/" + name)));
            // Loaded anew through the reload marker, whatever the name before.
            QCOMPARE(host.log, (QStringList { "VrifCartesSauvees", "FairePopJeux 1 \\" + name }));
            QCOMPARE(host.nomJeuCour, name);
            // The folder remembered is the one holding the import, not the import itself, so that
            // the next dialog opens beside it.
            QCOMPARE(host.dossImpExp.absoluteFilePath(), f.path("Ailleurs"));
            // None of the games here has a dot in its name, so any name found by this filter would
            // be a leftover work entry.
            QCOMPARE(QDir(f.games()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral(".")).size(), 0);
        } else {
            QCOMPARE(treeOf(f.games()), before);
            QCOMPARE(host.log, QStringList { "VrifCartesSauvees" });
            QVERIFY(host.dossImpExp.filePath().isEmpty());
        }
    }

    // The first five rows choose something that is, lies in or holds the games root, directly or
    // through a link: copying it would mix the source with the destination. The others fail for
    // the name, the content, the copy or the root.
    void import_refused_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("failAt");
        QTest::newRow("the games root") << "Supp/DurazEdezi" << 0;
        QTest::newRow("its own entry") << "Supp/DurazEdezi/Zoo" << 0;
        QTest::newRow("inside the root") << "Supp/DurazEdezi/Zoo/Cartes" << 0;
        QTest::newRow("holding the root") << "Supp" << 0;
        QTest::newRow("a link to a game of the root") << "Ailleurs/lien-zoo" << 0;
        QTest::newRow("a Tab in its name") << "Ailleurs/a\tb" << 0;
        QTest::newRow("a hidden name") << "Ailleurs/.cache" << 0;
        // The root's entry "Ext" is a link to "Ailleurs", the folder that holds the chosen "Ext".
        // Taking that entry as a plain old game to replace would mean touching the source of the
        // import.
        QTest::newRow("over a link of the root to the folder holding it") << "Ailleurs/Ext" << 0;
        QTest::newRow("holding a FIFO") << "Ailleurs/Tube" << 0;
        // "Ailleurs/Zoo" has three cards and the second fails, after the user agreed to replace.
        // The old "Zoo" must still be whole.
        QTest::newRow("copy failing half-way over an old game") << "Ailleurs/Zoo" << 2;
        QTest::newRow("root missing") << "<missing>" << 0;
    }
    // Compares the whole temporary tree, so that damage to the source counts as much as damage to
    // the games root.
    void import_refused()
    {
        QFETCH(QString, chosen);
        QFETCH(int, failAt);
        Fixture f({ "Ailleurs/a\tb/Cartes/", "Ailleurs/.cache/Cartes/", "Ailleurs/Tube/a.txt", "Ailleurs/Zoo/Cartes/x-1.txt",
                    "Ailleurs/Zoo/Cartes/x-2.txt", "Ailleurs/Zoo/Cartes/x-3.txt", "Ailleurs/Ext/Cartes/e-1.txt" });
        QVERIFY(f.ok);
        QVERIFY(QFile::link(f.path("Ailleurs"), f.games("Ext")));
        QVERIFY(QFile::link(f.games("Zoo"), f.path("Ailleurs/lien-zoo")));
        QVERIFY(::mkfifo(QFile::encodeName(f.path("Ailleurs/Tube/tube")).constData(), 0600) == 0);
        const QStringList before = treeOf(f.dir.path());
        Host host;
        host.dossJeux = chosen == u"<missing>" ? QFileInfo(f.supp("Absent")) : f.root();
        host.nomJeuCour = "Zoo";
        int count = 0;
        host.copy = failingAt(failAt, &count);
        testsupport::ScriptedDialogs dialogs;
        // With the root gone the chosen folder is a good one, so that the refusal can come from
        // the root alone.
        dialogs.files = { f.path(chosen == u"<missing>" ? "Ailleurs/Zoo" : chosen) };
        dialogs.answers = { 1 };

        ImpDossJeu(host);
        QCOMPARE(messages(dialogs).last(), kErr);
        // Just the failing copy gets as far as the question, so it has two messages. The other
        // rows must be refused before asking, although the answer "Remplacer" is waiting.
        QCOMPARE(messages(dialogs).size(), failAt ? 2 : 1);
        QCOMPARE(treeOf(f.dir.path()), before);
        QCOMPARE(host.nomJeuCour, QStringLiteral("Zoo"));
        QCOMPARE(host.log, QStringList { "VrifCartesSauvees" });
    }

    // A folder of the source that cannot be listed fails the copy: the old
    // game answered "Remplacer" stays whole, and the failure is told.
    void exportImport_unreadableSourceKeepsTheOldGame_data()
    {
        // An empty name means the source folder itself, otherwise the folder of that name in it.
        QTest::addColumn<bool>("exporting");
        QTest::addColumn<QString>("unreadable"); // inside the source
        QTest::newRow("export, the game") << true << "";
        QTest::newRow("export, its cards") << true << "Cartes";
        QTest::newRow("import, the folder") << false << "";
        QTest::newRow("import, its cards") << false << "Cartes";
    }
    // A listing that fails must not be taken for an empty folder, or the old game would be
    // replaced by a copy lacking its cards.
    void exportImport_unreadableSourceKeepsTheOldGame()
    {
        QFETCH(bool, exporting);
        QFETCH(QString, unreadable);
        Fixture f({ "Ailleurs/Zoo/Cartes/x-1.txt", "Ailleurs/Zoo/Cartes/x-2.txt" });
        QVERIFY(f.ok);
        const QString source = exporting ? f.games("Zoo") : f.path("Ailleurs/Zoo");
        const QStringList before = treeOf(f.dir.path());
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = "Zoo";
        // Replaces the host's listing: for the one path it reports failure with an empty optional,
        // for all others it lists for real through the folder descriptor. No permissions are
        // changed, so the result does not depend on the user running the test.
        host.list = [unreadable = QDir::cleanPath(source + u'/' + unreadable)](int folder, const std::filesystem::path& path)
            -> std::optional<std::vector<std::filesystem::path>> {
            if (QDir::cleanPath(common::nameText(path)) == unreadable)
                return std::nullopt;
            return common::listEntriesOf(folder);
        };
        testsupport::ScriptedDialogs dialogs;
        dialogs.files = { exporting ? f.path("Ailleurs") : source };
        dialogs.answers = { 1, 1 };

        if (exporting)
            ExpDossJeu(host);
        else
            ImpDossJeu(host);
        // The question comes before the failure here: the source is found unreadable after the
        // user has agreed.
        QCOMPARE(messages(dialogs), (QStringList { common::fillMarks(L::Txt_JeuExistRempl(), { "Zoo" }), kErr }));
        QCOMPARE(treeOf(f.dir.path()), before);
        QCOMPARE(host.nomJeuCour, QStringLiteral("Zoo"));
    }

    // What killed writes left is never copied, and the next export into a
    // folder, or the next duplicate or import into the games root, removes
    // what a killed copy left there (a work folder). A staged file there is
    // none of these writes' own, and stays.
    void exportImportDuplicate_leaveOutAndCleanLeftovers_data()
    {
        // The same rules must hold for all three ways of copying a game, so one body serves them.
        QTest::addColumn<QString>("command");
        QTest::newRow("export") << "export";
        QTest::newRow("import") << "import";
        QTest::newRow("duplicate") << "duplicate";
    }
    // Puts leftovers both in the source and in the target folder, runs the command, and checks
    // that the first are not copied and the second are cleaned up, except the staged file.
    void exportImportDuplicate_leaveOutAndCleanLeftovers()
    {
        QFETCH(QString, command);
        // Names of staged files as a killed save leaves them, one among the cards and one directly
        // in the game.
        const QStringList killedSave { "Cartes/.bdx-save-3k9.tmp", ".bdx-save-7.tmp" };
        const QString sourceDir = command == u"import" ? QStringLiteral("Ailleurs/Chats/") : QStringLiteral("Supp/DurazEdezi/Zoo/");
        // The import and the duplicate write into the games root; the export writes outside.
        const QString targetDir = command == u"export" ? QStringLiteral("Ailleurs/") : QStringLiteral("Supp/DurazEdezi/");
        QStringList extra { "Ailleurs/Chats/Cartes/Chat-1.txt", targetDir + ".bdx-swap-1/copy/Cartes/Chat-1.txt",
                            targetDir + ".bdx-save-q1.tmp" };
        for (const QString& name : killedSave)
            extra << sourceDir + name;
        Fixture f(extra);
        QVERIFY(f.ok);
        // A killed copy to a name still free: its work folder names it first.
        QVERIFY(testsupport::writeFile(f.path(targetDir + ".bdx-swap-1/name"), "Neuf"));
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = "Zoo";
        testsupport::ScriptedDialogs dialogs;
        QString made;
        if (command == u"export") {
            dialogs.files = { f.path("Ailleurs") };
            ExpDossJeu(host);
            made = f.path("Ailleurs/Zoo");
        } else if (command == u"import") {
            dialogs.files = { f.path("Ailleurs/Chats") };
            ImpDossJeu(host);
            made = f.games("Chats");
        } else {
            host.typed = { QStringLiteral("Zoo Bis") };
            DupliqJeuC(host);
            made = f.games("Zoo Bis");
        }
        // Cleaning up is silent, and as the target names are free there is no question either.
        QVERIFY(dialogs.boxes.empty());
        // The source still holds the staged files, as a copy does not clean its source, so they
        // are taken out of the expected list.
        QStringList expected = treeOf(f.path(sourceDir));
        for (const QString& name : killedSave)
            expected.removeAll(name);
        QCOMPARE(treeOf(made), expected);
        const QStringList hidden = QDir(f.path(targetDir)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(QRegularExpression("^\\."));
        // The work folder is gone, while the staged file in the target folder stays.
        QCOMPARE(hidden, QStringList { ".bdx-save-q1.tmp" });
    }

    // A card game holding names that are not UTF-8 (a file and a folder in
    // Latin-1, made by another program) is copied byte for byte by each
    // command, with the modification times of its files and folders and
    // modes of its own (a read-only source gives folders 0755 and files 0644
    // under umask 022), over an old game holding such names as well, and nothing is
    // left behind. An old game that cannot be wholly removed is reported:
    // the replacement is impossible, what is left of the old game is back
    // under its name, and the next copy there replaces it.
    void exportImportDuplicate_keepNamesThatAreNotUtf8_data()
    {
        // A removal can fail only where something is replaced, so removalFails goes with replacing
        // in all rows. The duplicate has neither, as it does not replace.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<bool>("removalFails");
        QTest::newRow("export") << "export" << false << false;
        QTest::newRow("export, replacing") << "export" << true << false;
        QTest::newRow("export, the old game not wholly removed") << "export" << true << true;
        QTest::newRow("import") << "import" << false << false;
        QTest::newRow("import, replacing") << "import" << true << false;
        QTest::newRow("import, the old game not wholly removed") << "import" << true << true;
        QTest::newRow("duplicate") << "duplicate" << false << false;
    }
    // Works on exact bytes throughout, since a name that is not UTF-8 would be altered by going
    // through QString and then compare equal to the wrong thing or not be found.
    void exportImportDuplicate_keepNamesThatAreNotUtf8()
    {
        QFETCH(QString, command);
        QFETCH(bool, replacing);
        QFETCH(bool, removalFails);
        const QString sourceDir = command == u"import" ? QStringLiteral("Ailleurs/Chats") : QStringLiteral("Supp/DurazEdezi/Zoo");
        const QString targetDir = command == u"export" ? QStringLiteral("Ailleurs") : QStringLiteral("Supp/DurazEdezi");
        const QString name = command == u"duplicate" ? QStringLiteral("Zoo Bis")
            : command == u"import"                   ? QStringLiteral("Chats")
                                                     : QStringLiteral("Zoo");
        Fixture f({ "Ailleurs/Chats/Cartes/Neuf-1.txt", "Ailleurs/Chats/Cartes/Neuf-2.txt" });
        QVERIFY(f.ok);
        QVERIFY(testsupport::addLatin1Names(f.path(sourceDir)));
        const QString made = f.path(targetDir + "/" + name);
        // Stays empty unless a game is replaced.
        QList<QByteArray> oldLeft; // what a removal refusing the Latin-1 file leaves of the old game
        if (replacing) {
            QVERIFY(makeTree(made, { "Cartes/Vieux-1.txt" }));
            QVERIFY(testsupport::addLatin1Names(made + "/Cartes"));
            oldLeft = testsupport::exactTreeOf(made);
            // The plain card can be deleted and the Latin-1 file cannot, so the first is taken out
            // of the list and the rest is what must come back under the old name.
            oldLeft.removeIf([](const QByteArray& entry) { return entry.startsWith("Cartes/Vieux-1.txt"); });
        }
        // Read-only, as on a CD: the copy is the user's (umask 022) all the same.
        const testsupport::ScopedUmask umask(022);
        QVERIFY(testsupport::setTreeModes(f.path(sourceDir), 0555, 0444));
        // Ages the tree after its last file is written, as writing would bring the modification
        // times back to now.
        QVERIFY(testsupport::ageTree(f.path(sourceDir)));
        // The expected modes come from the rule and not from the source: folders 0555 become 0755
        // and files 0444 become 0644, the usual modes under umask 022.
        const QStringList modes
            = testsupport::modesOf(f.path(sourceDir)).replaceInStrings(" 0555", " 0755").replaceInStrings(" 0444", " 0644");
        const QStringList times = testsupport::timesOf(f.path(sourceDir));
        // Taken before the command runs, so that a command changing its own source would fail the
        // comparison.
        const QList<QByteArray> source = testsupport::exactTreeOf(f.path(sourceDir));
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = "Zoo";
        // Just the deletion of entries with the Latin-1 name is refused; all other removals are
        // done for real.
        if (removalFails)
            host.ops.deleteEntry = testsupport::deletionRefusing(testsupport::kLatin1Name);
        testsupport::ScriptedDialogs dialogs;
        dialogs.answers = { 1 };
        if (command == u"export") {
            dialogs.files = { f.path("Ailleurs") };
            ExpDossJeu(host);
        } else if (command == u"import") {
            dialogs.files = { f.path(sourceDir) };
            ImpDossJeu(host);
        } else {
            host.typed = { name };
            DupliqJeuC(host);
        }
        QStringList expected;
        if (replacing)
            expected << common::fillMarks(L::Txt_JeuExistRempl(), { name });
        if (removalFails)
            expected << kErr + "\n \n" + L::Txt_Rempl_Imposs();
        // A removal that failed is told as an impossible replacement, after the question the user
        // had answered.
        QCOMPARE(messages(dialogs), expected);
        // On success the copy stands under the name; otherwise what is left of the old game does,
        // not a mixture of the two.
        QCOMPARE(testsupport::exactTreeOf(made), removalFails ? oldLeft : source);
        if (removalFails) {
            // The copy, whose own Latin-1 file the removal refuses too, goes
            // with the next copy there, which replaces what is left.
            QCOMPARE(testsupport::hiddenNamesIn(f.path(targetDir)), QStringList { ".bdx-swap-1" });
            // Puts the normal operations back, so that the next copy can delete what the refused
            // removal left.
            host.ops = {};
            dialogs.answers = { 1 };
            dialogs.files = { f.path(command == u"export" ? QStringLiteral("Ailleurs") : sourceDir) };
            // The removal failures are rows of export and import alone, so the duplicate needs no
            // branch here.
            command == u"export" ? ExpDossJeu(host) : ImpDossJeu(host);
            QCOMPARE(testsupport::exactTreeOf(made), source);
        }
        // Reached in all rows, so the second try after a failed removal must give the same modes
        // and times and an equally tidy folder.
        QCOMPARE(testsupport::modesOf(made), modes);
        QCOMPARE(testsupport::timesOf(made), times);
        QCOMPARE(testsupport::hiddenNamesIn(f.path(targetDir)), QStringList {});
    }

    // "Remplacer" over a card game that this user cannot wholly remove
    // (a hazard of each kind in its "Cartes"), on an import into the games
    // folder or an export into a folder outside, removes nothing of it: the
    // replacement is reported impossible before anything is copied, and the
    // old card game is as it was, entry by entry and byte by byte, with its
    // modes, owners and times.
    void import_replacingACardGameThatCannotGoKeepsItWhole_data() { testsupport::RemovalHazard::addRows(); }
    // The name of the command is all that differs; the data slots add the same hazard rows for
    // both directions.
    void import_replacingACardGameThatCannotGoKeepsItWhole() { replacingACardGameThatCannotGo(u"import"); }
    void export_replacingACardGameThatCannotGoKeepsItWhole_data() { testsupport::RemovalHazard::addRows(); }
    void export_replacingACardGameThatCannotGoKeepsItWhole() { replacingACardGameThatCannotGo(u"export"); }

    // "Remplacer" on an export or an import never reaches outside the
    // folder it found, whatever is swapped above it: that folder (the
    // export's target, or the games folder) swapped for a link to a folder
    // outside holding a card game of that name, once the replacement has
    // found the old card game (at its check's first look for a mount
    // point). The outside folder keeps every file, mode and time; the copy
    // replaces the old card game in the folder found, now beside the link,
    // and nothing is left there.
    void exportImport_replacingNeverReachesOutsideThroughAFolderSwapped_data()
    {
        // Two rows, as a duplicate does not replace a game.
        QTest::addColumn<bool>("exporting");
        QTest::newRow("export") << true;
        QTest::newRow("import") << false;
    }
    // The danger is in working by path: after the swap the same path leads into "Dehors". The copy
    // has to hold on to the folder it opened first.
    void exportImport_replacingNeverReachesOutsideThroughAFolderSwapped()
    {
        QFETCH(bool, exporting);
        const QString name = exporting ? QStringLiteral("Zoo") : QStringLiteral("Chats");
        // "Dehors" gets a game of the very name being replaced, so that following the link would
        // find something to delete there.
        Fixture f({ "Neuf/Chats/Cartes/Neuf-1.txt", "Ailleurs/Zoo/Cartes/Vieux-1.txt",
                    "Supp/DurazEdezi/Chats/Cartes/Vieux-1.txt", "Dehors/" + name + "/Cartes/zz-precious.txt",
                    "Dehors/" + name + "/Copyright.txt", "Dehors/notes.txt" });
        QVERIFY(f.ok);
        const QString target = exporting ? f.path("Ailleurs") : f.games();
        const QString source = exporting ? f.games("Zoo") : f.path("Neuf/Chats");
        const QString outside = f.path("Dehors");
        // A mode unlike that of the other files, so that a file removed and written again would be
        // noticed even with the same bytes.
        QVERIFY(::chmod(QFile::encodeName(outside + "/" + name + "/Copyright.txt").constData(), 0400) == 0);
        const QList<QByteArray> kept = testsupport::RemovalHazard::stateOf(outside);
        const QList<QByteArray> copied = testsupport::exactTreeOf(source);
        // Prepares the exchange of the target folder for a link to the outside one; the exchange
        // itself happens when the hook below is called.
        testsupport::FolderSwappedForLink swap(target, outside);
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = "Zoo";
        host.ops.mountPoint = swap.swappingAtTheCheck();
        testsupport::ScriptedDialogs dialogs;
        dialogs.answers = { 1 };
        dialogs.files = { exporting ? target : source };

        exporting ? ExpDossJeu(host) : ImpDossJeu(host);
        // Without this the other checks would also pass if the hook had not been called, and the
        // test would prove nothing.
        QVERIFY(swap.swapped());
        QCOMPARE(testsupport::RemovalHazard::stateOf(outside), kept);
        // The folder found at the start now has another path, and the finished copy must be in
        // there, not behind the link.
        QCOMPARE(testsupport::exactTreeOf(swap.movedTo() + u'/' + name), copied);
        QCOMPARE(testsupport::hiddenNamesIn(swap.movedTo()), QStringList {});
        // The swap is no error for the user: the question is the one message, and the replacement
        // goes through.
        QCOMPARE(messages(dialogs), QStringList { common::fillMarks(L::Txt_JeuExistRempl(), { name }) });
    }

    // A card game whose deepest file lies deeper than a path can name (more
    // than 4096 bytes below the folder that holds it) is imported whole: its
    // copy, the sync of the copy and the swap all go through folder
    // descriptors.
    void import_copiesAGameDeeperThanAPathCanName()
    {
        // The two cards keep it an ordinary game; the depth is added below "Notes".
        Fixture f({ "Ailleurs/Profond/Cartes/Neuf-1.txt", "Ailleurs/Profond/Cartes/Neuf-2.txt" });
        QVERIFY(f.ok);
        // Removed through descriptors: QTemporaryDir's removal goes by path.
        const auto tidy = qScopeGuard([&f] { Fncts::RemoveFileOrFolder(common::fsPath(f.dir.path()), false); });
        const std::filesystem::path deepest = testsupport::makeDeepTree(f.path("Ailleurs/Profond/Notes"), 21);
        QVERIFY(!deepest.empty());
        // Confirms that the 21 levels really go past the limit, which takes names of about 195
        // bytes on average.
        QVERIFY(deepest.native().size() > 4096);
        const QList<QByteArray> source = testsupport::exactTreeOf(f.path("Ailleurs/Profond"));
        // Shows that the listing itself reached the bottom. A listing that stopped early would be
        // equally short for the source and the copy, and the comparison below would mean little.
        QVERIFY(source.size() > 21);
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = "Zoo";
        testsupport::ScriptedDialogs dialogs;
        dialogs.files = { f.path("Ailleurs/Profond") };

        ImpDossJeu(host);
        QCOMPARE(messages(dialogs), QStringList {});
        QCOMPARE(testsupport::exactTreeOf(f.games("Profond")), source);
        QCOMPARE(host.nomJeuCour, QStringLiteral("Profond"));
        QCOMPARE(testsupport::hiddenNamesIn(f.games()), QStringList {});
    }

    // On a disk that keeps no mode or time (a FAT stick), the export is
    // made all the same: a file's or a folder's mode or a time refused, its
    // bytes and names are whole, nothing hidden is left and nothing is said.
    void export_aRefusedModeOrTimeStillCopies_data()
    {
        // One row for each kind of refusal, since each goes through its own operation of the host.
        QTest::addColumn<QString>("refused");
        QTest::newRow("a file's mode") << "file mode";
        QTest::newRow("a folder's mode") << "folder mode";
        QTest::newRow("a time") << "time";
    }
    // The mode and the time are extras: when setting them is refused the copy still counts as
    // done, with the export folder remembered and no message.
    void export_aRefusedModeOrTimeStillCopies()
    {
        QFETCH(QString, refused);
        // The ACL below takes the group's and others' bits away from the
        // folders made, which the rule gives them under umask 022 (the
        // source's folders made under it too), not under 077.
        std::optional<testsupport::ScopedUmask> umask;
        // Has to come before the fixture is made, so that the source's folders get their modes
        // under the same umask.
        if (refused == u"folder mode")
            umask.emplace(022);
        Fixture f;
        QVERIFY(f.ok);
        QVERIFY(testsupport::addLatin1Names(f.games("Zoo")));
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = "Zoo";
        // Counts the refusals, to show below that the operation was really asked for.
        int refusals = 0;
        // Takes the place of either mode operation, since both are called with a descriptor and a
        // mode.
        const auto refuseMode = [&refusals](int, mode_t) {
            ++refusals;
            return false;
        };
        // A folder's mode is changed only where the folder made differs from
        // the rule's: here a default ACL of the target makes them differ.
        if (refused == u"folder mode" && !keepOthersOutOfNewFolders(f.path("Ailleurs")))
            QSKIP("The file system of the temporary folder takes no ACL.");
        // Replaces just the one operation named by the row; the other two work normally.
        if (refused == u"file mode")
            host.ops.setFileMode = refuseMode;
        else if (refused == u"folder mode")
            host.ops.setFolderMode = refuseMode;
        else
            host.ops.setTime = [&refusals](int, const timespec&) {
                ++refusals;
                return false;
            };
        testsupport::ScriptedDialogs dialogs;
        dialogs.files = { f.path("Ailleurs") };

        ExpDossJeu(host);

        QCOMPARE(messages(dialogs), QStringList {});
        // A copy that had not tried to set the mode or the time would otherwise pass without
        // testing anything.
        QVERIFY(refusals > 0);
        QCOMPARE(host.dossImpExp.absoluteFilePath(), f.path("Ailleurs"));
        // Compares names and bytes, not modes or times, as one of those was refused on purpose.
        QCOMPARE(testsupport::exactTreeOf(f.path("Ailleurs/Zoo")), testsupport::exactTreeOf(f.games("Zoo")));
        QCOMPARE(testsupport::hiddenNamesIn(f.path("Ailleurs")), QStringList {});
    }

    // A copy killed right after it moved a card game aside left it in its
    // work folder, its name free. The next export, import or duplicate to
    // that name puts it back before it looks: the user is asked about it as
    // about any card game there, and "Ne pas remplacer" keeps it whole.
    void exportImportDuplicate_askAboutWhatAKilledSwapMovedAside_data()
    {
        // copyThere tells whether the work folder also holds a finished copy. Either way the old
        // game must win over it.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("copyThere"); // the killed copy was complete
        QTest::newRow("export") << "export" << true;
        QTest::newRow("export, killed while copying") << "export" << false;
        QTest::newRow("import") << "import" << true;
        QTest::newRow("duplicate") << "duplicate" << true;
    }
    // The old game must be put back before the name is looked up. If the lookup came first, the
    // name would seem free and the user's game would be dropped with the leftovers.
    void exportImportDuplicate_askAboutWhatAKilledSwapMovedAside()
    {
        QFETCH(QString, command);
        QFETCH(bool, copyThere);
        const QString targetDir = command == u"export" ? QStringLiteral("Ailleurs/") : QStringLiteral("Supp/DurazEdezi/");
        const QString name = command == u"export" ? QStringLiteral("Zoo")
            : command == u"import"                ? QStringLiteral("Chats")
                                                  : QStringLiteral("Zoo Bis");
        const QString work = targetDir + ".bdx-swap-1/";
        // The old game has a card and a note of its own, which no copy of the source holds, so
        // that its return cannot be confused with a new copy.
        QStringList extra { "Ailleurs/Chats/Cartes/Chien-1.txt", work + "old/Cartes/Vieux-1.txt",
                            work + "old/note-utilisateur.txt" };
        if (copyThere)
            extra << work + "copy/Cartes/Chat-1.txt";
        Fixture f(extra);
        QVERIFY(f.ok);
        // The name recorded in the work folder tells where the old game belongs.
        QVERIFY(testsupport::writeFile(f.path(work + "name"), name.toUtf8()));
        // Checks the starting point: the name has to be free, as after a swap stopped between its
        // two moves.
        QVERIFY(!common::entryExists(f.path(targetDir + name)));
        const QStringList moved = treeOf(f.path(work + "old"));
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = "Zoo";
        testsupport::ScriptedDialogs dialogs;
        // Answer 2 is "Ne pas remplacer", so whatever stands under the name afterwards is what was
        // put back.
        dialogs.answers = { 2 };
        QString question = common::fillMarks(L::Txt_JeuExistRempl(), { name });
        if (command == u"export") {
            dialogs.files = { f.path("Ailleurs") };
            ExpDossJeu(host);
        } else if (command == u"import") {
            dialogs.files = { f.path("Ailleurs/Chats") };
            ImpDossJeu(host);
        } else {
            host.typed = { name };
            DupliqJeuC(host);
            // The naming dialog does not offer to replace, so the duplicate reports the name as
            // taken instead of asking.
            question = taken(name);
        }
        QCOMPARE(messages(dialogs), QStringList { question });
        QCOMPARE(treeOf(f.path(targetDir + name)), moved);
        // The work folder must be gone once its old game is back, including the finished copy in
        // the rows that had one.
        QCOMPARE(QDir(f.path(targetDir)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(QRegularExpression("^\\.")),
                 QStringList {});
        QCOMPARE(host.nomJeuCour, QStringLiteral("Zoo"));
    }

    // No answer is scripted for the folder dialogs, which stands for the user cancelling them.
    // Both commands must open their dialog and then end without a box or a beep.
    void exportImport_cancelledFolderDialogSaysNothing()
    {
        Fixture f;
        QVERIFY(f.ok);
        Host host;
        host.dossJeux = f.root();
        host.nomJeuCour = "Zoo";
        testsupport::ScriptedDialogs dialogs;
        ExpDossJeu(host);
        ImpDossJeu(host);
        QCOMPARE(dialogs.fileDialogs.size(), std::size_t(2));
        QVERIFY(dialogs.boxes.empty());
        QCOMPARE(m_beeper.count.load(), 0);
    }
};

// Runs with a QCoreApplication and so without a display: the commands reach the user through the
// scripted dialogs and the test host, and no widget is made.
QTEST_GUILESS_MAIN(TestGameFolders)
#include "tst_gamefolders.moc"
