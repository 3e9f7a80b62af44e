#include "window/CardFileReplace.h"
#include "window/CardFileWriter.h"
#include "window/CardSave.h"

#include "FolderFixtures.h"
#include "Cleaning.h"
#include "FolderOps.h"
#include "OthersSave.h"
#include "PlatformDoubles.h"
#include "RemovalHazards.h"
#include "SoundFixtures.h"
#include "platform/Ticks.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace bdxcreator;

namespace {

QStringList names(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QImage filled(QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A games folder with the game "Jeu" and its "Cartes", dialogs and beeps
// scripted, at speed 0.
struct Fixture
{
    platform::ScopedSpeed speed{0.0};
    testsupport::ScriptedDialogs dialogs;
    testsupport::CountingBeeper beeper;
    QTemporaryDir root;
    QString games;
    QString game;
    QString cartes;
    SaveDialogContext context{QStringLiteral("Jeu"), nullptr};

    Fixture()
    {
        games = root.filePath(QStringLiteral("Jeux"));
        game = games + QStringLiteral("/Jeu");
        cartes = game + QStringLiteral("/Cartes");
        QDir().mkpath(cartes);
    }

    QString card(const QString& name) const { return cartes + u'/' + name; }

    QStringList questions() const
    {
        QStringList out;
        for (const auto& box : dialogs.boxes)
            out << box.request.message;
        return out;
    }

    // A pair row of "Jeu" with two picture cards, neither modified.
    SaveState pairState(const QString& pairName) const
    {
        SaveState state;
        state.dossJeux = games;
        state.nomJeuCour = QStringLiteral("Jeu");
        state.row = 3;
        state.rowText = pairName;
        state.pairName = pairName;
        state.coulFondCanv = Qt::white;
        state.canvasSize = QSize(100, 142);
        return state;
    }
};

// The pair "Arbre" of f's card game, "un" and "deux", laid out as the row of
// others says, then its save by its writer (OthersSave::save): what it
// left, empty (the running test failed) on failure.
testsupport::HalfSavedSwap othersHalfSavedPair(const Fixture& f, testsupport::OthersSave& others)
{
    if (!testsupport::writeFile(f.card(QStringLiteral("Arbre-1.png")), "un")
        || !testsupport::writeFile(f.card(QStringLiteral("Arbre-2.png")), "deux") || !others.layOut(f.root.path()))
        return {};
    return others.save(f.cartes, QStringLiteral("Arbre-1.png"), QStringLiteral("Arbre-2.png"));
}

// A card shown from file: its file both as the window holds it and as the
// former file that the save offers for deletion.
void shownFrom(SaveCardState& card, const QString& file)
{
    card.elt = QFileInfo(file);
    card.former = card.elt;
}

SaveCardState pictureCard(const QColor& colour, const QString& typeName = QStringLiteral("Png"),
                          const QString& elt = QString())
{
    SaveCardState card;
    card.modified = true;
    card.kind = QStringLiteral("CarteTypeImg");
    card.picture = filled(QSize(100, 142), colour);
    card.centre = QPoint(50, 71);
    card.typeName = typeName;
    if (!elt.isEmpty())
        shownFrom(card, elt);
    return card;
}

SaveCardState textCard(const QString& text, const QString& elt = QString())
{
    SaveCardState card;
    card.modified = true;
    card.kind = QStringLiteral("CarteTypeTxt");
    card.typeName = QStringLiteral("Text");
    card.textContent = text;
    if (!elt.isEmpty())
        shownFrom(card, elt);
    return card;
}

// A run of the user or of the writer of others' row that saves a pair of
// its own as text cards ("Lion", "Tigre"), which is made without a message.
void saveOwnPair(Fixture& f, const testsupport::OthersSave& others, bool user)
{
    const QString pair = user ? QStringLiteral("Lion") : QStringLiteral("Tigre");
    SaveState state = f.pairState(pair);
    state.cards[0] = textCard(pair);
    state.cards[1] = textCard(pair);
    QVERIFY(user ? others.asUser([&state] { ActSauvF(state, nullptr); })
                 : others.asWriter([&state] { ActSauvF(state, nullptr); }));
    for (const char* side : { "-1.txt", "-2.txt" })
        QCOMPARE(testsupport::fileBytes(f.card(pair + QLatin1String(side))), (pair + u'\r').toUtf8());
    QCOMPARE(f.dialogs.plainMessages, QStringList());
}

QString replaceQuestion(const QString& file)
{
    return QStringLiteral("Un fichier “%1” existe déjà dans le jeu “Jeu”, souhaitez-vous le remplacer ?").arg(file);
}

QString formerQuestion(const QString& file)
{
    return QStringLiteral("Souhaitez-vous supprimer le fichier avec l'ancien nom “%1” du jeu “Jeu” ?").arg(file);
}

// Another process that holds an exclusive lock on a folder until it goes,
// as any user who can read the folder can, or for at most kHoldSeconds: a
// save that waited for it fails then rather than hanging the test.
class FolderHolder
{
public:
    // Far above what a save on a busy machine needs.
    static constexpr unsigned kHoldSeconds = 60;

    explicit FolderHolder(const QString& folder)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        const QByteArray path = QFile::encodeName(folder);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::alarm(kHoldSeconds);
            const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
            const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
            if (::write(ready[1], &held, 1) == 1)
                for (;;)
                    ::pause();
            ::_exit(1);
        }
        ::close(ready[1]);
        char held = 0;
        m_held = m_pid > 0 && ::read(ready[0], &held, 1) == 1 && held == '1';
        ::close(ready[0]);
    }
    ~FolderHolder()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    FolderHolder(const FolderHolder&) = delete;
    FolderHolder& operator=(const FolderHolder&) = delete;
    bool held() const { return m_held; }
    // Whether it holds the lock still (it has not ended).
    bool stillHolds()
    {
        if (!m_held || m_ended)
            return false;
        m_ended = ::waitpid(m_pid, nullptr, WNOHANG) != 0;
        return !m_ended;
    }

private:
    pid_t m_pid = -1;
    bool m_held = false;
    bool m_ended = false;
};

} // namespace

class TstCardSave : public QObject
{
    Q_OBJECT

private slots:
    // Writers.

    void pictureWriter_writesTheFormatOfItsTypeName_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<bool>("nullPicture");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("message");

