// The import of a tab-separated text file on the application object: the
// questions answered by the scripted dialogs, the naming dialog by a stand-in
// that confirms the proposed name (or cancels), or shown for real.

#include "app/App.h"
#include "app/EditorTexts.h"
#include "app/FileTypes.h"
#include "app/WinNomDossJeu.h"

#include "CardGameFormat.h"
#include "FakeWindowHost.h"
#include "Fncts/Flags.h"
#include "FolderFixtures.h"
#include "Cleaning.h"
#include "FolderOps.h"
#include "MessageTexts.h"
#include "TextCardAutoSize.h"
#include "PlatformDoubles.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <filesystem>

using namespace bdxcreator;

namespace {

class FakeWindow final : public FakeWindowHost
{
public:
    FakeWindow() { game = QStringLiteral("Zoo"); }
};

// The naming dialog: records each request and what its OK is to do with a
// free name; confirms the proposed name (making nothing, as the real dialog
// does for the import) until cancelAt requests were seen. With realDialog
// the naming dialog itself is shown, and its OK or Annuler pressed.
class TestApp final : public App
{
public:
    using App::App;
    FakeWindow* window = nullptr;
    QStringList requests;
    QList<NamingUse> uses;
    int cancelAt = -1; // index of the request that is cancelled
    bool realDialog = false;

    void ShowWinNomDossJeu(NamingUse use) override
    {
        requests << ThrPt1;
        uses << use;
        const bool cancel = requests.size() - 1 == cancelAt;
        if (realDialog) {
            QTimer::singleShot(0, [cancel] {
                auto* dialog = qobject_cast<WinNomDossJeu*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                if (!cancel)
                    dialog->PushButtonOk()->click();
                // A refused name (or a cancel) must not leave the test waiting.
                if (dialog->isVisible())
                    dialog->PushButtonAnnul()->click();
            });
            App::ShowWinNomDossJeu(use);
            return;
        }
        if (!cancel)
            window->game = QString(ThrPt1).section(u'\t', 1);
    }
};

TestApp* testApp()
{
    return static_cast<TestApp*>(app());
}

QByteArray linesOf(int count, bool finalLineEnd)
{
    QByteArray content;
    for (int i = 1; i <= count; ++i) {
        content += "a" + QByteArray::number(i) + "\tb" + QByteArray::number(i);
        if (i < count || finalLineEnd)
            content += "\n";
    }
    return content;
}

// Every entry of folder, hidden ones included, sorted.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The names folder would hold after a kill now and the next cleaning: a copy
// of it, cleaned as the next listing of a games root cleans it.
QStringList killedThenCleaned(const QString& folder)
{
    QTemporaryDir scratch;
    const QString copy = scratch.filePath("root");
    std::error_code error;
    std::filesystem::copy(folder.toStdString(), copy.toStdString(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                          error);
    if (error)
        return { QString::fromStdString(error.message()) };
    common::cleanLeftovers(copy, common::CleanScope::GamesFolder);
    return namesIn(copy);
}

} // namespace

class TestTextImportApp : public QObject
{
    Q_OBJECT

    FakeWindow m_window;
    std::unique_ptr<QTemporaryDir> m_dir;

    QString root() const { return m_dir->filePath("Jeux"); }
    QString cards(const QString& game) const { return root() + "/" + game + "/Cartes"; }
    QString writeInput(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(content);
        return path;
    }
    QStringList cardFiles(const QString& game) const
    {
        return QDir(cards(game)).entryList(QDir::Files, QDir::Name);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(m_dir->filePath("Jeux/Zoo/Cartes")));
        m_window = FakeWindow();
        testApp()->window = &m_window;
        testApp()->requests.clear();
        testApp()->uses.clear();
        testApp()->cancelAt = -1;
        testApp()->realDialog = false;
        app()->setWindowHost(&m_window);
        app()->DossJeux = QFileInfo(root());
        app()->DossFichImpTxt = QFileInfo(m_dir->path());
        app()->shownTextCard = nullptr;
        app()->gameFolderHooks.setNomJeuCour = [this](const QString& name) {
            m_window.calls << "NomJeuCour " + name;
            m_window.game = name;
        };
        app()->gameFolderHooks.FairePopJeux = [this](bool usable) {
            m_window.calls << QStringLiteral("FairePopJeux %1").arg(usable);
        };
    }

