#include "board/BoardPicture.h"
#include "board/LoadingWorker.h"
#include "board/ThreadRequests.h"

#include "FolderFixtures.h"
#include "FolderOps.h"
#include "GameRef.h"
#include "LoadingTestHost.h"
#include "Localisation.h"
#include "OthersSave.h"
#include "PlatformDoubles.h"
#include "ProtectedGames.h"
#include "RemovalHazards.h"
#include "SaveFile.h"
#include "TestParts.h"
#include "TestSupport.h"
#include "platform/Ticks.h"
#include "platform/WorkerThread.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace brindlex;

namespace {

// Records what the load asks of the main window.
class BoardHost final : public testsupport::LoadingTestHost
{
public:
    QStringList log;
    int repaints = 0;
    int resets = 0;
    QString endGameName;
    QString endPrevious;
    std::atomic<bool> flipRunning{false};
    std::atomic<bool> flipStopped{false};
    bool flipEndsOnStop = true; // else it ends with its end request
    int frames = 0; // the flip's repaints of a cell
    // The looks of the loading thread at the flip, once it has stopped it,
    // made while the thread read running.
    mutable std::atomic<int> looksWhileRunning{0};

    bool InvEnCours() const override
    {
        auto* self = qobject_cast<platform::WorkerThread*>(QThread::currentThread());
        if (flipStopped && self != nullptr && loader != nullptr && self == &loader->ThreadChgPlateau()
            && self->State() == platform::WorkerThread::Running)
            ++looksWhileRunning;
        return flipRunning;
    }
    void setInvEnCours(bool running) override
    {
        flipRunning = running;
        if (!running)
            log << QStringLiteral("flip ended");
    }
    void invalidateBoard() override { ++repaints; }
    void invalidateBoard(const QRect&) override
    {
        ++repaints;
        ++frames;
    }
    void showWindowsAtStart() override { log << QStringLiteral("showWindows"); }
    void AfficherLogo(bool show) override { log << QStringLiteral("logo %1").arg(show); }
    void setMainTitle(const QString& title) override { log << QStringLiteral("title ") + title; }
    void setAboutGameMenuText(const QString& text) override { log << QStringLiteral("menu ") + text; }
    void setCardListStatus(const QString& text) override { log << QStringLiteral("status ") + text; }
    void fillCardRow(int row, const QString&, const QImage& thumbnail, const QString&, const QString&) override
    {
        QCOMPARE(row, rowsAdded - 1);
        QCOMPARE(thumbnail.size(), QSize(20, 28));
    }
    void FinChgtPlateau(bool ok, const QString& gameName, const QString& previous) override
    {
        LoadingTestHost::FinChgtPlateau(ok, gameName, previous);
        endGameName = gameName;
        endPrevious = previous;
    }
    void stopFlip() override
    {
        flipStopped = true;
        if (flipEndsOnStop)
            flipRunning = false;
    }
    void resetBoardForLoad() override
    {
        ++resets;
        log << QStringLiteral("reset");
    }
};

LoadInputs inputsFor(const QString& folder, const QString& reference, qint16 nbCartes)
{
    LoadInputs inputs = shippedLoadInputs();
    inputs.DossJeuCourant = QFileInfo(folder);
    inputs.PathJeuCourant = reference;
    inputs.NbCartes = nbCartes;
    inputs.NomFichScores = QStringLiteral("Scores 12C Autre.txt");
    return inputs;
}

QString classicFolder()
{
    return testsupport::binDir() + QStringLiteral("/BrindlexSupp/DurazEdezi/Classic");
}

// A card game of `pairs` text-card pairs, named "Jeu" in `root`.
QString makeTextGame(const QString& root, int pairs)
{
    const QString folder = root + QStringLiteral("/Jeu");
    QDir().mkpath(folder + QStringLiteral("/Cartes"));
    for (int i = 0; i < pairs; ++i) {
        for (const char* suffix : {"-1", "-2"}) {
            testsupport::writeFile(folder + QStringLiteral("/Cartes/p%1%2.txt").arg(i).arg(QLatin1String(suffix)),
                      QByteArray("carte ") + QByteArray::number(i));
        }
    }
    return folder;
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A card game of 16 text-card pairs named name in root, whose pair "p0"
// holds "Un" and "Deux"; then a save that swaps these two cards, killed
// between its two renames as it lies on disk (saveHalfAPairSwap): both
// cards hold "Deux", "Un" waits under a hidden name, and the commit's
// record is there (left, when given, gets their names).
QString makeHalfSavedGame(const QString& root, const QString& name, testsupport::HalfSavedSwap* left = nullptr)
{
    const QString folder = root + u'/' + name;
    const QString cartes = folder + QStringLiteral("/Cartes");
    QDir().mkpath(cartes);
    for (int i = 0; i < 16; ++i) {
        testsupport::writeFile(cartes + QStringLiteral("/p%1-1.txt").arg(i), i == 0 ? "Un" : "carte " + QByteArray::number(i));
        testsupport::writeFile(cartes + QStringLiteral("/p%1-2.txt").arg(i), i == 0 ? "Deux" : "carte " + QByteArray::number(i));
    }
    const testsupport::HalfSavedSwap saved =
        testsupport::saveHalfAPairSwap(cartes, QStringLiteral("p0-1.txt"), QStringLiteral("p0-2.txt"));
    if (left)
        *left = saved;
    return folder;
}

// A card game of 16 text pairs named "Jeu" in root, whose pair "p0" holds
// "Un" and "Deux", laid out as the row of others says, then the save of that
// pair by its writer (OthersSave::save). Its folder; empty (the running test
// failed) on failure.
QString othersHalfSavedGame(const QString& root, testsupport::OthersSave& others)
{
    const QString folder = makeTextGame(root, 16);
    const QString cartes = folder + QStringLiteral("/Cartes");
    const bool made = testsupport::writeFile(cartes + QStringLiteral("/p0-1.txt"), "Un")
        && testsupport::writeFile(cartes + QStringLiteral("/p0-2.txt"), "Deux") && others.layOut(root)
        && !others.save(cartes, QStringLiteral("p0-1.txt"), QStringLiteral("p0-2.txt")).kept.isEmpty();
    return made ? folder : QString();
}

// Everything a load needs, at speed 0, with scripted dialogs.
struct Fixture
{
    platform::ScopedSpeed speed{0.0};
    testsupport::ScriptedDialogs dialogs;
    testsupport::CountingBeeper beeper;
    testsupport::FakeKeys keys;
    BoardHost host;
    BoardPicture board;
    ThreadRequests requests{host};
    LoadingWorker loader{requests, board, host};

    Fixture()
    {
        host.loader = &loader;
        requests.setWorkers(nullptr, &loader.ThreadChgPlateau(), nullptr);
    }

    bool load(const LoadInputs& inputs)
    {
        host.ended = false;
        host.rowsAdded = 0; // the start of a load empties the card list
        if (!loader.start(inputs))
            return false;
        return testsupport::waitUntil([&] { return host.ended; }, 60000);
    }
};

} // namespace

class TstLoadingWorker : public QObject
{
    Q_OBJECT

private slots:
    void classic_loadsThroughWorker_fillsBoardAndReportsProgress()
    {
        Fixture f;
        QVERIFY(f.load(inputsFor(classicFolder(), QStringLiteral("\\DurazEdezi\\Classic"), 16)));

        QVERIFY(f.host.loaded);
        QCOMPARE(f.host.endGameName, QStringLiteral("Classic"));
        QCOMPARE(f.host.endPrevious, QStringLiteral("Scores 12C Autre.txt"));
        QVERIFY2(f.dialogs.boxes.empty() && f.dialogs.plainMessages.isEmpty(), "Classic loads without a message");
        QCOMPARE(f.host.resets, 1);

        // The requests in the order of the load.
        const QStringList& log = f.host.log;
        QCOMPARE(log.size(), 6);
        QCOMPARE(log.at(0), QStringLiteral("reset"));
        QVERIFY(log.at(1).startsWith(QStringLiteral("title ")) && log.at(1).contains(QStringLiteral("Classic")));
        QVERIFY(log.at(1).endsWith(Localisation::Txt_Attente()));
        QVERIFY(log.at(2).startsWith(QStringLiteral("menu ")) && log.at(2).contains(QStringLiteral("Classic")));
        QCOMPARE(log.at(3), QStringLiteral("logo 1"));
        QVERIFY(log.at(4).startsWith(QStringLiteral("status ")));
        QVERIFY(log.at(5).startsWith(QStringLiteral("title ")) && !log.at(5).endsWith(Localisation::Txt_Attente()));
        QCOMPARE(f.host.rowsAdded, 16);
        // 0 %, listing steps and 100 %, then 0 %, card steps and 100 %, plus request 5.
        QVERIFY2(f.host.repaints >= 7, qPrintable(QString::number(f.host.repaints)));

        const LoadedBoard& result = f.loader.result();
        QCOMPARE(result.NomFichScores, QStringLiteral("Scores 16C Classic.txt"));
        QVERIFY(!result.VoirRectoCartes);
        int dealt = 0;
        for (int cell = 0; cell < 32; ++cell) {
            if (result.NomCarte.at(cell).isEmpty())
                continue;
            ++dealt;
            const int column = cell % 8;
            QVERIFY2(column >= 2 && column <= 5, "16 cards lie in columns 2 to 5");
            QCOMPARE(result.CarteRecto.at(cell).size(), QSize(100, 142));
            QCOMPARE(result.CaseVide.at(cell), true);
        }
        QCOMPARE(dealt, 16);
        QCOMPARE(result.CarteVerso.size(), QSize(100, 142));

        // The board picture holds the background, and the bar ended at 100 %.
        QCOMPARE(f.board.TampFdImg().size(), QSize(832, 600));
        QCOMPARE(f.board.TampFdImg(), f.board.Fond().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        QCOMPARE(f.board.BarBoxProgress().size(), QSize(400, 64));
    }

    void shiftHeldDuringLoad_invertsFaceUpPreference_data()
    {
        QTest::addColumn<bool>("distribRecto");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("scores");
        QTest::newRow("face down") << false << false << "Scores 16C Jeu.txt";
        QTest::newRow("shift: face up") << false << true << "Scores 16C Jeu r.txt";
        QTest::newRow("face-up preference and shift: face down") << true << true << "Scores 16C Jeu.txt";
    }

    void shiftHeldDuringLoad_invertsFaceUpPreference()
    {
        QFETCH(bool, distribRecto);
        QFETCH(bool, shift);
        QFETCH(QString, scores);
        QTemporaryDir dir;
        Fixture f;
        f.keys.setHeld(platform::HeldKey::Shift, shift);
        LoadInputs inputs = inputsFor(makeTextGame(dir.path(), 16), QStringLiteral("\\DurazEdezi\\Jeu"), 16);
        inputs.DistribRecto = distribRecto;
        QVERIFY(f.load(inputs));
        QVERIFY(f.host.loaded);
        QCOMPARE(f.loader.result().VoirRectoCartes, distribRecto != shift);
        QCOMPARE(f.loader.result().NomFichScores, scores);
    }

    void failedLoad_endsWithEndRequestAndLeavesProgramUsable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<bool>("boardReset");

        QTest::newRow("folder missing") << "missing" << 0 << false;
        QTest::newRow("wrong count") << "count" << 1 << true;
        QTest::newRow("cancel at an unusable item") << "cancel" << 1 << true;
        QTest::newRow("undecodable background") << "fond" << 0 << true;
        QTest::newRow("undecodable card picture") << "card" << 0 << true;
        QTest::newRow("reference names another folder") << "reference" << 0 << true;
    }

