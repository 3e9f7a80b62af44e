// A card game made only by the editor's saves loads in the game.

#include "window/CardSave.h"

#include "board/BoardPicture.h"
#include "board/LoadingWorker.h"
#include "board/ThreadRequests.h"

#include "CardGameFormat.h"
#include "TextCardWriter.h"
#include "../game/LoadingTestHost.h"
#include "PlatformDoubles.h"
#include "TestSupport.h"
#include "SoundFixtures.h"
#include "platform/Ticks.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A picture of size with a colour band, so that each card differs.
QImage pictureOf(QSize size, int seed)
{
    QImage image(size, QImage::Format_ARGB32);
    // The hue must stay below 360, hence the remainder: seed 10 gives 370 % 360 = 10 and seed 11
    // gives 47. The seeds used in this test all give different hues.
    image.fill(QColor::fromHsv((seed * 37) % 360, 200, 220));
    QPainter painter(&image);
    painter.fillRect(QRect(0, size.height() / 3, size.width(), size.height() / 3), Qt::darkBlue);
    return image;
}

// Builds a changed picture card with its centre in the middle of the picture. The type name
// decides the file written: "Jpeg" for the background ends as Fond.jpg, "Bmp" for the card back as
// Dos.bmp.
bdxcreator::SaveCardState pictureCard(QSize size, int seed, const QString& typeName)
{
    bdxcreator::SaveCardState card;
    card.modified = true;
    card.kind = QStringLiteral("CarteTypeImg");
    card.picture = pictureOf(size, seed);
    card.centre = QPoint(size.width() / 2, size.height() / 2);
    card.typeName = typeName;
    return card;
}

// Builds a changed text card whose content is already the finished file text, header included, so
// the save receives it ready to write.
bdxcreator::SaveCardState textCard(const QString& text, const common::TextCardHeader& header)
{
    bdxcreator::SaveCardState card;
    card.modified = true;
    card.kind = QStringLiteral("CarteTypeTxt");
    card.typeName = QStringLiteral("Text");
    // What the window's FaireFtext gives on a pair row.
    card.textContent = common::textCardFileText(text, header, true, true);
    return card;
}

} // namespace

class TstSavedGameLoads : public QObject
{
    Q_OBJECT

private slots:
    void gameMadeByTheEditorsSaves_loadsWholeInTheGame()
    {
        platform::ScopedSpeed speed{0.0};
        // These doubles stay in place through the saves and the loading, so a box or message from
        // either half is recorded in the same object.
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        testsupport::FakeKeys keys;

        QTemporaryDir root;
        const QString games = root.filePath(QStringLiteral("DurazEdezi"));
        const QString game = games + QStringLiteral("/Maison");
        // Only the empty folders are made by hand. All files in them must come from the saves, or
        // the test would not prove what it claims.
        QVERIFY(QDir().mkpath(game + QStringLiteral("/Cartes")));
        const QString sound = root.filePath(QStringLiteral("cloche.wav"));
        QVERIFY(testsupport::writeWav(sound, 300));

        // Values common to all the saves. Each one starts from a copy, so cards or flags set for
        // one row do not carry over to the next.
        bdxcreator::SaveState base;
        base.dossJeux = games;
        base.nomJeuCour = QStringLiteral("Maison");
        base.coulFondCanv = Qt::white;

        const auto save = [&](bdxcreator::SaveState state) {
            const bdxcreator::SaveOutcome outcome = bdxcreator::ActSauvF(state, nullptr);
            // Both results are required, and the row and pair name tell which save failed. The
            // check returns from the lambda, not from the test, so the later saves still run.
            QVERIFY2(outcome.reread && outcome.clearFlags, qPrintable(state.rowText + state.pairName));
        };

        // The notice, the background as Jpeg, the card back as Bmp.
        bdxcreator::SaveState notice = base;
        // Rows 0, 1 and 2 are the notice, the background and the card back; the pairs start at row
        // 3.
        notice.row = 0;
        notice.rowText = QStringLiteral("Copyright jeu");
        notice.canvasSize = QSize(600, 600);
        notice.cards[0].modified = true;
        notice.cards[0].kind = QStringLiteral("CarteTypeTxt");
        notice.cards[0].typeName = QStringLiteral("Text");
        notice.cards[0].textContent = QStringLiteral("Jeu « Maison »\nfait avec l'éditeur");
        save(notice);

        bdxcreator::SaveState fond = base;
        fond.row = 1;
        fond.rowText = QStringLiteral("Fond jeu");
        fond.canvasSize = QSize(832, 600);
        fond.cards[0] = pictureCard(QSize(832, 600), 1, QStringLiteral("Jpeg"));
        save(fond);

        bdxcreator::SaveState dos = base;
        dos.row = 2;
        dos.rowText = QStringLiteral("Dos carte");
        dos.canvasSize = QSize(100, 142);
        dos.cards[0] = pictureCard(QSize(100, 142), 2, QStringLiteral("Bmp"));
        save(dos);

        // 16 pairs: pictures with text cards (header or none), texts, a
        // sound, and an ordered pair of pictures.
        common::TextCardHeader styled;
        styled.size = 14;
        styled.centred = true;
        styled.titleLine = false;
        styled.colour = QColor(200, 30, 30);
        // The file name counts from 00 with two digits and the row text from 1: pair 0 is "Paire
        // n°00" on row 3, shown as "\Paire 1".
        for (int pair = 0; pair < 16; ++pair) {
            bdxcreator::SaveState state = base;
            state.row = 3 + pair;
            state.pairName = QStringLiteral("Paire n°%1").arg(pair, 2, 10, QLatin1Char('0'));
            state.rowText = QStringLiteral("\\Paire %1").arg(pair + 1);
            state.canvasSize = QSize(100, 142);
            const QString word = QStringLiteral("Mot %1\rsuite é").arg(pair);
            if (pair < 8) {
                // The size moves away from the canvas with each pair, up to 107 x 135 for pair 7,
                // so the game also meets pictures that are not exactly 100 x 142.
                state.cards[0] = pictureCard(QSize(100 + pair, 142 - pair), 10 + pair, QStringLiteral("Png"));
                // Odd pairs get the styled header and even ones a default header, so both kinds
                // are read back.
                state.cards[1] = textCard(word, pair % 2 ? styled : common::TextCardHeader{});
            } else if (pair < 14) {
                state.cards[0] = textCard(word, styled);
                // CR LF inside the text, where the other cards use a lone CR.
                state.cards[1] = textCard(QStringLiteral("Autre\r\n%1").arg(pair), common::TextCardHeader{});
            } else if (pair == 14) {
                state.cards[0].modified = true;
                state.cards[0].kind = QStringLiteral("CarteTypeSon");
                // A sound is given as a file to take over, not as content. It ends up in the game
                // as "Paire n°14-1.wav".
                state.cards[0].elt = QFileInfo(sound);
                state.cards[0].typeName = QStringLiteral("WAVE");
                state.cards[1] = textCard(QStringLiteral("Cloche"), styled);
            } else {
                // An ordered pair is saved with the suffixes A and B instead of 1 and 2, which the
                // file checks below and the DansOrdre flag rely on.
                state.unordered = false;
                state.cards[0] = pictureCard(QSize(100, 142), 40, QStringLiteral("Jpeg"));
                state.cards[1] = pictureCard(QSize(100, 142), 41, QStringLiteral("Png"));
            }
            save(state);
        }
        QVERIFY2(dialogs.boxes.empty() && dialogs.plainMessages.isEmpty(), "the saves asked nothing");
        QCOMPARE(beeper.count.load(), 0);

        // Hidden entries are listed too, so a temporary file left by a save would make the
        // comparison fail.
        const QStringList top = QDir(game).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                     QDir::Name);
        QCOMPARE(top, (QStringList{QStringLiteral("Cartes"), QStringLiteral("Copyright.txt"),
                                   QStringLiteral("Dos.bmp"), QStringLiteral("Fond.jpg")}));
        const QStringList cards = QDir(game + QStringLiteral("/Cartes"))
                                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // 16 pairs of two cards, and nothing else in the folder.
        QCOMPARE(cards.size(), 32);
        QVERIFY(cards.contains(QStringLiteral("Paire n°14-1.wav")));
        QVERIFY(cards.contains(QStringLiteral("Paire n°15-A.jpg")));
        QVERIFY(cards.contains(QStringLiteral("Paire n°15-B.png")));

