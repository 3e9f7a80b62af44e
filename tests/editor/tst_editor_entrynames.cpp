// A card game named ":Zoo" holding a pair ":Lion", through every path of the
// editor that joins a name to its folder: the window opens, shows, saves and
// reformats it, and the File menu exports, imports, duplicates, renames,
// deletes and hands it to the game. To Qt a name that begins with ":" is a
// resource path, so a join that does not name the entry of its folder looks
// elsewhere: in the program's resources, or in the working directory, which
// some rows fill with entries of the same names.

#include "app/EditorTexts.h"
#include "app/WinNomDossJeu.h"

#include "FolderFixtures.h"
#include "FolderOps.h"
#include "GameRef.h"
#include "MessageTexts.h"
#include "PlatformDoubles.h"
#include "SmallCardGame.h"
#include "platform/Ticks.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using bdxcreator::WinMain;
using testsupport::treeOf;
namespace L = bdxcreator::Localisation;

namespace {

const QString kZoo = QStringLiteral(":Zoo");
const QString kNote = QStringLiteral("note-utilisateur.txt");

QString kErr()
{
    return L::Txt_ErrOpeSurDossJeu();
}

QString question(const QString& name)
{
    return common::fillMarks(L::Txt_JeuExistRempl(), {name});
}

// Makes a folder and the folders above it; path is absolute.
bool makeFolder(const QString& path)
{
    return QDir().mkpath(path);
}

// Types name into the naming dialog once it is up and presses OK; a name it
// refuses leaves it open, and Escape then closes it.
void nameInDialog(const QString& name)
{
    QTimer::singleShot(0, [name] {
        auto* dialog = qobject_cast<bdxcreator::WinNomDossJeu*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->EdFieldNomDossJeu()->setText(name);
        dialog->PushButtonOk()->click();
        if (dialog->isVisible())
            QTest::keyClick(dialog->EdFieldNomDossJeu(), Qt::Key_Escape);
    });
}

// The window shown on the games root holding the small card game ":Zoo",
// its last pair named ":Lion"; with a decoy, the working directory holds a
// ":Zoo" and a ":Zoo2" of its own while the window runs.
struct ZooWindow : testsupport::ShownWindow
{
    platform::ScopedSpeed speed{0.0};
    QString workingDir;

    explicit ZooWindow(bool decoy)
    {
        testsupport::writeSmallCardGame(f.jeux, kZoo);
        for (const char* card : {"P15-1.txt", "P15-2.txt"})
            QVERIFY(QFile::remove(cartes(QLatin1String(card))));
        QVERIFY(testsupport::writeFile(cartes(QStringLiteral(":Lion-1.txt")), "Lion\r"));
        QVERIFY(testsupport::writeFile(cartes(QStringLiteral(":Lion-2.txt")), "Lionne\r"));
        if (decoy) {
            const QString here = path(QStringLiteral("ici"));
            QVERIFY(testsupport::writeFile(here + QStringLiteral("/:Zoo/Cartes/:Lion-1.txt"), "leurre\r"));
            QVERIFY(makeFolder(here + QStringLiteral("/:Zoo2")));
            workingDir = QDir::currentPath();
            QVERIFY(QDir::setCurrent(here));
        }
        open(false);
        dialogs.boxes.clear();
        beeper.count = 0;
    }
    ~ZooWindow()
    {
        if (!workingDir.isEmpty())
            QDir::setCurrent(workingDir);
    }

    QString path(const QString& name) const { return QDir::cleanPath(f.dir.path()) + u'/' + name; }
    QString games(const QString& name) const { return QDir::cleanPath(f.jeux) + u'/' + name; }
    QString cartes(const QString& card) const { return games(kZoo) + QStringLiteral("/Cartes/") + card; }

    QStringList messages() const
    {
        QStringList list;
        for (const auto& box : dialogs.boxes)
            list << box.request.message;
        return list;
    }
};

} // namespace

