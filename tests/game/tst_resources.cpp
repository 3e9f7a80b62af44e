/*
 * Checks the pictures, sounds and pages laid beside the program, the default card game folder, and
 * the store that opens pictures and sounds at first use. The file tests read the build's output
 * folder directly, while the store tests mostly build a RessourcesStore of their own, often over a
 * temporary folder, so that nothing cached by one test reaches another. A counting sound service
 * is installed before each test and removed after it; the clips it hands out play nothing, and its
 * counters show how often a sound was opened and on which thread. The last tests race worker
 * threads against the main thread to check that both end up with one shared object.
 */
#include "app/Ressources.h"
#include "board/CardGameFolder.h"

#include "CardGameFormat.h"
#include "FolderFixtures.h"
#include "TestSupport.h"
#include "platform/SoundFile.h"
#include "platform/SoundService.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

using brindlex::RessourcesStore;

namespace {

// A clip that does nothing; the tests only look at who opened it and how often.
class SilentClip final : public platform::SoundClip
{
public:
    explicit SilentClip(QString path) : m_path(std::move(path)) {}
    QString filePath() const override { return m_path; }
    // The copy takes only the path: its volume starts again at 100, whatever this clip was set to.
    platform::SoundRef copy() const override { return std::make_shared<SilentClip>(m_path); }
    void play() override {}
    void playLooping() override {}
    void stop() override {}
    void setVolume(int volume) override { m_volume = platform::clampVolume(volume); }
    int volume() const override { return m_volume; }
    bool isPlaying() const override { return false; }
    qint64 durationMs() const override { return 100; }

private:
    QString m_path;
    int m_volume = 100;
};

// Counts the clips it opens and remembers the thread that opened them.
class CountingSounds final : public platform::SoundService
{
public:
    // Gives a clip for any path, even one with no file behind it. A null sound in a test therefore
    // comes from the store itself, not from this service.
    platform::SoundRef open(const QString& path) override
    {
        ++opens;
        // The application object lives on the main thread, so its thread is the one to compare
        // with. This needs a running application object.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++opensOffMain;
        return std::make_shared<SilentClip>(path);
    }
    // This and openShipped pass through open, so an opening counts the same whichever way the
    // store asks for it.
    platform::SoundRef openRead(const platform::SoundData& sound) override { return open(sound.path); }
    platform::SoundRef openShipped(const QString& path) override { return open(path); }
    bool probe(const QString&, int) override { return true; }

    // Atomic because open may run on a worker thread while the test reads the counts on the main
    // thread.
    std::atomic<int> opens{0};
    std::atomic<int> opensOffMain{0};
};

QString shippedFolder()
{
    return testsupport::binDir() + QStringLiteral("/Brindlex Resources");
}

QString classicFolder()
{
    return testsupport::binDir() + QStringLiteral("/BrindlexSupp/DurazEdezi/Classic");
}

// Copies one shipped file under its own name, or under toName when that is not empty. QFile::copy
// does not overwrite, so the result is false if the target already exists; the target folder must
// exist too.
bool copyShipped(const QString& name, const QString& toFolder, const QString& toName = {})
{
    return QFile::copy(shippedFolder() + QLatin1Char('/') + name,
                       toFolder + QLatin1Char('/') + (toName.isEmpty() ? name : toName));
}

bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Calling the decoder only prepares the work; the conversion to QString does the decoding.
    // Without this otherwise unused text, hasError would have nothing to report and any bytes
    // would pass. Empty input counts as UTF-8.
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// The 16-bit samples of a PCM WAV file.
std::vector<qint16> pcmSamples(const QString& path)
{
    // Walks the chunks of the file until it meets "data" and takes its bytes as 16-bit samples;
    // the format chunk is not consulted. The result is empty when the file can't be opened or has
    // no such chunk, so callers check the size before using the samples.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The first chunk follows the 12-byte RIFF header: a 4-byte id, a 4-byte size and the 4-byte
    // "WAVE".
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (id == "data") {
            std::vector<qint16> samples;
            // Both limits are needed: the declared size keeps later chunks out, and the real
            // length stops the read in a file that was cut short. With "data" at 36 and size 4, i
            // takes 44 and 46, which gives two samples.
            for (qsizetype i = at + 8; i + 1 < at + 8 + qsizetype(size) && i + 1 < bytes.size(); i += 2)
                samples.push_back(qFromLittleEndian<qint16>(bytes.constData() + i));
            return samples;
        }
        // Chunks start at even offsets, so an odd size is followed by one padding byte that the
        // size doesn't count. A chunk at 12 with size 5 puts the next one at 12 + 8 + 5 + 1 = 26.
        at += 8 + size + (size % 2);
    }
    return {};
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row.
class TestResources : public QObject
{
    Q_OBJECT

private:
    // Must outlive its use as the installed service, since init hands out its address; cleanup
    // takes it out again.
    CountingSounds m_sounds;

private slots:
    // Runs before each data row as well as each plain test, so counts start at zero and a test can
    // check exact numbers.
    void init() { platform::setSounds(&m_sounds); m_sounds.opens = 0; m_sounds.opensOffMain = 0; }
    void cleanup() { platform::setSounds(nullptr); }