        // The game loads it: 32 cards, no warning, no question.
        testsupport::LoadingTestHost host;
        // The order of these objects matters: the requests refer to the host, and the loader to
        // all three. They are destroyed in reverse, the loader first.
        brindlex::BoardPicture board;
        brindlex::ThreadRequests requests{host};
        brindlex::LoadingWorker loader{requests, board, host};
        // Only the loading worker takes part, so the other two places stay null.
        requests.setWorkers(nullptr, &loader.ThreadChgPlateau(), nullptr);

        brindlex::LoadInputs inputs = brindlex::shippedLoadInputs();
        // The shipped inputs are kept except for the game, its path and the number of cards. The
        // path must name the same two folders as created above.
        inputs.DossJeuCourant = QFileInfo(game);
        inputs.PathJeuCourant = QStringLiteral("\\DurazEdezi\\Maison");
        inputs.NbCartes = 32;
        inputs.NomFichScores = QStringLiteral("Scores 32C Autre.txt");
        QVERIFY(loader.start(inputs));
        // Loading runs on its own thread, so the test waits for the end signal, for at most a
        // minute, before it reads any result.
        QVERIFY(testsupport::waitUntil([&] { return host.ended; }, 60000));

        // The end alone proves nothing, since a failed loading ends as well; this flag tells them
        // apart.
        QVERIFY(host.loaded);
        QVERIFY2(dialogs.boxes.empty() && dialogs.plainMessages.isEmpty(), "the game loads without a message");
        QCOMPARE(host.rowsAdded, 32);
        const brindlex::LoadedBoard& result = loader.result();
        int dealt = 0;
        int sounds = 0;
        // Counts the cells that received a card name, then those marked as sound. Only pair 14 has
        // a sound, and on one side, hence the single one.
        for (int cell = 0; cell < 32; ++cell) {
            dealt += result.NomCarte.at(cell).isEmpty() ? 0 : 1;
            sounds += result.CarteSonore.at(cell) ? 1 : 0;
        }
        QCOMPARE(dealt, 32);
        QCOMPARE(sounds, 1);
        // Each kind has its source above: pictures in pairs 0 to 7 and 15, texts in 0 to 14, the
        // sound in 14 and the order in 15.
        QVERIFY(result.kinds.AvecImage && result.kinds.AvecTexte && result.kinds.AvecSon && result.kinds.DansOrdre);
    }
};

int main(int argc, char** argv)
{
    // Run by hand too: no screen is needed, the game draws off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Gives Qt a folder to take fonts from when the caller has set none. Like the platform, it
    // must be set before the application is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu");
    QApplication app(argc, argv);
    TstSavedGameLoads test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_savedgameloads.moc"