        QTest::newRow("Png") << "Png" << false << ".png" << QByteArray("png") << "";
        QTest::newRow("Jpeg writes .jpg") << "Jpeg" << false << ".jpg" << QByteArray("jpeg") << "";
        QTest::newRow("Bmp") << "Bmp" << false << ".bmp" << QByteArray("bmp") << "";
        QTest::newRow("unknown type: Png after a message")
            << "Gif" << false << ".png" << QByteArray("png")
            << "Error ! Please contact the authors.\nSauvImg, Which file type for save image (will be Png) ?";
        QTest::newRow("empty type: Png after a message")
            << "" << false << ".png" << QByteArray("png")
            << "Error ! Please contact the authors.\nSauvImg, Which file type for save image (will be Png) ?";
        QTest::newRow("Pict has no encoder") << "Pict" << false << "" << QByteArray()
                                             << "Error ! Please contact the authors.\nSauvImg, UnSupported Format : Pict";
        QTest::newRow("no picture") << "Png" << true << "" << QByteArray()
                                    << "Error ! Please contact the authors.\nSauvImg, UnSupported Format : Png";
    }

    void pictureWriter_writesTheFormatOfItsTypeName()
    {
        QFETCH(QString, typeName);
        QFETCH(bool, nullPicture);
        QFETCH(QString, result);
        QFETCH(QByteArray, format);
        QFETCH(QString, message);
        Fixture f;
        const QImage picture = nullPicture ? QImage() : filled(QSize(100, 142), Qt::red);
        QCOMPARE(SauvImg(picture, {f.cartes, QStringLiteral("Lion"), QStringLiteral("-1")}, typeName, f.context),
                 result);
        QCOMPARE(f.dialogs.plainMessages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(f.beeper.count.load(), message.isEmpty() ? 0 : 1);
        if (result.isEmpty()) {
            QVERIFY(names(f.cartes).isEmpty());
            return;
        }
        QCOMPARE(names(f.cartes), QStringList{QStringLiteral("Lion-1") + result});
        QImageReader reader(f.card(QStringLiteral("Lion-1") + result));
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.read().size(), QSize(100, 142));
    }

    void textWriter_writesCrLineEndsInUtf8WithoutMark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF") << "a\r\nb" << QByteArray("a\rb\r");
        QTest::newRow("LF and CR") << "a\nb\rc" << QByteArray("a\rb\rc\r");
        QTest::newRow("ends with a line end") << "a\r\n" << QByteArray("a\r");
        QTest::newRow("empty") << "" << QByteArray("\r");
        QTest::newRow("beyond ASCII") << "é“x”" << QByteArray("\xc3\xa9\xe2\x80\x9cx\xe2\x80\x9d\r");
    }

    void textWriter_writesCrLineEndsInUtf8WithoutMark()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        Fixture f;
        QCOMPARE(SauvTxt(text, {f.cartes, QStringLiteral("Lion"), QStringLiteral("-2")}, QStringLiteral("Text"),
                         f.context),
                 QStringLiteral(".txt"));
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Lion-2.txt"))), bytes);
    }

    // A pair name may begin with ":", which Qt reads as a resource path: the
    // card file still goes in the game's cards, whether it is new or
    // replaces one.
    void textWriter_aNameBeginningWithAColon_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("new") << false;
        QTest::newRow("replacing") << true;
    }
    void textWriter_aNameBeginningWithAColon()
    {
        QFETCH(bool, replacing);
        Fixture f;
        if (replacing)
            QVERIFY(testsupport::writeFile(f.card(QStringLiteral(":Lion-1.txt")), "old\r"));
        QCOMPARE(SauvTxt(QStringLiteral("new"), {f.cartes, QStringLiteral(":Lion"), QStringLiteral("-1")},
                         QStringLiteral("Text"), f.context, {f.card(QStringLiteral(":Lion-1.txt"))}),
                 QStringLiteral(".txt"));
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral(":Lion-1.txt"))), QByteArray("new\r"));
        QVERIFY(!QFileInfo::exists(QDir::currentPath() + QStringLiteral("/:Lion-1.txt")));
    }

    void textWriter_noticeAndWrongType()
    {
        Fixture f;
        QCOMPARE(SauvTxt(QStringLiteral("Notice"), {f.game, QStringLiteral("Copyright"), QString()},
                         QStringLiteral("Text"), f.context),
                 QStringLiteral(".txt"));
        QCOMPARE(testsupport::fileBytes(f.game + QStringLiteral("/Copyright.txt")), QByteArray("Notice\r"));

        QCOMPARE(SauvTxt(QStringLiteral("x"), {f.cartes, QStringLiteral("Lion"), QStringLiteral("-1")},
                         QStringLiteral("Texte"), f.context),
                 QString());
        QCOMPARE(f.dialogs.plainMessages,
                 QStringList{QStringLiteral("Error ! Please contact the authors, SauvTxt\n'Lion' should have the "
                                            "extension '.txt' !")});
        QVERIFY(names(f.cartes).isEmpty());
    }

    void textWriter_rewritesAConsentedFileAndAsksAboutTheOthers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("other file replaced") << 1 << QStringList{"x-1.txt"};
        QTest::newRow("other file kept: nothing written") << 2 << QStringList{"x-1.TXT", "x-1.png"};
    }

    void textWriter_rewritesAConsentedFileAndAsksAboutTheOthers()
    {
        // A rewrite of "x-1.TXT" (the text import and reformat pass it as
        // consented): no question for it, its old name goes after the swap.
        QFETCH(int, answer);
        QFETCH(QStringList, after);
        Fixture f;
        testsupport::writeFile(f.card(QStringLiteral("x-1.TXT")), "old");
        testsupport::writeFile(f.card(QStringLiteral("x-1.png")), "old");
        f.dialogs.answers = {qint16(answer)};
        const QString result = SauvTxt(QStringLiteral("nouveau"), {f.cartes, QStringLiteral("x"), QStringLiteral("-1")},
                                       QStringLiteral("Text"), f.context, {f.card(QStringLiteral("x-1.TXT"))});
        QCOMPARE(result, answer == 1 ? QStringLiteral(".txt") : QString());
        QCOMPARE(f.questions(), QStringList{replaceQuestion(QStringLiteral("x-1.png"))});
        QCOMPARE(names(f.cartes), after);
        if (answer == 1)
            QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("x-1.txt"))), QByteArray("nouveau\r"));
    }

    void soundWriter_keepsItsOwnExtension_andNeedsItsCopy()
    {
        Fixture f;
        const QString source = f.root.filePath(QStringLiteral("copie.wav"));
        QVERIFY(testsupport::writeWav(source, 100));
        const QByteArray wav = testsupport::fileBytes(source);
        QCOMPARE(SauvSon(source, {f.cartes, QStringLiteral("Lion"), QStringLiteral("-1")}, QStringLiteral("Aiff"),
                         f.context),
                 QStringLiteral(".wav"));
        QCOMPARE(f.dialogs.plainMessages,
                 QStringList{QStringLiteral("Error ! Please contact the authors, SauvSon\nThose extensions should be "
                                            "equal :\n'.aiff' ≠ '.wav'")});
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Lion-1.wav"))), wav);
        QVERIFY(!QFile::exists(source)); // the copy was moved

        f.dialogs.plainMessages.clear();
        QCOMPARE(SauvSon(QString(), {f.cartes, QStringLiteral("Lion"), QStringLiteral("-2")}, QStringLiteral("WAVE"),
                         f.context),
                 QString());
        QCOMPARE(f.dialogs.plainMessages,
                 QStringList{QStringLiteral("Error ! Please contact the authors, SauvSon\nThe sound file to save "
                                            "shouldn't be Nil!")});

        // A copy that is gone: its path as the system writes it.
        f.dialogs.plainMessages.clear();
        const QString gone = QDir::cleanPath(f.root.filePath(QStringLiteral("parti.wav")));
        QCOMPARE(SauvSon(gone, {f.cartes, QStringLiteral("Lion"), QStringLiteral("-2")}, QStringLiteral("WAVE"),
                         f.context),
                 QString());
        QCOMPARE(f.dialogs.plainMessages,
                 QStringList{QStringLiteral("Error ! Please contact the authors, SauvSon\nThe sound file '") + gone
                             + QStringLiteral("' to save should exists!")});
    }

    void soundPreparation_copiesOnlyAModifiedSoundCardsRegularFile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("copied");
        QTest::newRow("modified sound card") << "wav" << "CarteTypeSon" << true << true;
        QTest::newRow("not modified") << "wav" << "CarteTypeSon" << false << false;
        QTest::newRow("picture card") << "wav" << "CarteTypeImg" << true << false;
        QTest::newRow("missing file") << "missing" << "CarteTypeSon" << true << false;
        QTest::newRow("a FIFO is not read") << "fifo" << "CarteTypeSon" << true << false;
        QTest::newRow("a link to a sound is followed") << "link" << "CarteTypeSon" << true << true;
    }

    void soundPreparation_copiesOnlyAModifiedSoundCardsRegularFile()
    {
        QFETCH(QString, source);
        QFETCH(QString, kind);
        QFETCH(bool, modified);
        QFETCH(bool, copied);
        Fixture f;
        const QString wav = f.root.filePath(QStringLiteral("son.wav"));
        QVERIFY(testsupport::writeWav(wav, 100));
        QString path = wav;
        if (source == QLatin1String("missing"))
            path = f.root.filePath(QStringLiteral("absent.wav"));
        if (source == QLatin1String("fifo")) {
            path = f.root.filePath(QStringLiteral("tube.wav"));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        if (source == QLatin1String("link")) {
            path = f.root.filePath(QStringLiteral("lien.wav"));
            QVERIFY(QFile::link(wav, path));
        }
        // A folder of the copies' prefix that is not this copy's: never in
        // its way, and never removed by it (the cleaning's job).
        QVERIFY(QDir().mkpath(f.game + QStringLiteral("/.TampSon1-old/x")));

        {
            const SoundCopy copy = PrepSauvSon(QFileInfo(path), f.game, QStringLiteral("TampSon1"), kind, modified);
            QCOMPARE(!copy.path.isEmpty(), copied);
            if (copied) {
                QCOMPARE(testsupport::fileBytes(copy.path), testsupport::fileBytes(wav));
                QVERIFY(QFileInfo(copy.path).absolutePath().startsWith(f.game + QStringLiteral("/.TampSon1-")));
            }
        }
        QVERIFY(f.dialogs.plainMessages.isEmpty());
        // Nothing of the copy is left once it goes.
        QCOMPARE(names(f.game), (QStringList{QStringLiteral(".TampSon1-old"), QStringLiteral("Cartes")}));
        QCOMPARE(testsupport::treeOf(f.game + QStringLiteral("/.TampSon1-old")), QStringList{QStringLiteral("x/")});
    }

    // While a copy lives, its folder is held: a cleaning of that folder (in
    // this process or another) cannot take it, and the copy survives it.
    void soundCopy_holdsItsFolderUntilItGoes()
    {
        Fixture f;
        const QString wav = f.root.filePath(QStringLiteral("son.wav"));
        QVERIFY(testsupport::writeWav(wav, 100));
        {
            const SoundCopy copy =
                PrepSauvSon(QFileInfo(wav), f.game, QStringLiteral("TampSon2"), QStringLiteral("CarteTypeSon"), true);
            QVERIFY(!copy.path.isEmpty());
            QVERIFY(!common::FolderLock(f.game, common::FolderLock::Kind::ExclusiveIfFree).held());
            common::cleanLeftovers(f.game, common::CleanScope::CardGame);
            QCOMPARE(testsupport::fileBytes(copy.path), testsupport::fileBytes(wav));
        }
        QVERIFY(common::FolderLock(f.game, common::FolderLock::Kind::ExclusiveIfFree).held());
        QCOMPARE(names(f.game), QStringList{QStringLiteral("Cartes")});
    }

    // A copy's folder is made for its user alone (0700, by its mkdir) under
    // every umask, so that what a killed save leaves of it is its user's own
    // to the cleaning: the copy inside keeps the mode the umask gives it, and
    // the card game's folder, made under that umask too, the one it gives.
    // Left as a kill leaves it, the cleaning that the game's load and the
    // editor's opening run removes it. Nothing here changes a mode, so the
    // rows hold on a disk that keeps none.
    void soundCopy_privateUnderEveryUmaskAndCleanedOnceLeft_data()
    {
        QTest::addColumn<int>("mask");
        for (const int mask : {022, 002, 077, 000})
            QTest::addRow("umask %03o", mask) << mask;
    }
    void soundCopy_privateUnderEveryUmaskAndCleanedOnceLeft()
    {
        QFETCH(int, mask);
        Fixture f;
        const QString wav = f.root.filePath(QStringLiteral("son.wav"));
        QVERIFY(testsupport::writeWav(wav, 100));
        const QString game = f.games + QStringLiteral("/Neuf");
        QString folder;
        {
            const testsupport::ScopedUmask umask(mask);
            QVERIFY(QDir().mkpath(game + QStringLiteral("/Cartes")));
            const SoundCopy copy =
                PrepSauvSon(QFileInfo(wav), game, QStringLiteral("TampSon1"), QStringLiteral("CarteTypeSon"), true);
            QVERIFY(!copy.path.isEmpty());
            folder = QFileInfo(copy.path).absolutePath();
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
            QCOMPARE(int(info.st_mode & 07777), 0700);
            QCOMPARE(::stat(QFile::encodeName(copy.path).constData(), &info), 0);
            QCOMPARE(int(info.st_mode & 07777), 0666 & ~mask);
            copy.folder->setAutoRemove(false);
        }
        QVERIFY(QFileInfo::exists(folder));

        common::cleanCardGame(game, QStringLiteral("Neuf"));
        QCOMPARE(names(game), QStringList{QStringLiteral("Cartes")});
    }

    // A save in the card game's folder (its notice) in a card game shared
    // with anyone (sticky) cleans that folder first: the user's own sound
    // copies, as a killed save leaves them, go; the user's folder that anyone
    // may write, holding the user's file, which another user moved in under
    // a sound copies' name, is left whole, and the file with it.
    void save_removesOnlyTheUsersOwnSoundCopies()
    {
        Fixture f;
        QVERIFY(testsupport::leaveOwnSoundCopy(f.game));
        QVERIFY(testsupport::plantSoundCopy(f.game));
        const QList<QByteArray> planted = testsupport::exactTreeOf(f.game + QStringLiteral("/.TampSon1-abc123"));
        SaveState state = f.pairState(QString());
        state.row = 0;
        state.rowText = QStringLiteral("Copyright jeu");
        state.cards[0] = textCard(QStringLiteral("Ligne 1"));

        ActSauvF(state, nullptr);
        QCOMPARE(testsupport::fileBytes(f.game + QStringLiteral("/Copyright.txt")), QByteArray("Ligne 1\r"));
        QCOMPARE(testsupport::fileBytes(testsupport::plantedSound(f.game)), QByteArray("précieux"));
        QCOMPARE(testsupport::exactTreeOf(f.game + QStringLiteral("/.TampSon1-abc123")), planted);
        QVERIFY(!QFileInfo::exists(f.game + QStringLiteral("/.TampSon2-def456")));
    }

    // Replacing and removing.

    void replaceQuestions_askEachFileOfTheCardsNameInOrder_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("granted");

        QTest::newRow("nothing there") << QStringList() << QList<int>() << QStringList() << true;
        QTest::newRow("a picture where a text goes: replaced")
            << QStringList{"Lion-1.png"} << QList<int>{1} << QStringList{"Lion-1.png"} << true;
        QTest::newRow("declined") << QStringList{"Lion-1.png"} << QList<int>{2} << QStringList{"Lion-1.png"} << false;
        QTest::newRow("closed without a button")
            << QStringList{"Lion-1.png"} << QList<int>{0} << QStringList{"Lion-1.png"} << false;
        QTest::newRow("bmp before wav; a decline ends the questions")
            << QStringList{"Lion-1.wav", "Lion-1.bmp"} << QList<int>{2} << QStringList{"Lion-1.bmp"} << false;
        QTest::newRow("every file, other spellings and .aac last")
            << QStringList{"Lion-1.aac", "lion-1.TXT", "Lion-1.txt", "Lion-1.gif"} << QList<int>{1, 1, 1, 1}
            << QStringList{"Lion-1.gif", "Lion-1.txt", "lion-1.TXT", "Lion-1.aac"} << true;
        QTest::newRow("other names and extensions are not looked at")
            << QStringList{"Lion-1.doc", "Lion-2.png", "Lion-1"} << QList<int>() << QStringList() << true;
        QTest::newRow("a folder at the name cannot be replaced")
            << QStringList{"Lion-1.png/"} << QList<int>{1} << QStringList{"Lion-1.png"} << false;
    }

    void replaceQuestions_askEachFileOfTheCardsNameInOrder()
    {
        QFETCH(QStringList, present);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, asked);
        QFETCH(bool, granted);
        Fixture f;
        for (QString name : present) {
            if (name.endsWith(u'/'))
                QVERIFY(QDir().mkpath(f.card(name.chopped(1))));
            else
                testsupport::writeFile(f.card(name), "old");
        }
        for (int answer : answers)
            f.dialogs.answers.push_back(qint16(answer));

        const ReplaceConsent consent = VrifExistEffElt(f.cartes, QStringLiteral("Lion"), QStringLiteral("-1"),
                                                       f.context);
        QCOMPARE(consent.granted, granted);
        QStringList expected;
        for (const QString& name : asked)
            expected << replaceQuestion(name);
        const bool folderRefused = present.size() == 1 && present.first().endsWith(u'/');
        if (folderRefused)
            expected << QStringLiteral("Remplacement impossible !");
        QCOMPARE(f.questions(), expected);
        for (const auto& box : f.dialogs.boxes) {
            if (box.request.message.startsWith(QStringLiteral("Un fichier"))) {
                QCOMPARE(box.request.actionCaption, QStringLiteral("Remplacer"));
                QCOMPARE(box.request.cancelCaption, QStringLiteral("Ne pas remplacer"));
                QCOMPARE(box.request.icon, qint16(0));
            }
        }
        QCOMPARE(f.beeper.count.load(), int(expected.size()));
        // Nothing is deleted by the questions.
        QCOMPARE(names(f.cartes).size(), present.size());
    }

    void formerFile_isOfferedOnlyWhenInTheFolderUnderAnUnusedName_data()
    {
        QTest::addColumn<QString>("former");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("otherExtension");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("deleted");

        QTest::newRow("old pair name, kept") << "Lion-1.png" << ".png" << ".txt" << 1 << true << false;
        QTest::newRow("old pair name, deleted") << "Lion-1.png" << ".png" << ".txt" << 2 << true << true;
        QTest::newRow("closed without a button") << "Lion-1.png" << ".png" << ".txt" << 0 << true << false;
        QTest::newRow("the card's own new file") << "Tigre-1.png" << ".png" << ".txt" << 2 << false << false;
        QTest::newRow("the other card's new file (swapped)") << "Tigre-2.txt" << ".png" << ".txt" << 2 << false
                                                             << false;
        QTest::newRow("no file now: offered") << "Tigre-1.png" << "." << ".txt" << 2 << true << true;
        QTest::newRow("no file for the other card matches nothing") << "Tigre-2." << ".png" << "." << 1 << true
                                                                    << false;
        QTest::newRow("outside the folder") << "../outside.png" << ".png" << ".txt" << 2 << false << false;
        QTest::newRow("gone already") << "absent.png" << ".png" << ".txt" << 2 << false << false;
    }

    void formerFile_isOfferedOnlyWhenInTheFolderUnderAnUnusedName()
    {
        QFETCH(QString, former);
        QFETCH(QString, extension);
        QFETCH(QString, otherExtension);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, deleted);
        Fixture f;
        const QString path = f.card(former);
        if (former != QLatin1String("absent.png"))
            testsupport::writeFile(path, "old");
        f.dialogs.answers = {qint16(answer)};
        VrifEffAncElt(QFileInfo(path), f.cartes, QStringLiteral("Tigre"), QStringLiteral("-1"), QStringLiteral("-2"),
                      extension, otherExtension, f.context);
        QCOMPARE(f.dialogs.boxes.size(), size_t(asked ? 1 : 0));
        if (asked) {
            QCOMPARE(f.dialogs.boxes[0].request.message, formerQuestion(QFileInfo(path).fileName()));
            QCOMPARE(f.dialogs.boxes[0].request.actionCaption, QStringLiteral("Ne pas supprimer"));
            QCOMPARE(f.dialogs.boxes[0].request.cancelCaption, QStringLiteral("Supprimer"));
        }
        if (former != QLatin1String("absent.png"))
            QCOMPARE(QFileInfo::exists(path), !deleted);
    }

    // Saving the shown pair or item.

    void save_refusesTargetsItMayNotWrite_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        const QString internal = QStringLiteral("Error ! Please contact the authors.\n"
                                                "ActSauvF, DossJeux doesn't exist or NomJeuCour is ''!");
        const QString defaultGame =
            QStringLiteral("Vous ne devez pas supprimer ou modifier le jeu de cartes “V o Dudozer”.");
        QTest::newRow("default game") << "V o Dudozer" << "" << defaultGame;
        QTest::newRow("default game without its folder") << "V o Dudozer" << "nogames" << defaultGame;
        QTest::newRow("no current game") << "" << "" << internal;
        QTest::newRow("no games folder") << "Jeu" << "nogames" << internal;
        QTest::newRow("game folder missing") << "Autre" << "" << internal;
        QTest::newRow("Cartes missing") << "Jeu" << "nocartes" << internal;
        QTest::newRow("Cartes is a link") << "Jeu" << "linkcartes" << internal;
        QTest::newRow("name that leaves the games folder") << ".." << "" << internal;
    }

    void save_refusesTargetsItMayNotWrite()
    {
        QFETCH(QString, game);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        Fixture f;
        QDir().mkpath(f.games + QStringLiteral("/V o Dudozer/Cartes"));
        if (setup == QLatin1String("nocartes") || setup == QLatin1String("linkcartes")) {
            QVERIFY(QDir(f.cartes).removeRecursively());
            if (setup == QLatin1String("linkcartes")) {
                QDir().mkpath(f.root.filePath(QStringLiteral("ailleurs")));
                QVERIFY(QFile::link(f.root.filePath(QStringLiteral("ailleurs")), f.cartes));
            }
        }
        SaveState state = f.pairState(QStringLiteral("Lion"));
        state.nomJeuCour = game;
        if (setup == QLatin1String("nogames"))
            state.dossJeux = f.root.filePath(QStringLiteral("absent"));
        state.cards[0] = pictureCard(Qt::red);
        const SaveOutcome outcome = ActSauvF(state, nullptr);
        QVERIFY(outcome.refused && !outcome.clearFlags && !outcome.reread);
        QCOMPARE(f.beeper.count.load(), 1);
        const QStringList shown = f.dialogs.boxes.empty()
            ? f.dialogs.plainMessages
            : QStringList{f.dialogs.boxes[0].request.message};
        QCOMPARE(shown, QStringList{message});
        QVERIFY(names(f.root.filePath(QStringLiteral("ailleurs"))).isEmpty());
        if (QFileInfo(f.cartes).isDir())
            QVERIFY(names(f.cartes).isEmpty());
        QVERIFY(names(f.games + QStringLiteral("/V o Dudozer/Cartes")).isEmpty());
    }

    void save_refusesPairNamesTheGameWouldNotReadBack_data()
    {
        QTest::addColumn<QString>("pairName");
        QTest::newRow("empty") << "";
        QTest::newRow("a blank row's text") << "\\Paire 01";
        QTest::newRow("hidden name") << ".x";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("Tab") << "a\tb";
        QTest::newRow("line end") << "a\nb";
        QTest::newRow("a fixed row's caption") << "Fond jeu";
    }

    void save_refusesPairNamesTheGameWouldNotReadBack()
    {
        QFETCH(QString, pairName);
        Fixture f;
        SaveState state = f.pairState(pairName);
        state.cards[0] = pictureCard(Qt::red);
        state.cards[1] = textCard(QStringLiteral("x"));
        const SaveOutcome outcome = ActSauvF(state, nullptr);
        QVERIFY(outcome.refused && !outcome.clearFlags && !outcome.reread);
        QCOMPARE(f.beeper.count.load(), 1);
        QCOMPARE(f.dialogs.boxes.size(), size_t(1));
        QCOMPARE(f.dialogs.boxes[0].request.message, pairName + u'\n' + QStringLiteral("Fichier (ou dossier) non conforme."));
        QCOMPARE(f.dialogs.boxes[0].request.actionCaption, QStringLiteral("Ok"));
        QCOMPARE(f.dialogs.boxes[0].request.icon, qint16(1));
        QVERIFY(names(f.cartes).isEmpty());
        QVERIFY(isSavablePairName(QStringLiteral("Lion d'or -1")));
    }

    void save_writesThePairThenOffersTheFormerFiles_data()
    {
        // Files in "Cartes" before the save, the pair's cards, the answers;
        // the files after and the questions asked (r: replace, f: former file,
        // d: delete a cleared card's file).
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("saved");

        QTest::newRow("new pair") << "new" << QList<int>() << QStringList{"Lion-1.png", "Lion-2.txt"}
                                  << QStringList() << true;
        QTest::newRow("renamed Lion to Tigre, old files deleted")
            << "rename" << QList<int>{2, 2} << QStringList{"Tigre-1.png", "Tigre-2.txt"}
            << QStringList{"f:Lion-1.png", "f:Lion-2.txt"} << true;
        QTest::newRow("renamed, old files kept")
            << "rename" << QList<int>{1, 0} << QStringList{"Lion-1.png", "Lion-2.txt", "Tigre-1.png", "Tigre-2.txt"}
            << QStringList{"f:Lion-1.png", "f:Lion-2.txt"} << true;
        QTest::newRow("unordered made ordered")
            << "ordered" << QList<int>{2, 2} << QStringList{"Lion-A.png", "Lion-B.txt"}
            << QStringList{"f:Lion-1.png", "f:Lion-2.txt"} << true;
        QTest::newRow("Png saved as Jpeg") << "jpeg" << QList<int>{1} << QStringList{"Lion-1.jpg", "Lion-2.txt"}
                                           << QStringList{"r:Lion-1.png"} << true;
        QTest::newRow("saved again: its own file asked")
            << "again" << QList<int>{1, 1} << QStringList{"Lion-1.png", "Lion-2.txt"}
            << QStringList{"r:Lion-1.png", "r:Lion-2.txt"} << true;
        QTest::newRow("card 1's replace declined: nothing written")
            << "again" << QList<int>{2} << QStringList{"Lion-1.png", "Lion-2.txt"} << QStringList{"r:Lion-1.png"}
            << false;
        QTest::newRow("card 2's replace declined: nothing written")
            << "again" << QList<int>{1, 2} << QStringList{"Lion-1.png", "Lion-2.txt"}
            << QStringList{"r:Lion-1.png", "r:Lion-2.txt"} << false;
        QTest::newRow("card 2's replace closed: nothing written")
            << "again" << QList<int>{1, 0} << QStringList{"Lion-1.png", "Lion-2.txt"}
            << QStringList{"r:Lion-1.png", "r:Lion-2.txt"} << false;
        QTest::newRow("swapped cards: no former file offered")
            << "swapped" << QList<int>{1, 1} << QStringList{"Lion-1.png", "Lion-2.png"}
            << QStringList{"r:Lion-1.png", "r:Lion-2.png"} << true;
        QTest::newRow("card 1 cleared, its file deleted")
            << "cleared" << QList<int>{2} << QStringList{"Lion-2.txt"} << QStringList{"d:Lion-1.png"} << true;
        QTest::newRow("card 1 cleared, its file kept: nothing else")
            << "cleared" << QList<int>{1} << QStringList{"Lion-1.png"} << QStringList{"d:Lion-1.png"} << false;
        QTest::newRow("card 1 cleared, its file elsewhere") << "clearedOutside" << QList<int>()
                                                            << QStringList{"Lion-2.txt"} << QStringList() << true;
        QTest::newRow("card 2 cleared, holding card 1's new file")
            << "clearedOther" << QList<int>{1} << QStringList{"Lion-1.txt"} << QStringList{"r:Lion-1.txt"} << true;
    }

    void save_writesThePairThenOffersTheFormerFiles()
    {
        QFETCH(QString, scenario);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, after);
        QFETCH(QStringList, asked);
        QFETCH(bool, saved);
        Fixture f;
        const auto old = [&](const QString& name) {
            testsupport::writeFile(f.card(name), "old " + name.toUtf8());
            return f.card(name);
        };
        SaveState state = f.pairState(QStringLiteral("Lion"));
        state.cards[0] = pictureCard(Qt::red);
        state.cards[1] = textCard(QStringLiteral("Lion"));
        if (scenario == QLatin1String("rename") || scenario == QLatin1String("ordered")
            || scenario == QLatin1String("jpeg") || scenario == QLatin1String("again")) {
            shownFrom(state.cards[0], old(QStringLiteral("Lion-1.png")));
            shownFrom(state.cards[1], old(QStringLiteral("Lion-2.txt")));
        }
        if (scenario == QLatin1String("rename"))
            state.pairName = QStringLiteral("Tigre");
        if (scenario == QLatin1String("ordered"))
            state.unordered = false;
        if (scenario == QLatin1String("jpeg")) {
            state.cards[0].typeName = QStringLiteral("Jpeg");
            state.cards[1].modified = false;
        }
        if (scenario == QLatin1String("swapped")) {
            state.cards[0] = pictureCard(Qt::red, QStringLiteral("Png"), old(QStringLiteral("Lion-2.png")));
            state.cards[1] = pictureCard(Qt::blue, QStringLiteral("Png"), old(QStringLiteral("Lion-1.png")));
        }
        if (scenario == QLatin1String("cleared") || scenario == QLatin1String("clearedOutside")) {
            const QString file = scenario == QLatin1String("cleared")
                ? old(QStringLiteral("Lion-1.png"))
                : f.root.filePath(QStringLiteral("photo.png"));
            testsupport::writeFile(file, "photo");
            state.cards[0] = SaveCardState{};
            state.cards[0].modified = true;
            shownFrom(state.cards[0], file);
        }
        if (scenario == QLatin1String("clearedOther")) {
            // After the swap button: card 1 shows the text of Lion-2.txt and
            // is saved as Lion-1.txt; card 2 was cleared and held Lion-1.txt.
            state.cards[0] = textCard(QStringLiteral("Lion"));
            state.cards[1] = SaveCardState{};
            state.cards[1].modified = true;
            shownFrom(state.cards[1], old(QStringLiteral("Lion-1.txt")));
        }
        const QStringList before = names(f.cartes);
        QMap<QString, QByteArray> beforeBytes;
        for (const QString& name : before)
            beforeBytes[name] = testsupport::fileBytes(f.card(name));
        for (int answer : answers)
            f.dialogs.answers.push_back(qint16(answer));

        const SaveOutcome outcome = ActSauvF(state, nullptr);

        QStringList shown;
        for (const QString& message : f.questions()) {
            const qsizetype open = message.indexOf(u'“');
            const QString file = message.mid(open + 1, message.indexOf(u'”') - open - 1);
            shown << (message.startsWith(QStringLiteral("Un fichier")) ? QStringLiteral("r:")
                      : message.startsWith(QStringLiteral("Souhaitez")) ? QStringLiteral("f:")
                                                                         : QStringLiteral("d:"))
                    + file;
        }
        QCOMPARE(shown, asked);
        QCOMPARE(names(f.cartes), after);
        QCOMPARE(outcome.clearFlags, saved);
        QCOMPARE(outcome.reread, saved);
        QVERIFY(f.dialogs.plainMessages.isEmpty());
        if (saved) {
            QCOMPARE(outcome.rowToSelect, state.pairName);
        } else {
            // A declined save changes no byte of the folder.
            for (const QString& name : before)
                QCOMPARE(testsupport::fileBytes(f.card(name)), beforeBytes.value(name));
        }
        // Nothing but the card files is left in "Cartes" and the game folder.
        QCOMPARE(names(f.game), QStringList{QStringLiteral("Cartes")});
    }

    // Another process holds the game's folder and its "Cartes" (flock needs
    // only read access): the save does not wait for it, completes, and
    // leaves nothing behind.
    void save_intoFoldersAnotherProcessHolds_completes()
    {
        Fixture f;
        FolderHolder gameHeld(f.game);
        FolderHolder cardsHeld(f.cartes);
        QVERIFY(gameHeld.held() && cardsHeld.held());
        SaveState state = f.pairState(QStringLiteral("Lion"));
        state.cards[0] = pictureCard(Qt::red);
        state.cards[1] = textCard(QStringLiteral("Lion"));

        const SaveOutcome outcome = ActSauvF(state, nullptr);
        // Done while both were held: the save did not wait for them to go.
        QVERIFY(gameHeld.stillHolds() && cardsHeld.stillHolds());
        QVERIFY(outcome.clearFlags);
        QVERIFY(f.dialogs.plainMessages.isEmpty());
        QCOMPARE(names(f.cartes), (QStringList{QStringLiteral("Lion-1.png"), QStringLiteral("Lion-2.txt")}));
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Lion-2.txt"))), QByteArray("Lion\r"));
        QCOMPARE(names(f.game), QStringList{QStringLiteral("Cartes")});
    }

    // A save in a card game that anyone may write (sticky), where another
    // user wrote a commit record into a file of the user's that anyone may
    // write, and linked it or moved it under a record's name in the folder
    // the save writes in (the card game's folder for its notice, "Cartes"
    // for a pair): the save's cleaning leaves the record, the user's notes
    // and the card it names as they are, and the save is made.
    void save_leavesAPlantedRecord_data()
    {
        QTest::addColumn<bool>("notice"); // else a pair
        QTest::addColumn<testsupport::Planted>("how");
        for (const auto how : {testsupport::Planted::Linked, testsupport::Planted::Moved}) {
            const char* const verb = how == testsupport::Planted::Linked ? "linked" : "moved";
            QTest::addRow("%s in the card game's folder, naming the notes, a notice saved", verb) << true << how;
            QTest::addRow("%s in Cartes, naming a card, a pair saved", verb) << false << how;
        }
    }
    void save_leavesAPlantedRecord()
    {
        QFETCH(bool, notice);
        QFETCH(testsupport::Planted, how);
        Fixture f;
        QVERIFY(testsupport::writeFile(f.card(QStringLiteral("Tigre-1.png")), "tigre"));
        QVERIFY(testsupport::plantRecord(f.game, notice ? QString() : QStringLiteral("Cartes"),
                                         notice ? QStringLiteral("notes.txt") : QStringLiteral("Tigre-1.png"), how));
        const QString record = (notice ? f.game : f.cartes) + QStringLiteral("/.bdx-commit-hl1.tmp");
        const QByteArray planted = testsupport::fileBytes(record);
        SaveState state = f.pairState(notice ? QString() : QStringLiteral("Lion"));
        if (notice) {
            state.row = 0;
            state.rowText = QStringLiteral("Copyright jeu");
            state.cards[0] = textCard(QStringLiteral("Ligne 1"));
        } else {
            state.cards[0] = textCard(QStringLiteral("Lion"));
            state.cards[1] = textCard(QStringLiteral("Lion"));
        }

        ActSauvF(state, nullptr);
        QCOMPARE(testsupport::fileBytes(notice ? f.game + QStringLiteral("/Copyright.txt")
                                               : f.card(QStringLiteral("Lion-1.txt"))),
                 notice ? QByteArray("Ligne 1\r") : QByteArray("Lion\r"));
        QCOMPARE(testsupport::fileBytes(record), planted);
        QCOMPARE(testsupport::fileBytes(f.game + QStringLiteral("/notes.txt")), QByteArray("mes notes"));
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Tigre-1.png"))), QByteArray("tigre"));
    }

    // A record of the user's that a save of a pair, killed between its two
    // renames, left in another card game whose folders anyone may write
    // ("Zoo", 0777), moved by another user with its staged file into the
    // "Cartes" of this one, whose folders anyone may write into but no one
    // else may remove from (1777), beside cards of the names it lists: the
    // save of another pair there leaves the record and every card as they
    // are, the card the record would have taken aside and removed included,
    // and is made.
    void save_leavesARecordMovedFromAnotherCardGame()
    {
        Fixture f;
        const QString zoo = f.games + QStringLiteral("/Zoo");
        const QString from = zoo + QStringLiteral("/Cartes");
        QVERIFY(testsupport::writeFile(from + QStringLiteral("/Arbre-1.png"), "un"));
        QVERIFY(testsupport::writeFile(from + QStringLiteral("/Arbre-2.png"), "deux"));
        QVERIFY(testsupport::writeFile(f.card(QStringLiteral("Arbre-1.png")), "mon arbre"));
        QVERIFY(testsupport::writeFile(f.card(QStringLiteral("Arbre-2.png")), "mon autre arbre"));
        const testsupport::HalfSavedSwap left =
            testsupport::saveHalfAPairSwap(from, QStringLiteral("Arbre-1.png"), QStringLiteral("Arbre-2.png"));
        QVERIFY(!left.record.isEmpty());
        // Reached by the other user, who may write in both card games.
        for (const QString& open : { f.root.path(), f.games })
            QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0755), 0);
        for (const QString& open : { zoo, from })
            QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0777), 0);
        for (const QString& shared : { f.game, f.cartes })
            QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        QVERIFY(testsupport::moveAsAnotherUser(testsupport::kNobody, from, { left.record, left.staged }, f.cartes,
                                               f.card(QStringLiteral("Arbre-1.png"))));
        QList<QByteArray> expected = testsupport::exactTreeOf(f.cartes);
        expected << "Lion-1.txt: Lion\r" << "Lion-2.txt: Lion\r";
        std::sort(expected.begin(), expected.end());
        SaveState state = f.pairState(QStringLiteral("Lion"));
        state.cards[0] = textCard(QStringLiteral("Lion"));
        state.cards[1] = textCard(QStringLiteral("Lion"));

        ActSauvF(state, nullptr);
        QCOMPARE(testsupport::exactTreeOf(f.cartes), expected);
    }

    // In a card game whose folders anyone may write into but no one else
    // may remove from (1777), a save that swapped the pair "Arbre" was killed
    // between its two renames ("un" waits under its kept name alone), and
    // another user made an entry (a folder holding a file of theirs, a file,
    // a link to a card of the user's) under the staged name the first
    // rename freed: the save of another pair there undoes that commit with
    // the user's own files, "Arbre" holding its old pictures again, and is
    // made; nothing of either commit is left, and the other user's entry is
    // as it was. As root and as a normal user.
    void save_undoesAHalfSavedPairBesideAnotherUsersEntry_data() { testsupport::addForeignEntryRows(); }
    void save_undoesAHalfSavedPairBesideAnotherUsersEntry()
    {
        QFETCH(bool, normalUser);
        QFETCH(int, entry);
        using testsupport::RemovalHazard;
        if (const QString why = testsupport::whyNotHere(normalUser, testsupport::ForeignEntry(entry)); !why.isEmpty())
            QSKIP(qPrintable(why));
        Fixture f;
        QVERIFY(testsupport::writeFile(f.card(QStringLiteral("Arbre-1.png")), "un"));
        QVERIFY(testsupport::writeFile(f.card(QStringLiteral("Arbre-2.png")), "deux"));
        const testsupport::HalfSavedSwap left =
            testsupport::saveHalfAPairSwap(f.cartes, QStringLiteral("Arbre-1.png"), QStringLiteral("Arbre-2.png"));
        QVERIFY(!left.renamed.isEmpty());
        // Reached by the other user, who may write into the card game.
        for (const QString& open : { f.root.path(), f.games })
            QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0755), 0);
        for (const QString& shared : { f.game, f.cartes })
            QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        if (normalUser)
            QVERIFY(RemovalHazard::giveToUser(f.root.path()));
        const QString taken = f.card(left.renamed);
        QVERIFY(testsupport::makeAsAnotherUser(testsupport::otherUserOf(normalUser), taken, testsupport::ForeignEntry(entry),
                                               f.card(QStringLiteral("Arbre-2.png"))));
        const QList<QByteArray> theirs = testsupport::entryStateOf(taken);
        SaveState state = f.pairState(QStringLiteral("Lion"));
        state.cards[0] = textCard(QStringLiteral("Lion"));
        state.cards[1] = textCard(QStringLiteral("Lion"));

        const auto save = [&state] { ActSauvF(state, nullptr); };
        if (normalUser)
            QVERIFY(RemovalHazard::runAsUser(save));
        else
            save();
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Lion-1.txt"))), QByteArray("Lion\r"));
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Lion-2.txt"))), QByteArray("Lion\r"));
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Arbre-1.png"))), QByteArray("un"));
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Arbre-2.png"))), QByteArray("deux"));
        QCOMPARE(testsupport::hiddenNamesIn(f.cartes), QStringList { left.renamed });
        QCOMPARE(testsupport::entryStateOf(taken), theirs);
    }

    // A save that swaps the pair "Arbre" of the user's card game, made by
    // another user (root; a member of a group both share) and killed
    // between its renames ("un" waits under its kept name, a second name
    // of the user's own file, beside the writer's record, which the user
    // may not read) or after them: the user's save of another pair, first,
    // is made and removes nothing, "un" kept; the writer's save of another
    // pair undoes that save or finishes it. After both, in either order,
    // "Arbre" is all old or all new and nothing of its save is left but
    // another user's file at the staged name freed by its last rename.
    void save_othersHalfSaveNeverCostsTheUsersCard_data() { testsupport::OthersSave::addRows(); }
    void save_othersHalfSaveNeverCostsTheUsersCard()
    {
        testsupport::OthersSave others;
        if (const QString why = others.whyNotHere(); !why.isEmpty())
            QSKIP(qPrintable(why));
        Fixture f;
        QVERIFY(!othersHalfSavedPair(f, others).kept.isEmpty());

        others.runInOrder([&](bool user) { saveOwnPair(f, others, user); });
    }

    // The same save of the pair "Arbre" (root's; a member's, of cards it
    // may not link), killed between its renames or after them, then the
    // user's own change of the pair: renamed "Navire" (with plain renames,
    // or in the editor: its name changed, saved, and both former files
    // removed), removed, or its first card made a text. The writer's save of
    // another pair finds the pair's names no longer holding what its killed
    // save left there, and neither undoes nor finishes that save: the card
    // game stays as the user left it, no old card put back beside the
    // user's, the record kept with every file it names. The user's save of
    // another pair after it is made as well.
    void save_othersHalfSaveLeavesThePairTheUserChanged_data() { testsupport::OthersSave::addChangeRows(true); }
    void save_othersHalfSaveLeavesThePairTheUserChanged()
    {
        testsupport::OthersSave others;
        if (const QString why = others.whyNotHere(); !why.isEmpty())
            QSKIP(qPrintable(why));
        Fixture f;
        QVERIFY(!othersHalfSavedPair(f, others).kept.isEmpty());
        if (others.change() == testsupport::OthersSave::Change::RenamedInEditor) {
            SaveState state = f.pairState(QStringLiteral("Arbre"));
            state.pairName = QStringLiteral("Navire");
            state.cards[0] = pictureCard(Qt::red, QStringLiteral("Png"), f.card(QStringLiteral("Arbre-1.png")));
            state.cards[1] = pictureCard(Qt::blue, QStringLiteral("Png"), f.card(QStringLiteral("Arbre-2.png")));
            // "Supprimer" for both former files.
            f.dialogs.answers = { 2, 2 };
            QVERIFY(others.asUser([&state] { QVERIFY(ActSauvF(state, nullptr).reread); }));
            QCOMPARE(f.questions(), (QStringList { formerQuestion(QStringLiteral("Arbre-1.png")),
                                                   formerQuestion(QStringLiteral("Arbre-2.png")) }));
            QVERIFY(!QFileInfo::exists(f.card(QStringLiteral("Arbre-1.png"))));
            QVERIFY(!QFileInfo::exists(f.card(QStringLiteral("Arbre-2.png"))));
            QCOMPARE(QImage(f.card(QStringLiteral("Navire-1.png"))).pixelColor(50, 71), QColor(Qt::red));
        } else {
            QVERIFY(others.changePair(QStringLiteral("Arbre-1.txt"), "Arbre\r"));
        }

        others.runAfterChange([&](bool user) { saveOwnPair(f, others, user); },
                              { QStringLiteral("Tigre-"), QStringLiteral("Lion-") });
    }

    // The same half-saved pair "Arbre" (another user's save killed between
    // its renames), which the user then saves as the window shows it, two
    // new pictures: the user's save is made, "un" is still kept beside the
    // writer's record; the writer's next save of another pair finds the
    // user's new card where its undo would put "un" back, and leaves its
    // record with every file it names. Nothing of the user's is lost: the
    // pair as the user saved it, "un" under its hidden name.
    void save_usersOwnSaveOfAPairOthersHalfSavedStays_data() { testsupport::OthersSave::addRows(true); }
    void save_usersOwnSaveOfAPairOthersHalfSavedStays()
    {
        testsupport::OthersSave others;
        if (const QString why = others.whyNotHere(); !why.isEmpty())
            QSKIP(qPrintable(why));
        Fixture f;
        const testsupport::HalfSavedSwap left = othersHalfSavedPair(f, others);
        QVERIFY(!left.kept.isEmpty());
        const QString kept = f.card(left.kept);
        SaveState state = f.pairState(QStringLiteral("Arbre"));
        state.cards[0] = pictureCard(Qt::red, QStringLiteral("Png"), f.card(QStringLiteral("Arbre-1.png")));
        state.cards[1] = pictureCard(Qt::blue, QStringLiteral("Png"), f.card(QStringLiteral("Arbre-2.png")));
        f.dialogs.answers = { 1, 1 };

        QVERIFY(others.asUser([&state] { ActSauvF(state, nullptr); }));
        const auto usersPair = [&] {
            for (const auto& [name, colour] : { std::pair { "Arbre-1.png", Qt::red }, std::pair { "Arbre-2.png", Qt::blue } }) {
                const QImage picture(f.card(QLatin1String(name)));
                QVERIFY2(!picture.isNull() && picture.pixelColor(50, 71) == QColor(colour), name);
                QCOMPARE(QFileInfo(f.card(QLatin1String(name))).ownerId(), testsupport::RemovalHazard::kUser);
            }
            QCOMPARE(testsupport::fileBytes(kept), QByteArray("un"));
        };
        usersPair();
        const QStringList hidden = testsupport::hiddenNamesIn(f.cartes);
        QVERIFY(hidden.contains(left.record));

        SaveState other = f.pairState(QStringLiteral("Tigre"));
        other.cards[0] = textCard(QStringLiteral("Tigre"));
        other.cards[1] = textCard(QStringLiteral("Tigre"));
        QVERIFY(others.asWriter([&other] { ActSauvF(other, nullptr); }));
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Tigre-1.txt"))), QByteArray("Tigre\r"));
        usersPair();
        QCOMPARE(testsupport::hiddenNamesIn(f.cartes), hidden);
    }

    void save_notice_isPlainTextInTheGameFolder()
    {
        Fixture f;
        SaveState state = f.pairState(QString());
        state.row = 0;
        state.rowText = QStringLiteral("Copyright jeu");
        state.cards[0] = textCard(QStringLiteral("Ligne 1\nLigne 2\r\n"));
        const SaveOutcome outcome = ActSauvF(state, nullptr);
        QVERIFY(outcome.reread);
        QCOMPARE(outcome.rowToSelect, QStringLiteral("Copyright jeu"));
        QCOMPARE(outcome.result2, QStringLiteral("."));
        QCOMPARE(testsupport::fileBytes(f.game + QStringLiteral("/Copyright.txt")), QByteArray("Ligne 1\rLigne 2\r"));
    }

    void save_picture_keepsWhatTheViewShows_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QPoint>("centre");
        QTest::newRow("background moved off centre") << QSize(832, 600) << QSize(500, 301) << QPoint(300, 250);
        QTest::newRow("card of odd size, centred") << QSize(100, 142) << QSize(101, 143) << QPoint(50, 71);
        QTest::newRow("card smaller and offset") << QSize(100, 142) << QSize(33, 47) << QPoint(-3, 140);
    }

    void save_picture_keepsWhatTheViewShows()
    {
        QFETCH(QSize, canvas);
        QFETCH(QSize, picture);
        QFETCH(QPoint, centre);
        Fixture f;
        SaveState state = f.pairState(QString());
        state.row = canvas.width() == 832 ? 1 : 2;
        state.canvasSize = canvas;
        state.coulFondCanv = QColor(10, 200, 30);
        // A picture whose every pixel tells its place.
        QImage source(picture, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                source.setPixel(x, y, qRgb(x % 256, y % 256, 128));
        state.cards[0] = pictureCard(Qt::red);
        state.cards[0].picture = source;
        state.cards[0].centre = centre;
        QVERIFY(ActSauvF(state, nullptr).reread);

        const QString file = f.game + (state.row == 1 ? QStringLiteral("/Fond.png") : QStringLiteral("/Dos.png"));
        const QImage saved(file);
        QCOMPARE(saved.size(), canvas);
        QCOMPARE(saved.dotsPerMeterX(), 2835);
        // The view draws the picture at centre less half its size, rounded.
        const QPoint origin(centre.x() - qRound(picture.width() / 2.0), centre.y() - qRound(picture.height() / 2.0));
        QCOMPARE(cardPictureTopLeft(picture, centre), origin);
        for (int y = 0; y < canvas.height(); y += 7) {
            for (int x = 0; x < canvas.width(); x += 5) {
                const QPoint inPicture = QPoint(x, y) - origin;
                const QRgb expected = QRect(QPoint(), picture).contains(inPicture)
                    ? source.pixel(inPicture)
                    : state.coulFondCanv.rgb();
                QCOMPARE(saved.pixel(x, y), expected);
            }
        }
    }

    void save_soundCard_writtenFromItsCopy_noTemporaryFolderLeft()
    {
        Fixture f;
        // Saving a sound card over its own file: the copy made first is what
        // ends in the folder.
        const QString own = f.card(QStringLiteral("Lion-1.wav"));
        QVERIFY(testsupport::writeWav(own, 120));
        const QByteArray wav = testsupport::fileBytes(own);
        SaveState state = f.pairState(QStringLiteral("Lion"));
        state.cards[0].modified = true;
        state.cards[0].kind = QStringLiteral("CarteTypeSon");
        shownFrom(state.cards[0], own);
        state.cards[0].typeName = QStringLiteral("WAVE");
        state.cards[1] = textCard(QStringLiteral("Lion"));
        f.dialogs.answers = {1};
        const SaveOutcome outcome = ActSauvF(state, nullptr);
        QVERIFY(outcome.reread);
        QCOMPARE(outcome.result1, QStringLiteral(".wav"));
        QCOMPARE(f.questions(), QStringList{replaceQuestion(QStringLiteral("Lion-1.wav"))});
        QCOMPARE(testsupport::fileBytes(own), wav);
        QCOMPARE(names(f.game), QStringList{QStringLiteral("Cartes")});
        QCOMPARE(names(f.cartes), (QStringList{QStringLiteral("Lion-1.wav"), QStringLiteral("Lion-2.txt")}));
    }

    // A sound save removes no sound-copy folder but its own: neither the
    // user's ".TampSon2-old" nor another editor's live copy. Its own copies'
    // folder is held until the cards are in place.
    void save_soundCards_leaveOtherCopiesAndHoldTheirFolder()
    {
        Fixture f;
        QVERIFY(testsupport::writeFile(f.game + QStringLiteral("/.TampSon2-old/notes.txt"), "mine"));
        QVERIFY(testsupport::writeFile(f.game + QStringLiteral("/.TampSon1-abcdef/Ours-1.wav"), "live"));
        const QString source1 = f.root.filePath(QStringLiteral("un.wav"));
        const QString source2 = f.root.filePath(QStringLiteral("deux.wav"));
        QVERIFY(testsupport::writeWav(source1, 100));
        QVERIFY(testsupport::writeWav(source2, 140));
        SaveState state = f.pairState(QStringLiteral("Lion"));
        for (size_t n = 0; n < 2; ++n) {
            state.cards[n].modified = true;
            state.cards[n].kind = QStringLiteral("CarteTypeSon");
            state.cards[n].elt = QFileInfo(n == 0 ? source1 : source2);
            state.cards[n].typeName = QStringLiteral("WAVE");
        }
        bool heldAtCommit = true;
        QStringList copiesAtCommit;
        common::SwapOps ops;
        ops.renameOver = [&](const QString& from, const QString& to) {
            heldAtCommit = heldAtCommit && !common::FolderLock(f.game, common::FolderLock::Kind::ExclusiveIfFree).held();
            common::cleanLeftovers(f.game, common::CleanScope::CardGame);
            copiesAtCommit = names(f.game);
            return common::defaultSwapOps().renameOver(from, to);
        };

        const SaveOutcome outcome = ActSauvF(state, nullptr, ops);

        QVERIFY(outcome.reread);
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Lion-1.wav"))), testsupport::fileBytes(source1));
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Lion-2.wav"))), testsupport::fileBytes(source2));
        QVERIFY(heldAtCommit);
        QCOMPARE(copiesAtCommit.filter(QStringLiteral(".TampSon")).size(), 4);
        QCOMPARE(names(f.game), (QStringList{QStringLiteral(".TampSon1-abcdef"), QStringLiteral(".TampSon2-old"),
                                             QStringLiteral("Cartes")}));
        QCOMPARE(testsupport::fileBytes(f.game + QStringLiteral("/.TampSon2-old/notes.txt")), QByteArray("mine"));
        QCOMPARE(testsupport::fileBytes(f.game + QStringLiteral("/.TampSon1-abcdef/Ours-1.wav")), QByteArray("live"));
    }

    void save_neitherCardModified_readsAgainAndWritesNothing()
    {
        Fixture f;
        testsupport::writeFile(f.card(QStringLiteral("Lion-1.png")), "old");
        SaveState state = f.pairState(QStringLiteral("Lion"));
        shownFrom(state.cards[0], f.card(QStringLiteral("Lion-1.png")));
        const SaveOutcome outcome = ActSauvF(state, nullptr);
        QVERIFY(outcome.reread && outcome.clearFlags);
        QCOMPARE(outcome.result1, QStringLiteral(".png"));
        QCOMPARE(outcome.result2, QStringLiteral("."));
        QVERIFY(f.dialogs.boxes.empty());
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Lion-1.png"))), QByteArray("old"));
    }

    void save_failuresLeaveEachCardWhole_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("card1");
        QTest::addColumn<QByteArray>("card2");
        QTest::addColumn<int>("beeps");
        const QString txt = QStringLiteral("Error ! Please contact the authors, SauvTxt\nProblem while writing file!");
        const QString img = QStringLiteral("Error ! Please contact the authors, SauvImg\nProblem while writing file!");
        // Beeps: one for each replace question asked, then the writer's (a picture
        // that was encoded but not written: one, not the unsupported-format
        // text).
        QTest::newRow("temporary write of card 2 fails") << "write2" << txt << QByteArray("old") << QByteArray("old") << 2 + 3;
        QTest::newRow("disk full while writing card 1") << "full1" << img << QByteArray("old") << QByteArray("old") << 1 + 1;
        // A failed rename undoes the save whole, and is told by the card that failed.
        QTest::newRow("rename of card 2 fails") << "rename2" << txt << QByteArray("old") << QByteArray("old") << 2 + 3;
        QTest::newRow("rename of card 1 fails") << "rename1" << img << QByteArray("old") << QByteArray("old") << 2 + 1;
    }

    void save_failuresLeaveEachCardWhole()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        QFETCH(QByteArray, card1);
        QFETCH(QByteArray, card2);
        QFETCH(int, beeps);
        Fixture f;
        testsupport::writeFile(f.card(QStringLiteral("Lion-1.png")), "old");
        testsupport::writeFile(f.card(QStringLiteral("Lion-2.txt")), "old");
        int writes = 0;
        int renames = 0;
        common::SwapOps ops;
        ops.writeNew = [&](const QString& path, const QByteArray& content) {
            ++writes;
            if ((failure == QLatin1String("write2") && writes == 2) || (failure == QLatin1String("full1") && writes == 1)) {
                QFile partial(path);
                partial.open(QIODevice::WriteOnly | QIODevice::NewOnly);
                partial.write(content.left(3));
                return false;
            }
            return common::defaultSwapOps().writeNew(path, content);
        };
        ops.renameOver = [&](const QString& from, const QString& to) {
            ++renames;
            if ((failure == QLatin1String("rename1") && renames == 1)
                || (failure == QLatin1String("rename2") && renames == 2))
                return false;
            return common::defaultSwapOps().renameOver(from, to);
        };
        SaveState state = f.pairState(QStringLiteral("Lion"));
        state.cards[0] = pictureCard(Qt::red, QStringLiteral("Png"), f.card(QStringLiteral("Lion-1.png")));
        state.cards[1] = textCard(QStringLiteral("new"), f.card(QStringLiteral("Lion-2.txt")));
        f.dialogs.answers = {1, 1};

        const SaveOutcome outcome = ActSauvF(state, nullptr, ops);
        QVERIFY(!outcome.clearFlags && !outcome.reread);
        QCOMPARE(f.dialogs.plainMessages, QStringList{message});
        QCOMPARE(f.beeper.count.load(), beeps);
        const QByteArray now1 = testsupport::fileBytes(f.card(QStringLiteral("Lion-1.png")));
        QCOMPARE(now1 == "old" ? QByteArray("old") : QByteArray("new"), card1);
        if (card1 == "new")
            QVERIFY(!QImage(f.card(QStringLiteral("Lion-1.png"))).isNull());
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Lion-2.txt"))), card2 == "new" ? QByteArray("new\r") : QByteArray("old"));
        // No temporary is left behind.
        QCOMPARE(names(f.cartes), (QStringList{QStringLiteral("Lion-1.png"), QStringLiteral("Lion-2.txt")}));
    }
};

QTEST_GUILESS_MAIN(TstCardSave)
#include "tst_cardsave.moc"