    // --- The files laid beside the program ---

    void shippedFiles_haveTheirNamesAndSizes_data()
    {
        // The size column also chooses the kind of check: an invalid size means a sound, and an
        // IconApp_ name, given without extension, stands for three files.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size"); // pictures; invalid for sounds
        const QSize card(100, 142);
        for (const char* name : {"CarteCadre.png", "CarteDos.png", "CarteBlanche.png", "CarteSon.png", "CarteMasque.png"})
            QTest::newRow(name) << QString::fromLatin1(name) << card;
        QTest::newRow("BdxFondDef.jpg") << "BdxFondDef.jpg" << QSize(832, 600);
        QTest::newRow("IconApp_128") << "IconApp_128" << QSize(128, 128);
        QTest::newRow("IconApp_48") << "IconApp_48" << QSize(48, 48);
        for (const char* name : {"Aaah_de_justesse", "Aaah_decuC", "Applause", "Bravo", "Bravo2", "Buzzer", "Hourra",
                                 "Impatient", "ChuToyDG", "ErreurDG", "Silence", "SonCarte1", "SonCarte2", "SonCarte3",
                                 "TicTac", "Cadenas_Lock_1"})
            QTest::newRow(name) << QString::fromLatin1(name) + QStringLiteral(".wav") << QSize();
    }
    void shippedFiles_haveTheirNamesAndSizes()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QString path = shippedFolder() + QLatin1Char('/') + name;
        // A default-made QSize is -1 x -1, hence invalid; that is how the sound rows arrive here.
        if (!size.isValid()) {
            const auto sound = platform::readSound(path);
            QVERIFY2(sound.has_value(), qPrintable(path));
            QVERIFY(sound->durationMs > 0);
        } else if (name.startsWith(QLatin1String("IconApp_"))) {
            // One row covers the three densities: for IconApp_48 the files must measure 48, 96 and
            // 144 pixels a side. A file that is missing or unreadable gives a 0 x 0 image and
            // fails the comparison.
            QCOMPARE(QImage(path + QStringLiteral(".png")).size(), size);
            QCOMPARE(QImage(path + QStringLiteral("@2x.png")).size(), size * 2);
            QCOMPARE(QImage(path + QStringLiteral("@3x.png")).size(), size * 3);
        } else {
            QCOMPARE(QImage(path).size(), size);
        }
    }

    void supportFiles_areLaidBesideTheProgram()
    {
        const QString bin = testsupport::binDir();
        for (const char* page : {"/ReadMe/Lisez-moi !.html", "/ReadMe/Personnaliser Brindlex.html"}) {
            QFile file(bin + QLatin1String(page));
            QVERIFY2(file.open(QIODevice::ReadOnly), page);
            const QByteArray html = file.readAll();
            QVERIFY(isUtf8(html));
            QVERIFY(html.contains("lang=\"fr\""));
        }
        const QStringList sounds =
            QDir(bin + QStringLiteral("/BrindlexSupp/Sons")).entryList({QStringLiteral("*.wav")}, QDir::Files);
        // Checked before the loop, because an empty or missing folder would give an empty list and
        // the loop would then pass without testing anything.
        QVERIFY(sounds.size() >= 3);
        for (const QString& name : sounds)
            QVERIFY2(platform::readSound(bin + QStringLiteral("/BrindlexSupp/Sons/") + name), qPrintable(name));
    }