class TestEditorEntryNames : public QObject
{
    Q_OBJECT
    testsupport::FakeScreen m_screen;
    testsupport::CannedHttp m_http;
    testsupport::FakeKeys m_keys;

private slots:
    // The window's own paths: listing, reading and showing ":Zoo" and its
    // pair ":Lion", saving the pair, reformatting the text cards, deleting
    // the card game, and handing it to the game.
    void window_paths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("opened, :Lion shown") << "opened";
        QTest::newRow(":Lion edited and saved") << "saved";
        QTest::newRow("text cards reformatted, :Lion's among them") << "reformatted";
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("dealt by Lancer Brindlex") << "launched";
    }
    void window_paths()
    {
        QFETCH(QString, path);
        ZooWindow z(true);
        WinMain& w = z.w;
        const QStringList decoy = treeOf(z.path(QStringLiteral("ici")));
        QCOMPARE(w.NomJeuCour, kZoo);
        QVERIFY(testsupport::rowsOf(w.PopupJeux()).contains(kZoo));
        z.show(QStringLiteral(":Lion"));
        QCOMPARE(w.texteTxtAreaC1(), QStringLiteral("Lion\r"));
        QCOMPARE(w.TexteC2, QStringLiteral("Lionne\r"));
        QVERIFY(z.dialogs.boxes.empty());

        if (path == u"saved") {
            w.BevButtEditTxt()->click();
            w.TxtAreaC1()->selectAll();
            QTest::keyClicks(w.TxtAreaC1(), QStringLiteral("Tigre"));
            w.BevButtEditTxt()->click();
            QVERIFY(w.DrapSauverCart1);
            z.dialogs.answers = {1};
            w.ActSauvF();
            // Asked as for any card file the save replaces.
            QCOMPARE(z.messages(),
                     QStringList{common::fillMarks(L::Txt_FichExistRempl(), {QStringLiteral(":Lion-1.txt"), kZoo})});
            QVERIFY(!w.DrapSauverCart1);
            QCOMPARE(testsupport::fileBytes(z.cartes(QStringLiteral(":Lion-1.txt"))), QByteArray("Tigre\r"));
            QCOMPARE(testsupport::fileBytes(z.cartes(QStringLiteral(":Lion-2.txt"))), QByteArray("Lionne\r"));
        } else if (path == u"reformatted") {
            // A size of the card shown that every text card takes in its header.
            w.EdTailleTextCart1 = 20;
            z.dialogs.answers = {1};
            QVERIFY(bdxcreator::app()->_FichierReFormatCtext_Action());
            QCOMPARE(z.messages().size(), 1);
            const QByteArray lion = testsupport::fileBytes(z.cartes(QStringLiteral(":Lion-1.txt")));
            const QByteArray other = testsupport::fileBytes(z.cartes(QStringLiteral("P00-1.txt")));
            QVERIFY2(other.startsWith('#'), other.constData());
            QCOMPARE(lion, other.left(other.indexOf('\r') + 1) + "Lion\r");
        } else if (path == u"deleted") {
            z.dialogs.answers = {2};
            QVERIFY(bdxcreator::app()->_FichierSuppJeuC_Action());
            // The question, then the empty games root's own message.
            QCOMPARE(z.messages(), (QStringList{common::fillMarks(L::Txt_SurEffJeuC(), {kZoo}), L::Txt_CreerUnJeuC()}));
            QVERIFY(!common::entryExists(z.games(kZoo)));
            QVERIFY(!testsupport::rowsOf(w.PopupJeux()).contains(kZoo));
        } else if (path == u"launched") {
            testsupport::RecordingLauncher launcher;
            const QString program = z.path(QStringLiteral("bin/Brindlex"));
            QVERIFY(testsupport::writeFile(program, "#!/bin/sh\n"));
            QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            bdxcreator::app()->BdxJeu = QFileInfo(program);
            z.dialogs.answers = {1};
            QVERIFY(bdxcreator::app()->_FichierLanceBdxJeu_Action());
            QCOMPARE(z.messages(), QStringList{L::Txt_TestJeuDsBdx()});
            QCOMPARE(launcher.programs, QList<QStringList>{QStringList{program}});
            // What is handed over names the games root's ":Zoo".
            const common::HandOver read = common::parseHandOver(QGuiApplication::clipboard()->text());
            QCOMPARE(read.status, common::HandOverStatus::Accepted);
            QCOMPARE(common::RetNomJeuSon(read.reference, true), kZoo);
            QCOMPARE(common::outsideReferenceFolder(read.reference), z.games(kZoo));
        }
        QVERIFY2(z.dialogs.plainMessages.isEmpty(), qPrintable(z.dialogs.plainMessages.join(u'|')));
        QCOMPARE(treeOf(z.path(QStringLiteral("ici"))), decoy);
    }

    // Exported into a folder, or imported into the games root, over an
    // existing ":Zoo" that holds the user's note: the question comes, "Ne
    // pas remplacer" and Escape keep the old one whole, "Remplacer" replaces
    // it and says nothing more. When the old one, the card game shown,
    // cannot be wholly removed (its ":Lion-1.txt" stays), the replacement is
    // impossible: what is left of it is back under its name, nothing of the
    // copy is left, and the window reads it again and shows what it holds.
    // When the copy cannot take the name and the old one cannot go back
    // under it, the window's reading of the games folder puts it back whole.
    void exportImport_askBeforeReplacing_data()
    {
        QTest::addColumn<bool>("exporting");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("failing"); // "removal", "rename" or none
        for (const bool exporting : {true, false}) {
            const char* command = exporting ? "exported" : "imported";
            QTest::addRow("%s, Ne pas remplacer", command) << exporting << 2 << QString();
            QTest::addRow("%s, Escape", command) << exporting << 0 << QString();
            QTest::addRow("%s, Remplacer", command) << exporting << 1 << QString();
        }
        QTest::newRow("imported, Remplacer, the old one not wholly removed") << false << 1 << "removal";
        QTest::newRow("imported, Remplacer, no rename to the name, the old one left aside")
            << false << 1 << "rename";
    }
    void exportImport_askBeforeReplacing()
    {
        QFETCH(bool, exporting);
        QFETCH(int, answer);
        QFETCH(QString, failing);
        ZooWindow z(false);
        struct NoHooks
        {
            ~NoHooks() { bdxcreator::app()->gameFolderHooks.folderOps = {}; }
        } noHooks;
        common::FolderSwapOps& ops = bdxcreator::app()->gameFolderHooks.folderOps;
        if (failing == u"removal") {
            ops.deleteEntry = testsupport::deletionRefusing(":Lion-1.txt");
        } else if (failing == u"rename") {
            // Neither the copy nor the old one moved aside takes the name.
            ops.rename = testsupport::renameByPaths([](const QString& from, const QString& to) {
                return QFileInfo(to).fileName() != kZoo && common::renameEntry(from, to);
            });
        }
        // The ":Zoo" asked about, with the user's note, and the one copied.
        const QString old = exporting ? z.path(QStringLiteral("Exports2/:Zoo")) : z.games(kZoo);
        const QString source = exporting ? z.games(kZoo) : z.path(QStringLiteral("Ailleurs/:Zoo"));
        QVERIFY(testsupport::writeFile(old + u'/' + kNote, "à moi\n"));
        if (exporting) {
            QVERIFY(makeFolder(old + QStringLiteral("/Cartes")));
        } else {
            testsupport::writeSmallCardGame(z.path(QStringLiteral("Ailleurs")), kZoo);
            QVERIFY(testsupport::writeFile(source + QStringLiteral("/Cartes/P15-1.txt"), "Ours\r"));
        }
        const QStringList before = treeOf(old);
        const QStringList copied = treeOf(source);
        z.dialogs.files = {exporting ? z.path(QStringLiteral("Exports2")) : source};
        z.dialogs.answers = {qint16(answer)};

        QVERIFY(exporting ? bdxcreator::app()->_FichierExpDossJeu_Action()
                          : bdxcreator::app()->_FichierImpDossJeu_Action());

        if (failing == u"removal") {
            // The reading's own message on the one card left comes last.
            QCOMPARE(z.messages(), (QStringList{question(kZoo), kErr() + "\n \n" + L::Txt_Rempl_Imposs(),
                                                common::fillMarks(::Localisation::Txt_ErreurNbCartes(), {"1"})}));
            QCOMPARE(treeOf(old), (QStringList{"Cartes/", "Cartes/:Lion-1.txt"}));
            const QStringList rows = testsupport::rowsOf(z.w.PopupCartes());
            QVERIFY2(rows.contains(QStringLiteral(":Lion")), qPrintable(rows.join(u'|')));
            QVERIFY2(rows.filter(QRegularExpression(QStringLiteral("^P\\d\\d$"))).isEmpty(), qPrintable(rows.join(u'|')));
        } else if (failing == u"rename") {
            QCOMPARE(z.messages(), (QStringList{question(kZoo), kErr()}));
            QCOMPARE(treeOf(old), before);
            const QStringList rows = testsupport::rowsOf(z.w.PopupCartes());
            QVERIFY2(rows.contains(QStringLiteral(":Lion")), qPrintable(rows.join(u'|')));
        } else if (answer == 1) {
            QCOMPARE(z.messages(), QStringList{question(kZoo)});
            QCOMPARE(treeOf(old), copied);
            // The imported card game is the one the window shows now.
            QCOMPARE(testsupport::rowsOf(z.w.PopupCartes()).contains(QStringLiteral(":Lion")), exporting);
        } else {
            QCOMPARE(z.messages(), QStringList{question(kZoo)});
            QCOMPARE(treeOf(old), before);
            QCOMPARE(testsupport::fileBytes(old + u'/' + kNote), QByteArray("à moi\n"));
        }
        const QString target = exporting ? z.path(QStringLiteral("Exports2")) : QDir::cleanPath(z.f.jeux);
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(
                     QRegularExpression(QStringLiteral("^\\."))),
                 QStringList{});
        QCOMPARE(z.w.NomJeuCour, kZoo);
    }

    // What is refused for any name is refused for ":Zoo": an export into a
    // folder inside it, an export over a ":Zoo" that leads to the folder
    // holding the games root, and an import over an entry of the games root
    // that leads to the folder holding the source. Nothing changes.
    void exportImport_refused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("export into a folder inside :Zoo") << "inside";
        QTest::newRow("export over a :Zoo leading to the folder of the games root") << "over the root";
        QTest::newRow("import over a :Ext of the games root leading to the source's folder") << "over the source";
    }
    void exportImport_refused()
    {
        QFETCH(QString, path);
        ZooWindow z(false);
        if (path == u"inside") {
            z.dialogs.files = {z.games(QStringLiteral(":Zoo/Cartes"))};
        } else if (path == u"over the root") {
            QVERIFY(makeFolder(z.path(QStringLiteral("Exports3"))));
            QVERIFY(QFile::link(QDir::cleanPath(z.f.dir.path()), z.path(QStringLiteral("Exports3/:Zoo"))));
            z.dialogs.files = {z.path(QStringLiteral("Exports3"))};
        } else {
            QVERIFY(testsupport::writeFile(z.path(QStringLiteral("Ailleurs/:Ext/Cartes/Ours-1.txt")), "Ours\r"));
            QVERIFY(QFile::link(z.path(QStringLiteral("Ailleurs")), z.games(QStringLiteral(":Ext"))));
            z.dialogs.files = {z.path(QStringLiteral("Ailleurs/:Ext"))};
        }
        const QStringList before = treeOf(z.f.dir.path());
        z.dialogs.answers = {1, 1};

        QVERIFY(path == u"over the source" ? bdxcreator::app()->_FichierImpDossJeu_Action()
                                           : bdxcreator::app()->_FichierExpDossJeu_Action());

        QCOMPARE(z.messages(), QStringList{kErr()});
        QCOMPARE(treeOf(z.f.dir.path()), before);
        QCOMPARE(z.w.NomJeuCour, kZoo);
    }

    // The naming dialog's commands on ":Zoo" and to ":Zoo2", with the working
    // directory holding both names: each is done in the games root; a name
    // that an entry beside the games root bears is reserved, whatever the
    // working directory holds.
    void naming_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after"); // the current card game after
        QTest::newRow("new :Zoo2") << "new" << ":Zoo2" << ":Zoo2";
        QTest::newRow("duplicated to :Zoo2") << "duplicate" << ":Zoo2" << ":Zoo2";
        QTest::newRow("renamed to :Zoo2") << "rename" << ":Zoo2" << ":Zoo2";
        QTest::newRow("new :Voisin, the name of an entry beside the games root") << "new" << ":Voisin" << ":Zoo";
    }
    void naming()
    {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        ZooWindow z(true);
        QVERIFY(makeFolder(z.path(QStringLiteral(":Voisin"))));
        const QStringList zoo = treeOf(z.games(kZoo));
        const QStringList decoy = treeOf(z.path(QStringLiteral("ici")));
        nameInDialog(typed);

        bdxcreator::App* a = bdxcreator::app();
        QVERIFY(command == u"new"         ? a->_FichierNouvJeuC_Action()
                    : command == u"duplicate" ? a->_FichierDupliqJeuC_Action()
                                              : a->_FichierRenomJeuC_Action());

        QCOMPARE(z.w.NomJeuCour, after);
        if (after == kZoo) {
            QCOMPARE(z.messages(),
                     QStringList{kErr() + QStringLiteral("\n \n") + common::fillMarks(L::Txt_NomJeuReserv(), {typed})});
            QVERIFY(!common::entryExists(z.games(typed)));
        } else {
            QVERIFY2(z.dialogs.boxes.empty(), qPrintable(z.messages().join(u'|')));
            QCOMPARE(treeOf(z.games(typed)), command == u"new" ? QStringList{QStringLiteral("Cartes/")} : zoo);
            QCOMPARE(common::entryExists(z.games(kZoo)), command != u"rename");
            QVERIFY(testsupport::rowsOf(z.w.PopupJeux()).contains(typed));
        }
        QCOMPARE(treeOf(z.path(QStringLiteral("ici"))), decoy);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bdxcreator::App application(argc, argv);
    application._ApplicationAddMenuHandlers();
    TestEditorEntryNames test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_entrynames.moc"