    void failedLoad_endsWithEndRequestAndLeavesProgramUsable()
    {
        QFETCH(QString, kind);
        QFETCH(int, boxes);
        QFETCH(bool, boardReset);

        QTemporaryDir dir;
        Fixture f;
        QString folder = makeTextGame(dir.path(), kind == QLatin1String("count") ? 15 : 16);
        QString reference = QStringLiteral("\\DurazEdezi\\Jeu");
        if (kind == QLatin1String("missing")) {
            folder = dir.path() + QStringLiteral("/Absent");
            reference = QStringLiteral("\\DurazEdezi\\Absent");
        } else if (kind == QLatin1String("cancel")) {
            testsupport::writeFile(folder + QStringLiteral("/Cartes/aaa.doc"), "x");
            f.dialogs.answers = {2};
        } else if (kind == QLatin1String("fond")) {
            testsupport::writeFile(folder + QStringLiteral("/Fond.png"), "not a picture");
        } else if (kind == QLatin1String("card")) {
            for (int i = 0; i < 16; ++i) {
                QFile::remove(folder + QStringLiteral("/Cartes/p%1-1.txt").arg(i));
                testsupport::writeFile(folder + QStringLiteral("/Cartes/p%1-1.png").arg(i), "not a picture");
            }
        } else if (kind == QLatin1String("reference")) {
            reference = QStringLiteral("file:///elsewhere/Autre\tAutre");
        }

        QVERIFY(f.load(inputsFor(folder, reference, 16)));
        QVERIFY(!f.host.loaded);
        QCOMPARE(f.host.endPrevious, QString());
        QCOMPARE(int(f.dialogs.boxes.size()), boxes);
        QCOMPARE(f.host.resets, boardReset ? 1 : 0);
        QVERIFY(f.loader.result().NomFichScores.isEmpty());
        QVERIFY(f.host.log.last().startsWith(QStringLiteral("status ")));
        QVERIFY(f.host.log.last().endsWith(QStringLiteral("\n") + Localisation::Txt_ErrorOnLoad()));
        QCOMPARE(f.board.BarBoxProgress().size(), QSize(400, 64));
        if (!boardReset)
            QVERIFY(!f.host.log.join(u'|').contains(QStringLiteral("title ")));

        // The next load runs and succeeds.
        f.host.log.clear();
        QVERIFY(f.load(inputsFor(makeTextGame(dir.path() + QStringLiteral("/b"), 16),
                                 QStringLiteral("\\DurazEdezi\\Jeu"), 12)));
        QVERIFY(f.host.loaded);
        QCOMPARE(f.loader.result().NomFichScores, QStringLiteral("Scores 12C Jeu.txt"));
    }