    void cleanup()
    {
        app()->setWindowHost(nullptr);
        app()->gameFolderHooks = {};
        app()->shownTextCard = nullptr;
    }

    // Games made from files of several sizes: the names proposed, the pairs
    // of each game and the counts of the follow-up questions.
    void gamesPerSixteenLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("finalLineEnd");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QList<int>>("pairs");
        QTest::addColumn<QStringList>("followUps");
        QTest::newRow("16 lines") << 16 << false << QStringList { "+\tmots" } << QList<int> { 16 } << QStringList {};
        // The file's final line end makes no seventeenth, empty pair.
        QTest::newRow("16 lines and a line end") << 16 << true << QStringList { "+\tmots" } << QList<int> { 16 }
                                                 << QStringList {};
        QTest::newRow("17 lines and a line end")
            << 17 << true << QStringList { "+\tmots-01", "+\tmots-02" } << QList<int> { 16, 1 } << QStringList { "1" };
        QTest::newRow("40 lines") << 40 << false << QStringList { "+\tmots-01", "+\tmots-02", "+\tmots-03" }
                                  << QList<int> { 16, 16, 8 } << QStringList { "24", "8" };
    }
    void gamesPerSixteenLines()
    {
        QFETCH(int, lines);
        QFETCH(bool, finalLineEnd);
        QFETCH(QStringList, requests);
        QFETCH(QList<int>, pairs);
        QFETCH(QStringList, followUps);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        dialogs.answers = { 1, 1, 1 };
        dialogs.files = { writeInput("mots.txt", linesOf(lines, finalLineEnd)) };

        app()->ImpFichText();

        QCOMPARE(testApp()->requests, requests);
        QCOMPARE(int(dialogs.boxes.size()), requests.size());
        for (int i = 0; i < followUps.size(); ++i) {
            const QString text = dialogs.boxes[size_t(i + 1)].request.message;
            QVERIFY2(text.startsWith(bdxcreator::Localisation::Txt_ImpFichText2().section(QStringLiteral("¿%"), 0, 0) + followUps[i]
                                     + " "),
                     qPrintable(text));
        }
        int line = 1;
        for (int g = 0; g < pairs.size(); ++g) {
            const QString game = requests[g].section(u'\t', 1);
            QCOMPARE(cardFiles(game).size(), 2 * pairs[g]);
            for (int p = 1; p <= pairs[g]; ++p, ++line) {
                const QString pair = cards(game) + "/" + bdxcreator::Localisation::Txt_Paire() + QString::asprintf("%02d", p);
                const QByteArray one = line <= lines ? "a" + QByteArray::number(line) + "\r" : QByteArray("\r");
                const QByteArray two = line <= lines ? "b" + QByteArray::number(line) + "\r" : QByteArray("\r");
                QCOMPARE(testsupport::fileBytes(pair + "-1.txt"), one);
                QCOMPARE(testsupport::fileBytes(pair + "-2.txt"), two);
            }
        }
        QCOMPARE(m_window.calls.last(), "FairePopJeux 1");
        QCOMPARE(m_window.calls[m_window.calls.size() - 2], "NomJeuCour \\" + requests.last().section(u'\t', 1));
        QCOMPARE(beeper.count.load(), 0);
        QCOMPARE(app()->DossFichImpTxt.absoluteFilePath(), QFileInfo(m_dir->path()).absoluteFilePath());
    }

    // The File-menu handler imports only while its item is enabled, and
    // reports the command handled either way.
    void handlerRunsTheImportWhenEnabled_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }
    void handlerRunsTheImportWhenEnabled()
    {
        QFETCH(bool, enabled);
        testsupport::ScriptedDialogs dialogs;
        dialogs.answers = { 3 };
        Fncts::DrapMenu = enabled;
        app()->Event_EnableMenuItems();
        QVERIFY(app()->_FichierImpFichText_Action());
        QCOMPARE(int(dialogs.boxes.size()), enabled ? 1 : 0);
        QCOMPARE(m_window.calls, enabled ? QStringList { "VrifCartesSauvees" } : QStringList {});
        Fncts::DrapMenu = true;
    }

    // An empty file is one empty line: one game of one pair of empty cards;
    // so is a file of a lone line end.
    void emptyFileMakesOneEmptyPair_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
    }
    void emptyFileMakesOneEmptyPair()
    {
        QFETCH(QByteArray, content);
        testsupport::ScriptedDialogs dialogs;
        dialogs.answers = { 1 };
        dialogs.files = { writeInput("vide.txt", content) };
        app()->ImpFichText();
        QCOMPARE(testApp()->requests, QStringList { "+\tvide" });
        QCOMPARE(cardFiles("vide"), (QStringList { bdxcreator::Localisation::Txt_Paire() + "01-1.txt",
                                                   bdxcreator::Localisation::Txt_Paire() + "01-2.txt" }));
        QCOMPARE(testsupport::fileBytes(cards("vide") + "/" + bdxcreator::Localisation::Txt_Paire() + "01-1.txt"), QByteArray("\r"));
    }

    // The cells of a line, the suffixes of each answer, and the name proposed.
    void cellsSuffixesAndNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint16>("answer");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QByteArray>("card1");
        QTest::addColumn<QByteArray>("card2");
        QTest::newRow("three fields") << "t.txt" << QByteArray("a\tb\tc") << qint16(1) << "+\tt" << QByteArray("a\r")
                                      << QByteArray("b\r");
        QTest::newRow("no tab, ordered") << "t.txt" << QByteArray("a b") << qint16(2) << "+\tt"
                                         << QByteArray("a b\r") << QByteArray("\r");
        QTest::newRow("escape counts as ordered")
            << "t.txt" << QByteArray("x\ty") << qint16(0) << "+\tt" << QByteArray("x\r") << QByteArray("y\r");
        QTest::newRow("two dots") << "mots.anglais.txt" << QByteArray("x\ty") << qint16(1) << "+\tmots.anglais"
                                  << QByteArray("x\r") << QByteArray("y\r");
        QTest::newRow("no dot") << "liste" << QByteArray("x\ty") << qint16(1) << "+\tliste" << QByteArray("x\r")
                                << QByteArray("y\r");
    }
    void cellsSuffixesAndNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(qint16, answer);
        QFETCH(QString, request);
        QFETCH(QByteArray, card1);
        QFETCH(QByteArray, card2);
        testsupport::ScriptedDialogs dialogs;
        dialogs.answers = { answer };
        dialogs.files = { writeInput(fileName, content) };

        app()->ImpFichText();

        QCOMPARE(testApp()->requests, QStringList { request });
        const bool ordered = answer != 1;
        const QString pair = cards(request.section(u'\t', 1)) + "/" + bdxcreator::Localisation::Txt_Paire() + "01";
        QCOMPARE(testsupport::fileBytes(pair + (ordered ? "-A.txt" : "-1.txt")), card1);
        QCOMPARE(testsupport::fileBytes(pair + (ordered ? "-B.txt" : "-2.txt")), card2);
        QCOMPARE(dialogs.fileDialogs.size(), size_t(1));
        QCOMPARE(dialogs.fileDialogs[0].request.filter, FileTypes::QueText().dialogFilter());
    }

    // Cancel, no file or an unreadable file at the opening: nothing made,
    // the games list left alone.
    void nothingDoneAtTheOpening_data()
    {
        QTest::addColumn<qint16>("answer");
        QTest::addColumn<bool>("chooseFile");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("beeps");
        QTest::newRow("cancel") << qint16(3) << true << true << QByteArray("a\tb") << 0;
        QTest::newRow("no file chosen") << qint16(1) << false << true << QByteArray("a\tb") << 0;
        QTest::newRow("unreadable") << qint16(1) << true << false << QByteArray() << 1;
        QTest::newRow("more than 32768 lines") << qint16(1) << true << true << QByteArray(32769, '\n') << 1;
    }
    void nothingDoneAtTheOpening()
    {
        QFETCH(qint16, answer);
        QFETCH(bool, chooseFile);
        QFETCH(bool, readable);
        QFETCH(QByteArray, content);
        QFETCH(int, beeps);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        dialogs.answers = { answer, 1 };
        if (chooseFile)
            dialogs.files = { readable ? writeInput("mots.txt", content) : m_dir->filePath("missing.txt") };
        const QFileInfo before = app()->DossFichImpTxt;

        app()->ImpFichText();

        QVERIFY(testApp()->requests.isEmpty());
        QCOMPARE(m_window.calls, QStringList { "VrifCartesSauvees" });
        QCOMPARE(dialogs.fileDialogs.size(), size_t(answer == 3 ? 0 : 1));
        QCOMPARE(beeper.count.load(), beeps);
        QCOMPARE(int(dialogs.boxes.size()), 1 + beeps);
        if (beeps)
            QCOMPARE(dialogs.boxes.back().request.message, bdxcreator::Localisation::Txt_ErrOpeSurDossJeu());
        QCOMPARE(app()->DossFichImpTxt, before);
        QCOMPARE(QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList { "Zoo" });
    }

    // Cancel at a follow-up question or in the naming dialog: the games made
    // stay and the last of them is opened; answers choose suffixes per game.
    void laterCancelKeepsGames_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("opened");
        QTest::newRow("cancel at the follow-up")
            << QList<int> { 2, 3 } << -1 << QStringList { "+\tmots-01" } << "mots-01";
        QTest::newRow("naming cancelled") << QList<int> { 2, 1 } << 1
                                          << QStringList { "+\tmots-01", "+\tmots-02" } << "mots-01";
        QTest::newRow("first naming cancelled")
            << QList<int> { 1 } << 0 << QStringList { "+\tmots-01" } << "Zoo";
    }
    void laterCancelKeepsGames()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, cancelAt);
        QFETCH(QStringList, requests);
        QFETCH(QString, opened);
        testsupport::ScriptedDialogs dialogs;
        for (int a : answers)
            dialogs.answers.push_back(qint16(a));
        dialogs.files = { writeInput("mots.txt", linesOf(20, false)) };
        testApp()->cancelAt = cancelAt;

        app()->ImpFichText();

        QCOMPARE(testApp()->requests, requests);
        QCOMPARE(m_window.calls, (QStringList { "VrifCartesSauvees", "NomJeuCour \\" + opened, "FairePopJeux 1" }));
        if (opened != "Zoo") {
            QCOMPARE(cardFiles(opened).size(), 32);
            QVERIFY(QFile::exists(cards(opened) + "/" + bdxcreator::Localisation::Txt_Paire() + "16-B.txt"));
        }
        QVERIFY(!QFile::exists(root() + "/mots-02"));
    }

    // A card that cannot be written (a full disk): SauvTxt's one message, no
    // further question; the card game being written is dropped whole, those
    // made before stay, and the import ends as a cancel does.
    void writeFailureEndsTheImport_data()
    {
        QTest::addColumn<int>("longLine"); // 1-based, its text too long to be written
        QTest::addColumn<int>("longCell");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("opened"); // the current game before the failed one
        QTest::newRow("card 1 of the second pair") << 2 << 1 << QStringList { "+\tmots-01" } << "Zoo";
        QTest::newRow("card 2 in the second game")
            << 19 << 2 << QStringList { "+\tmots-01", "+\tmots-02" } << "mots-01";
    }
    void writeFailureEndsTheImport()
    {
        QFETCH(int, longLine);
        QFETCH(int, longCell);
        QFETCH(QStringList, requests);
        QFETCH(QString, opened);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        dialogs.answers = { 1, 1, 1 };
        QList<QByteArray> lines = linesOf(20, false).split('\n');
        const QByteArray longText(300, 'x');
        lines[longLine - 1] = longCell == 1 ? longText + "\tb" : "a\t" + longText;
        dialogs.files = { writeInput("mots.txt", lines.join('\n')) };

        // Above every other card and each card's commit record, below the long card.
        testsupport::ScopedFileSizeLimit limit(256);
        QVERIFY(limit.isSet());
        app()->ImpFichText();
        QVERIFY(limit.restore());

        QCOMPARE(testApp()->requests, requests);
        QCOMPARE(int(dialogs.boxes.size()), requests.size());
        QCOMPARE(dialogs.plainMessages,
                 QStringList { "Error ! Please contact the authors, SauvTxt\nProblem while writing file!" });
        QCOMPARE(beeper.count.load(), 3);
        const QStringList kept = opened == "Zoo" ? QStringList { "Zoo" } : QStringList { "Zoo", opened };
        QCOMPARE(namesIn(root()), kept);
        if (opened != "Zoo")
            QCOMPARE(cardFiles(opened).size(), 32);
        QCOMPARE(m_window.calls,
                 (QStringList { "VrifCartesSauvees", "NomJeuCour " + opened, "NomJeuCour \\" + opened, "FairePopJeux 1" }));
    }

    // Each card game is built under a hidden name, the naming dialog making
    // nothing: while its cards are written no entry bears its name, and a
    // kill at any write leaves only what the next cleaning keeps, the games
    // already made.
    void gamesBuiltUnderAHiddenName()
    {
        testsupport::ScriptedDialogs dialogs;
        dialogs.answers = { 1, 1 };
        dialogs.files = { writeInput("mots.txt", linesOf(17, true)) };
        testApp()->realDialog = true;
        int writes = 0;
        QStringList faults;
        const auto checked = [&](const std::function<bool(const QString&, const QByteArray&)>& write) {
            return [&, write](const QString& path, const QByteArray& content) {
                ++writes;
                const QStringList names = namesIn(root());
                if (names.contains(m_window.game) || names.filter(QRegularExpression("^\\.bdx-swap-\\d+$")).size() != 1)
                    faults << QStringLiteral("write %1: %2").arg(writes).arg(names.join(u' '));
                const QStringList games = names.filter(QRegularExpression("^[^.]"));
                if (killedThenCleaned(root()) != games)
                    faults << QStringLiteral("kill at write %1").arg(writes);
                return write(path, content);
            };
        };
        app()->gameFolderHooks.swapOps.writeNew = checked(common::defaultSwapOps().writeNew);
        app()->gameFolderHooks.swapOps.writeRecord = checked(common::defaultSwapOps().writeRecord);

        app()->ImpFichText();

        QCOMPARE(faults, QStringList {});
        // Each card: its staged file, then its commit's record.
        QCOMPARE(writes, 2 * 34);
        QCOMPARE(testApp()->requests, (QStringList { "+\tmots-01", "+\tmots-02" }));
        QCOMPARE(testApp()->uses, (QList<NamingUse> { NamingUse::NameOnly, NamingUse::NameOnly }));
        QCOMPARE(namesIn(root()), (QStringList { "Zoo", "mots-01", "mots-02" }));
        QCOMPARE(cardFiles("mots-01").size(), 32);
        QCOMPARE(cardFiles("mots-02").size(), 2);
        QCOMPARE(m_window.calls.mid(m_window.calls.size() - 2), (QStringList { "NomJeuCour \\mots-02", "FairePopJeux 1" }));
        QCOMPARE(dialogs.boxes.size(), size_t(2));
    }

    // The name taken by someone else while the cards were written: the
    // naming dialog's refusal, the work removed, the entry of that name left
    // as it is, the games made before kept, and the import ended as a cancel.
    void nameTakenMeanwhile_endsTheImport_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("opened");
        QTest::newRow("first game") << "mots-01" << "Zoo";
        QTest::newRow("second game") << "mots-02" << "mots-01";
    }
    void nameTakenMeanwhile_endsTheImport()
    {
        QFETCH(QString, taken);
        QFETCH(QString, opened);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        dialogs.answers = { 1, 1, 1 };
        dialogs.files = { writeInput("mots.txt", linesOf(40, false)) };
        const QString theirs = root() + "/" + taken + "/notes.txt";
        app()->gameFolderHooks.swapOps.writeNew = [&](const QString& path, const QByteArray& content) {
            if (m_window.game == taken && !QFile::exists(theirs))
                testsupport::writeFile(theirs, "theirs");
            return common::defaultSwapOps().writeNew(path, content);
        };

        app()->ImpFichText();

        const int games = taken == "mots-01" ? 1 : 2;
        QCOMPARE(testApp()->requests.size(), games);
        QCOMPARE(int(dialogs.boxes.size()), games + 1);
        QCOMPARE(dialogs.boxes.back().request.message,
                 bdxcreator::Localisation::Txt_ErrOpeSurDossJeu() + "\n \n"
                     + common::fillMarks(bdxcreator::Localisation::Txt_JeuExistDeja(), { taken }));
        QCOMPARE(beeper.count.load(), 1);
        QCOMPARE(namesIn(root()), games == 1 ? (QStringList { "Zoo", "mots-01" })
                                             : (QStringList { "Zoo", "mots-01", "mots-02" }));
        QCOMPARE(testsupport::treeOf(root() + "/" + taken), QStringList { "notes.txt" });
        if (games == 2)
            QCOMPARE(cardFiles("mots-01").size(), 32);
        QCOMPARE(m_window.calls,
                 (QStringList { "VrifCartesSauvees", "NomJeuCour " + opened, "NomJeuCour \\" + opened, "FairePopJeux 1" }));
    }

    // The keys are read at the opening question only; the ordering is asked
    // anew for each game.
    void followUpKeepsKeysAndAsksOrderAgain()
    {
        testsupport::ScriptedDialogs dialogs;
        testsupport::FakeKeys keys;
        dialogs.answers = { 2, 1 };
        dialogs.duringNextBox = [&] {
            dialogs.duringNextBox = [&] { keys.setModifiers(Qt::MetaModifier); };
        };
        dialogs.files = { writeInput("mots.txt", linesOf(16, true) + "  un  deux\ttrois") };

        app()->ImpFichText();

        QCOMPARE(int(dialogs.boxes.size()), 2);
        QCOMPARE(cardFiles("mots-01").size(), 32);
        QVERIFY(QFile::exists(cards("mots-01") + "/" + bdxcreator::Localisation::Txt_Paire() + "16-B.txt"));
        const QString pair = cards("mots-02") + "/" + bdxcreator::Localisation::Txt_Paire() + "01";
        QCOMPARE(cardFiles("mots-02").size(), 2);
        QCOMPARE(testsupport::fileBytes(pair + "-1.txt"), QByteArray("  un  deux\r"));
        QCOMPARE(testsupport::fileBytes(pair + "-2.txt"), QByteArray("trois\r"));
    }

    // The keys held at the opening question: the OS key puts one word per
    // line whatever card is shown; a shown text card on a pair row gives its
    // header to every card, or with Shift an automatic size each.
    void fittingKeys_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("textCard");
        QTest::addColumn<bool>("pairRow");
        QTest::addColumn<bool>("autoSize");
        QTest::addColumn<QByteArray>("card1");
        QTest::addColumn<QByteArray>("card2");
        const QByteArray plain1 = "  un  deux\r";
        const QByteArray plain2 = "trois quatre \r";
        QTest::newRow("no card, no key") << 0 << false << false << false << plain1 << plain2;
        QTest::newRow("no card, OS key") << int(Qt::MetaModifier) << false << false << false
                                         << QByteArray("un\rdeux\r") << QByteArray("trois\rquatre\r");
        QTest::newRow("no card, Shift") << int(Qt::ShiftModifier) << false << false << false << plain1 << plain2;
        QTest::newRow("no card, Ctrl and Alt")
            << int(Qt::ControlModifier | Qt::AltModifier) << false << false << false << plain1 << plain2;
        QTest::newRow("text card on the notice row") << 0 << true << false << false << plain1 << plain2;
        QTest::newRow("text card on a pair") << 0 << true << true << false << plain1 << plain2;
        QTest::newRow("text card on a pair, Shift") << int(Qt::ShiftModifier) << true << true << true << plain1 << plain2;
        QTest::newRow("Shift wins over the OS key")
            << int(Qt::ShiftModifier | Qt::MetaModifier) << true << true << true << plain1 << plain2;
    }
    void fittingKeys()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, textCard);
        QFETCH(bool, pairRow);
        QFETCH(bool, autoSize);
        QFETCH(QByteArray, card1);
        QFETCH(QByteArray, card2);
        testsupport::ScriptedDialogs dialogs;
        testsupport::FakeKeys keys;
        keys.setModifiers(Qt::KeyboardModifiers(modifiers));
        dialogs.answers = { 1 };
        dialogs.files = { writeInput("mots.txt", "  un  deux\ttrois quatre ") };
        const common::TextCardHeader shown { 20, true, true, QColor(255, 0, 0) };
        if (textCard)
            app()->shownTextCard = [pairRow, shown] {
                App::ShownTextCard card;
                card.shown = true;
                card.pairRow = pairRow;
                card.size = shown.size;
                card.centred = shown.centred;
                card.title = shown.titleLine;
                card.colour = shown.colour;
                return card;
            };
        // The header each card takes: the shown card's, or its own size.
        const auto headed = [&](const QByteArray& body) {
            if (!pairRow)
                return body;
            common::TextCardHeader header = shown;
            if (autoSize)
                header.size = common::autoTextSize(QString::fromUtf8(body.chopped(1)), false, true, false);
            return common::textCardHeaderLine(header).toUtf8() + "\r" + body;
        };

        app()->ImpFichText();

        const QString pair = cards("mots") + "/" + bdxcreator::Localisation::Txt_Paire() + "01";
        QCOMPARE(testsupport::fileBytes(pair + "-1.txt"), headed(card1));
        QCOMPARE(testsupport::fileBytes(pair + "-2.txt"), headed(card2));
    }

    // The shown card's colour goes into every card only while it is on: the
    // last colour used, switched off, writes no colour code.
    void shownColour_writtenOnlyWhenOn_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("colour on") << true << QByteArray("#&cAA0000\r");
        QTest::newRow("colour switched off") << false << QByteArray();
    }
    void shownColour_writtenOnlyWhenOn()
    {
        QFETCH(bool, on);
        QFETCH(QByteArray, header);
        testsupport::ScriptedDialogs dialogs;
        testsupport::FakeKeys keys;
        keys.setModifiers(Qt::NoModifier);
        dialogs.answers = { 1 };
        dialogs.files = { writeInput("chats.txt", "chat\tchien") };
        app()->shownTextCard = [on] {
            App::ShownTextCard card;
            card.shown = true;
            card.pairRow = true;
            card.colour = QColor(0xAA, 0, 0, on ? 255 : 0);
            return card;
        };

        app()->ImpFichText();

        const QString pair = cards("chats") + "/" + bdxcreator::Localisation::Txt_Paire() + "01";
        QCOMPARE(testsupport::fileBytes(pair + "-1.txt"), header + "chat\r");
        QCOMPARE(testsupport::fileBytes(pair + "-2.txt"), header + "chien\r");
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApp application(argc, argv);
    application._ApplicationAddMenuHandlers();
    TestTextImportApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_textimport_app.moc"