    void cardFrame_leavesTheMaskWhiteInsideOnly()
    {
        // Checks the frame in two zones, a border 2 pixels wide and an inside starting 7 pixels
        // in. The ring between them is left free, so the frame's inner outline may be soft or
        // rounded there.
        const QImage frame = QImage(shippedFolder() + QStringLiteral("/CarteCadre.png"))
                                 .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!frame.isNull());
        // The mask: the frame drawn on a white picture.
        QImage mask(frame.size(), QImage::Format_RGB32);
        mask.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so the drawing is complete
        // before the mask's pixels are read.
        QPainter(&mask).drawImage(0, 0, frame);

        // Counts fully transparent pixels, those of the ring included. For a 100 x 142 card the
        // limit is 14200 * 3 / 4 = 10650, and the deep inside alone gives 86 x 128 = 11008.
        int insideWhite = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                // On a card 100 wide, the edge is x = 0, 1, 98 and 99, and the deep inside runs
                // from x = 7 to 92.
                const bool onEdge = x < 2 || y < 2 || x >= frame.width() - 2 || y >= frame.height() - 2;
                const bool deepInside = x >= 7 && y >= 7 && x < frame.width() - 7 && y < frame.height() - 7;
                const QRgb p = mask.pixel(x, y);
                if (onEdge) {
                    // Opacity alone is not enough: an opaque white edge would look the same as the
                    // inside in the mask. So the next check also wants a colour other than white.
                    QVERIFY2(qAlpha(frame.pixel(x, y)) == 255, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                    QVERIFY2(p != qRgb(255, 255, 255), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                }
                if (deepInside) {
                    QCOMPARE(qAlpha(frame.pixel(x, y)), 0);
                    QCOMPARE(p, qRgb(255, 255, 255));
                }
                if (qAlpha(frame.pixel(x, y)) == 0)
                    ++insideWhite;
            }
        }
        // Most of the card is clickable.
        QVERIFY(insideWhite > frame.width() * frame.height() * 3 / 4);
    }

    void cardShape_isBlackRoundedCardOnWhiteCorners_data()
    {
        // The points are pixel positions on a 100 x 142 picture, so (99, 141) is its last pixel.
        // Only the corners are cut by the rounding; the middles of the edges already belong to the
        // black card.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("grey");
        QTest::newRow("top-left corner") << QPoint(0, 0) << 255;
        QTest::newRow("bottom-right corner") << QPoint(99, 141) << 255;
        QTest::newRow("top edge middle") << QPoint(50, 0) << 0;
        QTest::newRow("left edge middle") << QPoint(0, 71) << 0;
        QTest::newRow("centre") << QPoint(50, 71) << 0;
    }
    void cardShape_isBlackRoundedCardOnWhiteCorners()
    {
        QFETCH(QPoint, at);
        QFETCH(int, grey);
        const QImage shape(shippedFolder() + QStringLiteral("/CarteMasque.png"));
        // The shape is carried by black and white, not by transparency, so an alpha channel would
        // mean the wrong kind of file.
        QVERIFY(!shape.hasAlphaChannel());
        const QRgb p = shape.pixel(at);
        // Comparing the channels one by one leaves out the alpha byte that a QRgb also carries.
        QCOMPARE(qRed(p), grey);
        QCOMPARE(qGreen(p), grey);
        QCOMPARE(qBlue(p), grey);
    }

    void ticking_loopsWithoutAClickAndSilenceIsSilent()
    {
        const std::vector<qint16> tick = pcmSamples(shippedFolder() + QStringLiteral("/TicTac.wav"));
        // Also guards the lines below: front, back and the dereferenced maximum need at least one
        // sample.
        QVERIFY(tick.size() > 1000);
        // The loop joins its last sample to its first: both at rest.
        QCOMPARE(tick.front(), qint16(0));
        QCOMPARE(tick.back(), qint16(0));
        const auto loudest = *std::max_element(tick.begin(), tick.end());
        // Keeps a silent file from passing, since it would also begin and end at zero.
        QVERIFY(loudest > 1000);

        const std::vector<qint16> silence = pcmSamples(shippedFolder() + QStringLiteral("/Silence.wav"));
        // all_of is true for an empty range, so without this check an unreadable file would count
        // as silence.
        QVERIFY(!silence.empty());
        QVERIFY(std::all_of(silence.begin(), silence.end(), [](qint16 s) { return s == 0; }));
    }

    // --- The default card game ---

    void classic_passesTheCardGameFolderRules()
    {
        // Applies the folder rules file by file, then pair by pair: the first loop checks names
        // and contents and groups the files by pair name, the second checks each group. The totals
        // come last.
        const QDir cards(classicFolder() + QStringLiteral("/Cartes"));
        QVERIFY(cards.exists());
        QStringList names;
        // Hidden and system entries are listed too, so a stray file can't go unnoticed; only names
        // that isSkippedItemName accepts are left out of the count.
        for (const QString& name : cards.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (!common::isSkippedItemName(name))
                names << name;
        }
        // Sixteen pairs of two cards.
        QCOMPARE(names.size(), 32);

        std::map<QString, std::vector<common::CardFileName>> pairs; // by pair name, lower case
        std::map<common::CardKind, int> kinds;
        for (const QString& name : names) {
            const QString path = cards.filePath(name);
            // The kind comes from the extension alone; the switch below then checks that the
            // contents agree with it.
            const common::CardKind kind = common::cardKindOf(common::extensionOfName(name));
            QVERIFY2(kind != common::CardKind::None, qPrintable(name));
            ++kinds[kind];
            const auto split = common::splitCardFileName(name);
            QVERIFY2(split.has_value(), qPrintable(name));
            QVERIFY2(split->suffix == QLatin1Char('1') || split->suffix == QLatin1Char('2'), qPrintable(name));
            // No "-" inside a pair name, so no rule of pairing can confuse two pairs.
            QVERIFY2(!split->pairName.contains(QLatin1Char('-')), qPrintable(name));
            // The lower-case key brings the two halves of a pair together even if their names
            // differ in case.
            pairs[split->pairName.toLower()].push_back(*split);

            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            switch (kind) {
            case common::CardKind::Picture:
                QCOMPARE(QImage::fromData(bytes).size(), QSize(100, 142));
                break;
            case common::CardKind::Text: {
                QVERIFY2(isUtf8(bytes), qPrintable(name));
                // Line ends are converted before parsing, so the test doesn't depend on how the
                // text file was saved.
                const auto content = common::parseTextCard(common::toCrLineEnds(QString::fromUtf8(bytes)));
                QVERIFY(content.header.size >= 6);
                QVERIFY(content.header.centred);
                QVERIFY(!content.cardText.trimmed().isEmpty());
                break;
            }
            case common::CardKind::Sound:
                QVERIFY2(platform::parseSoundHeader(bytes).has_value(), qPrintable(name));
                break;
            // Already ruled out by the check on kind above; the case is there so that the switch
            // names every kind it can meet.
            case common::CardKind::None:
                break;
            }
        }

        QCOMPARE(int(pairs.size()), 16);
        int mixedPairs = 0;
        for (const auto& [pairName, members] : pairs) {
            // Must come before members[1] is used, as a group may hold a single card.
            QCOMPARE(int(members.size()), 2);
            QVERIFY2(common::suffixesFormPair(members[0].suffix, members[1].suffix), qPrintable(pairName));
            // The groups keep split names without the extension, so the full name is looked up
            // again. The added dot makes "x1" find "x1.png" but not "x10.png". If nothing matches,
            // value(0) gives an empty string instead of reading past the list.
            const QString ext0 = common::extensionOfName(names.filter(members[0].baseName + QLatin1Char('.')).value(0));
            const QString ext1 = common::extensionOfName(names.filter(members[1].baseName + QLatin1Char('.')).value(0));
            if (common::cardKindOf(ext0) != common::cardKindOf(ext1))
                ++mixedPairs;
        }
        // Picture, text and sound cards, several pairs of two kinds.
        QVERIFY(kinds[common::CardKind::Picture] > 16);
        // Indexing the map adds a missing kind with a count of 0, so an absent kind fails the
        // check instead of raising an error.
        QVERIFY(kinds[common::CardKind::Text] >= 4);
        QVERIFY(kinds[common::CardKind::Sound] >= 1);
        QVERIFY(mixedPairs >= 5);

        QFile notice(classicFolder() + QStringLiteral("/Copyright.txt"));
        QVERIFY(notice.open(QIODevice::ReadOnly));
        const QByteArray text = notice.readAll();
        QVERIFY(!text.trimmed().isEmpty());
        QVERIFY(isUtf8(text));
    }

    void classic_loadsWithoutAQuestionOrWarning_data()
    {
        QTest::addColumn<unsigned>("seed");
        // Fixed seeds make each draw repeatable, so a failing row can be run again with the same
        // numbers.
        for (unsigned seed : {1u, 7u, 2024u})
            QTest::newRow(qPrintable(QStringLiteral("draw %1").arg(seed))) << seed;
    }
    void classic_loadsWithoutAQuestionOrWarning()
    {
        QFETCH(unsigned, seed);
        std::mt19937 generator(seed);
        // Both bounds are included in the draw. The generator is captured by reference, so
        // successive calls move along one sequence; a copy would not carry its state back to the
        // test's generator.
        const brindlex::RandomDraw draw = [&generator](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(generator);
        };
        int questions = 0;
        QStringList warnings;
        brindlex::ValidationCallbacks callbacks;
        callbacks.listing.progress = [](int) {};
        // A question does not stop the validation: it is counted and answered, and the count is
        // checked afterwards.
        callbacks.listing.ask = [&questions](const QString&) {
            ++questions;
            return 2;
        };
        callbacks.warn = [&warnings](const QString& message) { warnings << message; };

        const brindlex::CardGameFolderResult result =
            brindlex::validateCardGameFolder(classicFolder(), false, callbacks, draw);
        // Checked first so that a failed validation shows its own message rather than a mismatch
        // in the counts below.
        QVERIFY2(result.ok, qPrintable(result.failureMessage));
        QCOMPARE(questions, 0);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        QCOMPARE(int(result.pairList.size()), 32);
        // The built-in back and background are used, and there are no pair notes.
        QVERIFY(result.dos.path.isEmpty());
        QVERIFY(result.fond.path.isEmpty());
        QCOMPARE(result.TaillTextPaire, qint16(-1));
    }

    // --- The accessors ---

    void accessors_returnTheSameObjectEveryCall()
    {
        // The only test that uses the program-wide accessors. Their objects outlive the test, so
        // the checks rely on identity and not on the opening counter.
        const brindlex::PictureRef frame = brindlex::CarteCadre();
        QVERIFY(frame);
        QCOMPARE(frame->size(), QSize(100, 142));
        // The reference held in frame keeps the first object alive, so equal addresses can't come
        // from a new object placed at a freed one.
        QCOMPARE(brindlex::CarteCadre().get(), frame.get());
        QVERIFY(brindlex::BdxFondDef());
        QCOMPARE(brindlex::BdxFondDef()->size(), QSize(832, 600));
        QCOMPARE(brindlex::IconApp_48().get(), brindlex::IconApp_48().get());

        const platform::SoundRef tick = brindlex::TicTac();
        QVERIFY(tick);
        QCOMPARE(brindlex::TicTac().get(), tick.get());
        // A volume set through one caller's reference is the shared clip's volume.
        tick->setVolume(40);
        // A new SilentClip starts at 100, so reading 40 here shows that no second clip was made.
        QCOMPARE(brindlex::TicTac()->volume(), 40);
    }

    void folder_fallsBackToResources_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named folder") << true << false << "Brindlex Resources";
        // Both folders hold the same picture in this row, so loading it would not tell them apart;
        // the comparison of folder() does.
        QTest::newRow("both: the named one wins") << true << true << "Brindlex Resources";
        QTest::newRow("only Resources") << false << true << "Resources";
    }
    void folder_fallsBackToResources()
    {
        QFETCH(bool, named);
        QFETCH(bool, plain);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const auto& [wanted, sub] : {std::pair{named, QStringLiteral("Brindlex Resources")},
                                          std::pair{plain, QStringLiteral("Resources")}}) {
            // Makes just the folders the row asks for, each with the picture inside, before the
            // store is constructed.
            if (!wanted)
                continue;
            QVERIFY(QDir(dir.path()).mkdir(sub));
            QVERIFY(copyShipped(QStringLiteral("CarteDos.png"), dir.filePath(sub)));
        }
        RessourcesStore store(dir.path(), QStringLiteral("Brindlex"));
        QCOMPARE(store.folder(), dir.filePath(expected));
        QVERIFY(store.picture(QStringLiteral("CarteDos.png")));
    }

    void picture_missingFileIsTriedAgainAtNextUse()
    {
        // A picture that could not be opened is not remembered as missing. The folder exists from
        // the start and only the files arrive later, so the second request succeeds on the same
        // store.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Brindlex Resources")));
        RessourcesStore store(dir.path(), QStringLiteral("Brindlex"));
        QVERIFY(!store.picture(QStringLiteral("CarteDos.png")));
        QVERIFY(!store.scaledPicture(QStringLiteral("IconApp_48")));

        QVERIFY(copyShipped(QStringLiteral("CarteDos.png"), store.folder()));
        QVERIFY(copyShipped(QStringLiteral("IconApp_48.png"), store.folder()));
        const brindlex::PictureRef back = store.picture(QStringLiteral("CarteDos.png"));
        QVERIFY(back);
        QCOMPARE(back->size(), QSize(100, 142));
        QVERIFY(store.scaledPicture(QStringLiteral("IconApp_48")));

        // Once opened, the file is never read again.
        QVERIFY(QFile::remove(store.folder() + QStringLiteral("/CarteDos.png")));
        // With the file gone, a new read would fail. The same address shows that the store still
        // holds the object, as back keeps that address from being reused.
        QCOMPARE(store.picture(QStringLiteral("CarteDos.png")).get(), back.get());
    }

    void picture_unreadableFileGivesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Resources")));
        // The file exists but can't be decoded; the store must return a null reference, not a
        // reference to an empty picture.
        QVERIFY(testsupport::writeFile(dir.filePath(QStringLiteral("Resources/CarteSon.png")), "not a picture"));
        RessourcesStore store(dir.path(), QStringLiteral("Brindlex"));
        QVERIFY(!store.picture(QStringLiteral("CarteSon.png")));
    }

    // Unlike pictures, a failed sound is remembered: the null result stays for the life of the
    // store.
    void sound_isTriedOnceOnly()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Brindlex Resources")));
        RessourcesStore store(dir.path(), QStringLiteral("Brindlex"));
        QVERIFY(!store.sound(QStringLiteral("TicTac.wav")));

        // Adding the file later changes nothing for the rest of the run.
        QVERIFY(copyShipped(QStringLiteral("TicTac.wav"), store.folder()));
        QVERIFY(!store.sound(QStringLiteral("TicTac.wav")));

        // A sound present at its first call is opened once.
        QVERIFY(copyShipped(QStringLiteral("Silence.wav"), store.folder()));
        const platform::SoundRef silence = store.sound(QStringLiteral("Silence.wav"));
        QVERIFY(silence);
        QCOMPARE(store.sound(QStringLiteral("Silence.wav")).get(), silence.get());
        // Only Silence.wav reached the service. The two requests for TicTac.wav ended in the
        // store, or the count would be higher.
        QCOMPARE(m_sounds.opens.load(), 1);
    }

    void scaledPicture_drawsTheRepresentationOfTheScreenScale()
    {
        RessourcesStore store(testsupport::binDir(), QStringLiteral("Brindlex"));
        const brindlex::ScaledPictureRef icon = store.scaledPicture(QStringLiteral("IconApp_128"));
        QVERIFY(icon);
        QCOMPARE(icon->size(), QSize(128, 128));
        // One representation for each of the plain, @2x and @3x files.
        QCOMPARE(int(icon->representations().size()), 3);
        QCOMPARE(icon->forScale(1.0).width(), 128);
        QCOMPARE(icon->forScale(2.0).width(), 256);
        // Between two scales the next larger representation is used, so the picture is reduced
        // rather than enlarged. Above the largest scale, as with 4.0, the largest one has to do.
        QCOMPARE(icon->forScale(1.5).width(), 256);
        QCOMPARE(icon->forScale(3.0).width(), 384);
        QCOMPARE(icon->forScale(4.0).width(), 384);

        // On a screen of scale 2 the icon covers 128 x 128 logical pixels,
        // drawn from the @2x file pixel for pixel.
        QImage screen(400, 400, QImage::Format_ARGB32_Premultiplied);
        screen.fill(Qt::transparent);
        // At ratio 2 the 400 pixel image is 200 logical units wide. The painter works in logical
        // units, while the pixel calls below count real pixels.
        screen.setDevicePixelRatio(2.0);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&screen);
            p.drawImage(QPoint(0, 0), icon->forScale(screen.devicePixelRatio()));
        }
        // The 256 pixel representation must carry ratio 2 itself to fill pixels 0 to 255. With
        // ratio 1 it would be drawn twice as large, and pixel 262, expected to be empty, would be
        // covered.
        const QImage twice = icon->forScale(2.0);
        QCOMPARE(screen.pixel(240, 128), twice.pixel(240, 128));
        QCOMPARE(qAlpha(screen.pixel(240, 128)), 255);
        QCOMPARE(qAlpha(screen.pixel(262, 128)), 0);
    }

    void scaledPicture_keepsTheFilesThatExist()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Brindlex Resources")));
        RessourcesStore store(dir.path(), QStringLiteral("Brindlex"));
        // Only the @2x and @3x files: the logical size still comes out at 48.
        QVERIFY(copyShipped(QStringLiteral("IconApp_48@2x.png"), store.folder()));
        QVERIFY(copyShipped(QStringLiteral("IconApp_48@3x.png"), store.folder()));
        const brindlex::ScaledPictureRef icon = store.scaledPicture(QStringLiteral("IconApp_48"));
        QVERIFY(icon);
        // The logical size is worked out from a denser file: 96 / 2 or 144 / 3, both 48.
        QCOMPARE(icon->size(), QSize(48, 48));
        // No plain file exists, so scale 1 gets the smallest one present, the @2x picture.
        QCOMPARE(icon->forScale(1.0).width(), 96);
        QCOMPARE(icon->forScale(3.0).width(), 144);
    }

    // --- Threads ---

    void picture_concurrentFirstAccessGivesOneObject()
    {
        RessourcesStore store(testsupport::binDir(), QStringLiteral("Brindlex"));
        constexpr int kWorkers = 4;
        // Sized in advance so that each worker writes its own slot; growing the vector while they
        // run would move the slots under them.
        std::vector<brindlex::PictureRef> seen(kWorkers);
        // Holds the workers in a loop until all have been started, so that their first requests
        // fall as close together as possible.
        std::atomic<bool> go{false};
        std::vector<std::unique_ptr<QThread>> workers;
        for (int i = 0; i < kWorkers; ++i) {
            // The index is captured by value, because the loop changes i while the thread is
            // running; the rest is shared by reference and must outlive the threads.
            workers.emplace_back(QThread::create([&, i] {
                while (!go)
                    QThread::yieldCurrentThread();
                seen[i] = store.picture(QStringLiteral("BdxFondDef.jpg"));
            }));
            workers.back()->start();
        }
        go = true;
        const brindlex::PictureRef mine = store.picture(QStringLiteral("BdxFondDef.jpg"));
        // The results are compared only after each worker has ended, which also makes its write to
        // seen visible here.
        for (auto& worker : workers)
            QVERIFY(worker->wait(10000));
        QVERIFY(mine);
        for (const auto& other : seen)
            QCOMPARE(other.get(), mine.get());
    }

    void sound_workerAndMainThreadShareOneClipOpenedOnTheMainThread_data()
    {
        QTest::addColumn<bool>("mainAsksToo");
        QTest::newRow("worker alone") << false;
        QTest::newRow("worker and main thread at once") << true;
    }
    void sound_workerAndMainThreadShareOneClipOpenedOnTheMainThread()
    {
        QFETCH(bool, mainAsksToo);
        RessourcesStore store(testsupport::binDir(), QStringLiteral("Brindlex"));
        platform::SoundRef fromWorker;
        std::atomic<bool> started{false};
        // Sets started just before asking, so the main thread's request in the second row comes
        // close to the worker's and may overlap it.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            started = true;
            fromWorker = store.sound(QStringLiteral("Silence.wav"));
        }));
        // From here the main thread must not simply block on the worker: the request needs its
        // event loop. The timed check below keeps handling events while it waits, which a plain
        // wait() would not do.
        worker->start();
        platform::SoundRef fromMain;
        if (mainAsksToo) {
            while (!started)
                QThread::yieldCurrentThread();
            // Called while the worker's request may still be pending. The main thread must get its
            // clip without waiting for the worker, and the worker must then receive the same one.
            fromMain = store.sound(QStringLiteral("Silence.wav"));
        }
        // The worker's request is served by the main thread's event loop.
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 10000);
        QVERIFY(fromWorker);
        if (mainAsksToo)
            QCOMPARE(fromWorker.get(), fromMain.get());
        QCOMPARE(store.sound(QStringLiteral("Silence.wav")).get(), fromWorker.get());
        // One opening in all, although the sound was asked for two or three times, and the next
        // check shows that it took place on the main thread.
        QCOMPARE(m_sounds.opens.load(), 1);
        QCOMPARE(m_sounds.opensOffMain.load(), 0);
    }
};

// Supplies main and the application object that CountingSounds uses to find the main thread. The
// moc file is included after it because the Q_OBJECT class is declared in a source file, not in a
// header.
QTEST_MAIN(TestResources)
#include "tst_resources.moc"