    void boardPicture_paintsBarOverBoardAtItsPlace()
    {
        BoardPicture board;
        QImage fond(832, 600, QImage::Format_ARGB32_Premultiplied);
        fond.fill(Qt::blue);
        board.setFondAndBoard(fond);
        board.drawBoard([](QImage& image) { image.setPixel(0, 0, qRgb(255, 0, 0)); });
        QCOMPARE(board.Fond().pixel(0, 0), qRgb(0, 0, 255)); // the background stays as it was
        QImage bar(400, 64, QImage::Format_ARGB32_Premultiplied);
        bar.fill(Qt::green);
        board.setBarBoxProgress(bar);

        QImage shown(832, 600, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&shown);
        board.paint(painter);
        painter.end();
        QCOMPARE(shown.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(shown.pixel(215, 304), qRgb(0, 0, 255));
        QCOMPARE(shown.pixel(216, 304), qRgb(0, 255, 0));
        QCOMPARE(shown.pixel(615, 367), qRgb(0, 255, 0));
        QCOMPARE(shown.pixel(616, 368), qRgb(0, 0, 255));

        board.setBarBoxProgress(QImage());
        painter.begin(&shown);
        board.paint(painter);
        painter.end();
        QCOMPARE(shown.pixel(216, 304), qRgb(0, 0, 255));
    }

    // A card game that a killed save left half-saved is cleaned before it
    // is read, wherever it lies, whatever the umask it was made and saved
    // under (one that lets the group write, one that lets no one else read):
    // the two cards of the pair are dealt both old or both new, and nothing
    // of the commit is left. The read-only game is read as it is, and so is
    // a folder that a running write holds, and one whose leftovers another
    // user owns (a copy that kept its owner, as root's "cp -a" makes): a
    // cleaning acts only on the user's own.
    void halfSavedGame_isDealtAllOldOrAllNew_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("outside");    // a file:/// reference
        QTest::addColumn<bool>("held");       // a running save holds "Cartes"
        QTest::addColumn<bool>("otherOwner"); // the card game given to another uid
        QTest::addColumn<int>("umask");       // -1: the process's own
        QTest::addColumn<bool>("cleaned");
        for (const int umask : {022, 002, 077})
            QTest::addRow("in the games root, umask %03o", umask) << "Jeu" << false << false << false << umask << true;
        QTest::newRow("outside the games root") << "Jeu" << true << false << false << -1 << true;
        QTest::newRow("the read-only game") << QString(common::kNomJeuDefautEditeur) << false << false << false << -1
                                            << false;
        QTest::newRow("held by a running save") << "Jeu" << false << true << false << -1 << false;
        QTest::newRow("another user's copy") << "Jeu" << false << false << true << -1 << false;
    }
    void halfSavedGame_isDealtAllOldOrAllNew()
    {
        QFETCH(QString, name);
        QFETCH(bool, outside);
        QFETCH(bool, held);
        QFETCH(bool, otherOwner);
        QFETCH(int, umask);
        QFETCH(bool, cleaned);
        if (otherOwner && ::geteuid() != 0)
            QSKIP("only root can give a card game to another owner");
        std::optional<testsupport::ScopedUmask> mask;
        if (umask >= 0)
            mask.emplace(umask);
        QTemporaryDir dir;
        const QString folder = makeHalfSavedGame(dir.path(), name);
        const QString cartes = folder + QStringLiteral("/Cartes");
        QCOMPARE(testsupport::fileBytes(cartes + QStringLiteral("/p0-1.txt")), QByteArray("Deux"));
        QVERIFY(namesIn(cartes).first().startsWith(u'.'));
        if (otherOwner) {
            // nobody's uid, on every entry of the card game.
            QCOMPARE(::lchown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
            QCOMPARE(::lchown(QFile::encodeName(cartes).constData(), 65534, 65534), 0);
            for (const QString& entry : namesIn(cartes))
                QCOMPARE(::lchown(QFile::encodeName(cartes + u'/' + entry).constData(), 65534, 65534), 0);
        }
        const QStringList before = namesIn(cartes);
        std::optional<common::FolderLock> save;
        if (held)
            save.emplace(cartes, common::FolderLock::Kind::Shared);
        Fixture f;
        const QString reference = outside ? common::outsideReference(folder) : QStringLiteral("\\DurazEdezi\\") + name;
        QVERIFY(!reference.isEmpty());
        QVERIFY(f.load(inputsFor(folder, reference, 32)));
        QVERIFY(f.host.loaded);

        const LoadedBoard& result = f.loader.result();
        QImage faces[2];
        for (int cell = 0; cell < 32; ++cell) {
            if (result.NomCarte.at(cell) == u"p0-1" || result.NomCarte.at(cell) == u"p0-2")
                faces[result.NomCarte.at(cell).endsWith(u'2')] = result.CarteRecto.at(cell);
        }
        QVERIFY(!faces[0].isNull() && !faces[1].isNull());
        // Both "Deux" when the half-saved pair is dealt.
        QCOMPARE(faces[0] != faces[1], cleaned);
        QCOMPARE(namesIn(cartes).first().startsWith(u'.'), !cleaned);
        if (!cleaned)
            QCOMPARE(namesIn(cartes), before);
        if (cleaned) {
            const QByteArray one = testsupport::fileBytes(cartes + QStringLiteral("/p0-1.txt"));
            const QByteArray two = testsupport::fileBytes(cartes + QStringLiteral("/p0-2.txt"));
            QVERIFY2((one == "Un" && two == "Deux") || (one == "Deux" && two == "Un"), (one + two).constData());
            QCOMPARE(namesIn(cartes).size(), 32);
        }
    }

    // A record of the user's that a save of a pair, killed between its two
    // renames, left in a card game whose folders anyone may write ("Zoo",
    // 0777), moved by another user with its staged file into another card
    // game of the user's, whose folders anyone may write into but no one else
    // may remove from (1777): the load deals that card game whole, and
    // leaves every entry of it as it was, the card the record would have
    // taken aside and removed included.
    void movedRecord_isLeftAsItIs()
    {
        QTemporaryDir dir;
        const QString folder = makeTextGame(dir.path(), 16);
        testsupport::HalfSavedSwap left;
        const QString zoo = makeHalfSavedGame(dir.path(), QStringLiteral("Zoo"), &left);
        QVERIFY(!left.record.isEmpty());
        const QString from = zoo + QStringLiteral("/Cartes");
        const QString cartes = folder + QStringLiteral("/Cartes");
        // Reached by the other user, who may write in both card games.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        for (const QString& open : { zoo, from })
            QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0777), 0);
        for (const QString& shared : { folder, cartes })
            QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        QVERIFY(testsupport::moveAsAnotherUser(testsupport::kNobody, from, { left.record, left.staged }, cartes,
                                               cartes + QStringLiteral("/p0-1.txt")));
        const QList<QByteArray> before = testsupport::exactTreeOf(folder);
        Fixture f;
        QVERIFY(f.load(inputsFor(folder, QStringLiteral("\\DurazEdezi\\Jeu"), 32)));
        QVERIFY(f.host.loaded);
        QCOMPARE(testsupport::exactTreeOf(folder), before);
    }

    // A card game whose folders anyone may write into but no one else may
    // remove from (1777), where a save that swaps the pair "p0" was killed
    // between its two renames (both cards hold "Deux", "Un" waits under its
    // kept name alone), and another user made an entry (a folder holding a
    // file of theirs, a file, a link to a card of the user's) under the
    // staged name the first rename freed: the load undoes the commit with
    // the user's own files, deals the pair whole with its old texts, leaves
    // nothing of the commit, and the other user's entry as it was. As root
    // and as a normal user.
    void freedStagedNameTakenByAnotherUser_pairDealtWhole_data() { testsupport::addForeignEntryRows(); }
    void freedStagedNameTakenByAnotherUser_pairDealtWhole()
    {
        QFETCH(bool, normalUser);
        QFETCH(int, entry);
        using testsupport::RemovalHazard;
        if (const QString why = testsupport::whyNotHere(normalUser, testsupport::ForeignEntry(entry)); !why.isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir dir;
        // Reached by both users.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        testsupport::HalfSavedSwap left;
        const QString folder = makeHalfSavedGame(dir.path(), QStringLiteral("Jeu"), &left);
        QVERIFY(!left.renamed.isEmpty());
        const QString cartes = folder + QStringLiteral("/Cartes");
        for (const QString& shared : { folder, cartes })
            QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        if (normalUser)
            QVERIFY(RemovalHazard::giveToUser(dir.path()));
        const QString taken = cartes + u'/' + left.renamed;
        QVERIFY(testsupport::makeAsAnotherUser(testsupport::otherUserOf(normalUser), taken,
                                               testsupport::ForeignEntry(entry), cartes + QStringLiteral("/p0-2.txt")));
        const QList<QByteArray> theirs = testsupport::entryStateOf(taken);

        Fixture f;
        bool loaded = false;
        const auto load = [&] { loaded = f.load(inputsFor(folder, QStringLiteral("\\DurazEdezi\\Jeu"), 32)); };
        if (normalUser)
            QVERIFY(RemovalHazard::runAsUser(load));
        else
            load();
        QVERIFY(loaded && f.host.loaded);
        const LoadedBoard& result = f.loader.result();
        QImage faces[2];
        for (int cell = 0; cell < 32; ++cell) {
            if (result.NomCarte.at(cell) == u"p0-1" || result.NomCarte.at(cell) == u"p0-2")
                faces[result.NomCarte.at(cell).endsWith(u'2')] = result.CarteRecto.at(cell);
        }
        QVERIFY(!faces[0].isNull() && faces[0] != faces[1]);
        QCOMPARE(testsupport::fileBytes(cartes + QStringLiteral("/p0-1.txt")), QByteArray("Un"));
        QCOMPARE(testsupport::fileBytes(cartes + QStringLiteral("/p0-2.txt")), QByteArray("Deux"));
        QCOMPARE(testsupport::hiddenNamesIn(cartes), QStringList { left.renamed });
        QCOMPARE(namesIn(cartes).size(), 33);
        QCOMPARE(testsupport::entryStateOf(taken), theirs);
    }

    // A save that swaps the pair "p0" ("Un", "Deux") of the user's card game,
    // made by another user (root; a member of a group both share) and
    // killed between its renames ("Un" waits under its kept name, a second
    // name of the user's own file, beside the writer's record, which the
    // user may not read) or after them: the user's load, first, deals the
    // card game as it stands and removes nothing, "Un" kept; the writer's
    // load undoes the save or finishes it. After both, in either order,
    // the pair is all old or all new and nothing of the save is left but
    // another user's file at the staged name freed by its last rename.
    void othersHalfSave_neverCostsTheUsersCard_data() { testsupport::OthersSave::addRows(); }
    void othersHalfSave_neverCostsTheUsersCard()
    {
        testsupport::OthersSave others;
        if (const QString why = others.whyNotHere(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir dir;
        const QString folder = othersHalfSavedGame(dir.path(), others);
        QVERIFY(!folder.isEmpty());
        const QString cartes = folder + QStringLiteral("/Cartes");

        // Each run loads the card game, which must be dealt with the pair as
        // the files hold it; the user's is refused where a card of it is one
        // the user may not read (root's, saved under umask 077).
        const auto loadAs = [&](bool user) {
            const bool readable = !user
                || testsupport::OthersSave::userReads({ cartes + QStringLiteral("/p0-1.txt"), cartes + QStringLiteral("/p0-2.txt") });
            bool loaded = false;
            QImage faces[2];
            const auto run = [&] {
                Fixture f;
                loaded = f.load(inputsFor(folder, QStringLiteral("\\DurazEdezi\\Jeu"), 32)) && f.host.loaded;
                if (!loaded)
                    return;
                const LoadedBoard& result = f.loader.result();
                for (int cell = 0; cell < 32; ++cell) {
                    if (result.NomCarte.at(cell) == u"p0-1" || result.NomCarte.at(cell) == u"p0-2")
                        faces[result.NomCarte.at(cell).endsWith(u'2')] = result.CarteRecto.at(cell);
                }
            };
            QVERIFY(user ? others.asUser(run) : others.asWriter(run));
            QCOMPARE(loaded, readable);
            if (!loaded)
                return;
            QVERIFY(!faces[0].isNull() && !faces[1].isNull());
            QCOMPARE(faces[0] == faces[1], testsupport::fileBytes(cartes + QStringLiteral("/p0-1.txt"))
                                               == testsupport::fileBytes(cartes + QStringLiteral("/p0-2.txt")));
        };
        others.runInOrder(loadAs);
    }

    // The same save of the pair "p0" (root's; a member's, of cards it may
    // not link), killed between its renames or after them, then the user's
    // own change of the pair with plain renames and removals: the pair
    // renamed "Navire", removed, or its first card made a picture. The
    // writer's load finds the pair's names no longer holding what its save
    // left there, and neither undoes nor finishes that save: the card game
    // stays as the user left it, no old card put back beside the user's, the
    // record kept with every file it names. It deals it where the pair was
    // renamed or changed (32 cards), and refuses it where it was removed
    // (30); so does the user's load after it.
    void othersHalfSave_leavesThePairTheUserChanged_data() { testsupport::OthersSave::addChangeRows(); }
    void othersHalfSave_leavesThePairTheUserChanged()
    {
        testsupport::OthersSave others;
        if (const QString why = others.whyNotHere(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir dir;
        const QString folder = othersHalfSavedGame(dir.path(), others);
        QVERIFY(!folder.isEmpty());
        const QString cartes = folder + QStringLiteral("/Cartes");
        QVERIFY(others.changePair(QStringLiteral("p0-1.png"), testsupport::plainPng(QSize(100, 142))));

        const bool whole = others.change() != testsupport::OthersSave::Change::Removed;
        others.runAfterChange([&](bool user) {
            bool loaded = false;
            const auto run = [&] {
                Fixture f;
                loaded = f.load(inputsFor(folder, QStringLiteral("\\DurazEdezi\\Jeu"), 32)) && f.host.loaded;
            };
            QVERIFY(user ? others.asUser(run) : others.asWriter(run));
            QCOMPARE(loaded, whole);
        });
    }

    // A card game the group shares (2775, umask 002) whose cards are 0644,
    // as copied or imported cards keep their source's mode: a member's save
    // of the user's pair "p0" may not link its cards, and keeps each by a
    // copy that changes places with it. Killed before each step of its
    // commit, the card game is dealt by the user's load, every card's name
    // holding a card (the pair half saved at most); the member's next load
    // leaves the pair all old or all new and nothing hidden, a card put back
    // the user's own file, with its owner and mode; the user's load deals it
    // then. Every step is tried: the commit's last goes unkilled.
    void membersSaveOfCardsItMayNotLink_neverEmptiesACardsName()
    {
        if (::geteuid() != 0)
            QSKIP("only root gives a card game to a user and takes another user's ids");
        using testsupport::RemovalHazard;
        testsupport::HalfSavedSwap left;
        for (int step = 1; step == 1 || left.killed; ++step) {
            const QString where = QStringLiteral("killed before step %1").arg(step);
            QTemporaryDir dir;
            const QString folder = makeTextGame(dir.path(), 16);
            const QString cartes = folder + QStringLiteral("/Cartes");
            QVERIFY(testsupport::writeFile(cartes + QStringLiteral("/p0-1.txt"), "Un"));
            QVERIFY(testsupport::writeFile(cartes + QStringLiteral("/p0-2.txt"), "Deux"));
            const testsupport::OthersSave member(RemovalHazard::kOther, 02775, 002, 0644);
            QVERIFY(member.layOut(dir.path()));
            const QStringList cards { cartes + QStringLiteral("/p0-1.txt"), cartes + QStringLiteral("/p0-2.txt") };
            QVERIFY(member.asWriter([&] {
                left = testsupport::saveKilledPairSwap(cartes, QStringLiteral("p0-1.txt"), QStringLiteral("p0-2.txt"),
                                                       step);
            }));
            QVERIFY2(!left.record.isEmpty(), qPrintable(where));
            const auto loadAs = [&](bool user) {
                bool loaded = false;
                const auto run = [&] {
                    Fixture f;
                    loaded = f.load(inputsFor(folder, QStringLiteral("\\DurazEdezi\\Jeu"), 32)) && f.host.loaded;
                };
                QVERIFY(user ? member.asUser(run) : member.asWriter(run));
                QVERIFY2(loaded, qPrintable(where));
            };
            loadAs(true);
            loadAs(false);
            const QByteArray one = testsupport::fileBytes(cards.at(0));
            const QByteArray two = testsupport::fileBytes(cards.at(1));
            QVERIFY2((one == "Un" && two == "Deux") || (one == "Deux" && two == "Un"),
                     qPrintable(where + u' ' + one + two));
            QVERIFY2(testsupport::hiddenNamesIn(cartes).isEmpty(), qPrintable(where));
            // A card put back is the user's own file, as it was.
            if (one == "Un") {
                for (const QString& card : cards) {
                    struct stat info {};
                    QCOMPARE(::lstat(QFile::encodeName(card).constData(), &info), 0);
                    QCOMPARE(info.st_uid, RemovalHazard::kUser);
                    QCOMPARE(info.st_mode & 07777, mode_t(0644));
                }
            }
            loadAs(true);
        }
    }

    // A card game in a share anyone may write, where another user wrote a
    // commit record that removes the user's notes or a card into a file of
    // the user's that anyone may write, and linked it or moved it (from a
    // folder of the user's that anyone may write) under a record's name in
    // the card game's folder or in its "Cartes": the file is the user's, but
    // a record of ours has one name and no one else may write it. The load
    // leaves every entry as it is and deals the card game whole.
    void plantedRecord_isLeftAsItIs_data()
    {
        testsupport::addPlantedRecordRows("p3-2.txt");
    }
    void plantedRecord_isLeftAsItIs()
    {
        QFETCH(QString, in);
        QFETCH(QString, named);
        QFETCH(testsupport::Planted, how);
        QTemporaryDir dir;
        const QString folder = makeTextGame(dir.path(), 16);
        QVERIFY(testsupport::plantRecord(folder, in, named, how));
        const QList<QByteArray> before = testsupport::exactTreeOf(folder);
        Fixture f;
        QVERIFY(f.load(inputsFor(folder, QStringLiteral("\\DurazEdezi\\Jeu"), 32)));
        QVERIFY(f.host.loaded);
        QCOMPARE(testsupport::exactTreeOf(folder), before);
        QCOMPARE(testsupport::fileBytes(folder + QStringLiteral("/notes.txt")), QByteArray("mes notes"));
    }

    // Sound copies in the card game's folder as the load finds them, in a
    // card game shared with anyone (sticky): the user's own, as a killed
    // card save leaves them (0700), go before the card game is read; the
    // user's folder that anyone may write, holding the user's file, which
    // another user moved in under a sound copies' name, is left whole, and
    // the file with it. The card game is dealt.
    void soundCopies_onlyTheUsersOwnAreRemoved()
    {
        QTemporaryDir dir;
        const QString folder = makeTextGame(dir.path(), 16);
        QVERIFY(testsupport::leaveOwnSoundCopy(folder));
        QVERIFY(testsupport::plantSoundCopy(folder));
        const QList<QByteArray> planted = testsupport::exactTreeOf(folder + QStringLiteral("/.TampSon1-abc123"));
        Fixture f;
        QVERIFY(f.load(inputsFor(folder, QStringLiteral("\\DurazEdezi\\Jeu"), 32)));
        QVERIFY(f.host.loaded);
        QCOMPARE(testsupport::fileBytes(testsupport::plantedSound(folder)), QByteArray("précieux"));
        QCOMPARE(testsupport::exactTreeOf(folder + QStringLiteral("/.TampSon1-abc123")), planted);
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/.TampSon2-def456")));
    }

    // A save that turned the card back from a JPEG into a PNG, killed
    // before it removed the JPEG (which the game would take first): the
    // cleaning that finishes the commit comes before the back is read.
    void halfSavedCardBack_isReadOnceCleaned()
    {
        QTemporaryDir dir;
        const QString folder = makeTextGame(dir.path(), 16);
        const auto picture = [](Qt::GlobalColor color, const char* format) {
            QImage image(100, 142, QImage::Format_RGB32);
            image.fill(color);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, format);
            return bytes;
        };
        QVERIFY(testsupport::writeFile(folder + QStringLiteral("/Dos.jpg"), picture(Qt::red, "JPG")));
        testsupport::KilledWrite kill(folder, dir.filePath(QStringLiteral("killed")));
        {
            common::SwapOps ops;
            ops.removeFile = [&](const QString& path) -> bool {
                if (path.endsWith(QStringLiteral("/Dos.jpg")))
                    kill.kill();
                return common::defaultSwapOps().removeFile(path);
            };
            common::FileSwap swap(common::CleanScope::CardGame, ops);
            const int back = swap.add();
            QVERIFY(swap.stageContent(back, folder + QStringLiteral("/Dos.png"), picture(Qt::blue, "PNG")));
            swap.removeAfter(back, folder + QStringLiteral("/Dos.jpg"));
            swap.commit();
        }
        QVERIFY(kill.putBack());
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Dos.jpg")));

        Fixture f;
        QVERIFY(f.load(inputsFor(folder, QStringLiteral("\\DurazEdezi\\Jeu"), 16)));
        QVERIFY(f.host.loaded);
        const QRgb middle = f.loader.result().CarteVerso.pixel(50, 71);
        QVERIFY2(qBlue(middle) > 200 && qRed(middle) < 50, qPrintable(QString::number(middle, 16)));
        QCOMPARE(namesIn(folder), (QStringList { QStringLiteral("Cartes"), QStringLiteral("Dos.png") }));
    }

    void runningFlip_isStoppedBeforeTheBoardIsReset()
    {
        QTemporaryDir dir;
        Fixture f;
        f.host.flipRunning = true;
        QVERIFY(f.load(inputsFor(makeTextGame(dir.path(), 16), QStringLiteral("\\DurazEdezi\\Jeu"), 12)));
        QVERIFY(f.host.flipStopped);
        QVERIFY(f.host.loaded);
        QCOMPARE(f.host.resets, 1);
    }

    // A load asked for during a flip waits asleep for the flip's end. The
    // flip's last frames and its end request go through the request server,
    // which serves nothing while a worker reads running: a load that read
    // running as it waited would hold up the very flip it waits for.
    void runningFlip_itsLastRequestsAreServedWhileTheLoadWaits()
    {
        QTemporaryDir dir;
        Fixture f;
        platform::WorkerThread flip;
        f.requests.setWorkers(&flip, &f.loader.ThreadChgPlateau(), nullptr);
        f.host.flipRunning = true;
        f.host.flipEndsOnStop = false;
        QVERIFY(f.loader.start(inputsFor(makeTextGame(dir.path(), 16), QStringLiteral("\\DurazEdezi\\Jeu"), 12)));
        QVERIFY(testsupport::waitUntil([&f] { return f.host.flipStopped.load(); }));

        flip.setRun([&f](platform::WorkerThread& self) {
            for (int frame = 0; frame < 3; ++frame) {
                if (!f.requests.post(self, 4, 0, 0))
                    return;
            }
            f.requests.post(self, 8);
        });
        flip.Start();
        QVERIFY(testsupport::waitUntil([&f] { return f.host.ended; }));
        QCOMPARE(f.host.looksWhileRunning.load(), 0);
        QCOMPARE(f.host.frames, 3);
        QVERIFY(f.host.loaded);
        // The board is reset once the flip has ended, not before.
        QCOMPARE(f.host.log.indexOf(QStringLiteral("flip ended")), 0);
        QCOMPARE(f.host.log.indexOf(QStringLiteral("reset")), 1);
    }
};

int main(int argc, char** argv)
{
    // As QTEST_MAIN would make it, in shares (TestParts.h).
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TstLoadingWorker test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}
#include "tst_loadingworker.moc"
