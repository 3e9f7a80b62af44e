/*
 * Checks how the editor's preferences are turned into text, read back, loaded from their folder
 * and saved there, and how a stored window place and a games root are judged. The tests of the
 * text work in memory: lirePrefsEditeur lays the recognised lines over a set of defaults, and
 * textePrefsEditeur gives the form in which most results are compared. The loading and saving
 * tests use temporary folders, with scripted dialogs and a counting beeper created before the call
 * wherever messages or beeps are checked. The probe tests pass a ProbeFolders subclass that works
 * on the real disk but can fail or be interrupted at a chosen step.
 */
#include "app/EditorPrefs.h"
#include "app/GamesRootProbe.h"
#include "Fncts/Paths.h"
#include "FolderFixtures.h"
#include "PlatformDoubles.h"
#include "ProgramFinder.h"
#include "TestSupport.h"

#include <QtTest>

#include <sys/stat.h>

using namespace bdxcreator;

namespace {

// Month, day, hour, minute and second all have one digit, so the expected text 2026-03-07 09:05:02
// also checks the padding with zeros.
const QDateTime kJour(QDate(2026, 3, 7), QTime(9, 5, 2));
const QString kMsgLecture = QStringLiteral("Error ! Please contact the authors.\nPrefsCharger, problem while reading file!");
const QString kMsgEcriture = QStringLiteral("Error ! Please contact the authors.\nPrefsSauver, problem while writing file!");

// The value that the writer gives for key.
QString valeurEcrite(const PrefsEditeur& p, const QString& cle)
{
    // The value is looked up in the writer's whole output, so a test sees what would be stored
    // after reading: a Boolean given as "yes" comes back as "False", a size of 25 as "19".
    const QStringList lignes = textePrefsEditeur(p).split(QLatin1Char('\n'));
    for (const QString& ligne : lignes) {
        // The separator is part of the match, so "Taille" does not find the line of "Taille texte
        // Cartes". It is five characters long with its two spaces, hence the 5 skipped below.
        if (ligne.startsWith(cle + QStringLiteral(" :@: ")))
            return ligne.mid(cle.size() + 5);
    }
    // A key that was not written must differ from a key written with an empty value, which several
    // rows expect.
    return QStringLiteral("<missing>");
}

// Records the probe's steps and fails the ones asked.
class ProbeEnregistreur : public ProbeFolders
{
public:
    bool echecCreation = false;
    bool echecSuppression = false;
    // Makes every name look taken without anything on the disk, so the probe runs through its
    // whole range of names.
    bool toutPris = false;
    QStringList crees;
    // Mutable because itemExists is const in the base class and still has to count its calls.
    mutable int examens = 0;
    // Run with the path just before the real creation and just before the
    // real removal.
    std::function<void(const QString&)> avantCreation;
    std::function<void(const QString&)> avantSuppression;

    bool itemExists(const QString& path) const override
    {
        // Counted before the answer is chosen, so the looks answered by toutPris count as well.
        ++examens;
        return toutPris || ProbeFolders::itemExists(path);
    }
    bool makeFolder(const QString& path) override
    {
        // The name is noted before the creation is tried, so a failed creation also appears in
        // crees. Only the last part of the path is kept, since the temporary root differs from run
        // to run.
        crees << QFileInfo(path).fileName();
        if (avantCreation)
            avantCreation(path);
        // With echecCreation set the base class is not called, so the disk stays as it was and the
        // row "creation fails" can expect an empty root.
        return !echecCreation && ProbeFolders::makeFolder(path);
    }
    bool removeFolder(const QString& path) override
    {
        if (avantSuppression)
            avantSuppression(path);
        return echecSuppression || ProbeFolders::removeFolder(path);
    }
};

} // namespace

// Qt Test runs each slot once per row of the slot with the same name and "_data", so temporary
// folders, dialogs and probes made inside a test are new for every row.
class TestEditorPrefs : public QObject
{
    Q_OBJECT

private slots:
    void writer_goldenFileReadsBackUnchanged()
    {
        QTemporaryDir dossiers;
        QVERIFY(QDir(dossiers.path()).mkpath(QStringLiteral("Jeux")));
        QVERIFY(QDir(dossiers.path()).mkpath(QStringLiteral("Export")));
        QVERIFY(testsupport::writeFile(dossiers.filePath(QStringLiteral("Brindlex")), "#!/bin/sh\n"));
        // The same conversion as the stored paths go through; it replaces %1 in the expected text,
        // which holds no separator of its own between %1 and the item's name.
        const QString base = Fncts::AbsPath_f(QFileInfo(dossiers.path()), true);

        PrefsEditeur p = prefsEditeurParDefaut(kJour, dossiers.path());
        p.AutoCheckUpdt = true;
        // A negative left is written and read back unchanged; only placeFenetreMain decides
        // whether a stored place can be used.
        p.Left = -12;
        p.Top = 300;
        p.CoulFondCanv = QColor(0x12, 0xAB, 0xEF);
        p.DefTailleTextCartes = 14;
        p.DossJeux = QFileInfo(dossiers.filePath(QStringLiteral("Jeux")));
        p.NomJeuCour = QStringLiteral("Oiseaux d'été");
        p.BdxJeu = QFileInfo(dossiers.filePath(QStringLiteral("Brindlex")));
        p.DossImpExp = QFileInfo(dossiers.filePath(QStringLiteral("Export")));
        // "Parti" is never created. The writer gives an empty value for it, and the reader turns
        // that value into an item that IsNone accepts.
        p.DossFichImpTxt = QFileInfo(dossiers.filePath(QStringLiteral("Parti")));
        p.AutoCreDossJ = false;

        // The whole file format: eleven lines in a fixed order, each closed by a newline, Booleans
        // as True or False, folders with a final backslash and files without one. The colour 12 AB
        // EF becomes &c12ABEF00. A change in any of these would affect files already stored by
        // users.
        const QString golden = QStringLiteral("Date Launch :@: 2026-03-07 09:05:02\n"
                                              "Auto Check Update :@: True\n"
                                              "Fenetre WinMain :@: -12,300\n"
                                              "Couleur Fond :@: &c12ABEF00\n"
                                              "Taille texte Cartes :@: 14\n"
                                              "Chemin DossJeux :@: %1Jeux\\\n"
                                              "Nom Jeu Courant :@: Oiseaux d'été\n"
                                              "Chemin BrindlexJeu :@: %1Brindlex\n"
                                              "Chemin DossImpExp :@: %1Export\\\n"
                                              "Chemin DossFichImpTxt :@: \n"
                                              "Auto CreeDossierJeu :@: False\n")
                                   .arg(base);
        QCOMPARE(textePrefsEditeur(p), golden);

        // Read over defaults with no date and no program folder, so the values checked below can
        // only come from the text.
        const PrefsEditeur relu = lirePrefsEditeur(golden.toUtf8(), prefsEditeurParDefaut(QDateTime(), QString()));
        QCOMPARE(relu.DateLaunch, kJour);
        QCOMPARE(relu.CouleurFond, QStringLiteral("&c12ABEF00"));
        QCOMPARE(relu.Left, -12);
        QCOMPARE(relu.DossJeux.absoluteFilePath(), dossiers.filePath(QStringLiteral("Jeux")));
        QVERIFY(Fncts::IsNone(relu.DossFichImpTxt));
        // The reader hands the colour over as text in CouleurFond, while the text written above
        // came from CoulFondCanv. That field is therefore copied across before the second writing
        // is compared.
        PrefsEditeur reecrit = relu;
        reecrit.CoulFondCanv = p.CoulFondCanv;
        QCOMPARE(textePrefsEditeur(reecrit), golden);
    }

    // The size rows rely on two different results: 10 is the default, so it means that the line
    // was ignored, while 9 is the lower bound, so it means that the line was taken and its value
    // was too small or not a number.
    void reader_takesEachLineByItsKeysRule_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("attendu");

        const QString taille = QStringLiteral("Taille texte Cartes");
        const QString nom = QStringLiteral("Nom Jeu Courant");
        const QString check = QStringLiteral("Auto Check Update");
        const QString cree = QStringLiteral("Auto CreeDossierJeu");
        QTest::newRow("no separator") << QByteArray("Taille texte Cartes 14\n") << taille << "10";
        // Only the first separator splits the line; a later one belongs to the value.
        QTest::newRow("separator in the value") << QByteArray("Nom Jeu Courant :@: a :@: b\n") << nom << "a :@: b";
        QTest::newRow("key in another case") << QByteArray("taille texte cartes :@: 14\n") << taille << "10";
        QTest::newRow("unknown key") << QByteArray("Taille :@: 14\n") << taille << "10";
        // Lines are applied in file order, each one overwriting the value of the same key before
        // it.
        QTest::newRow("later duplicate wins") << QByteArray("Nom Jeu Courant :@: A\nNom Jeu Courant :@: B\n") << nom << "B";
        // A lone CR ends a line too, so the key is found in the middle of this text and "Auto"
        // does not become part of the size.
        QTest::newRow("CR line ends") << QByteArray("x\rTaille texte Cartes :@: 15\rAuto") << taille << "15";
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nAuto Check Update :@: True\r\n\rz") << check << "True";
        // The three bytes of the mark must be dropped before keys are compared, or the first
        // line's key would not match and the size would stay at 10.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFTaille texte Cartes :@: 16") << taille << "16";
        // Sizes are brought into the range 9 to 19: 25 gives 19 and 3 gives 9.
        QTest::newRow("size 25") << QByteArray("Taille texte Cartes :@: 25") << taille << "19";
        QTest::newRow("size 3") << QByteArray("Taille texte Cartes :@: 3") << taille << "9";
        QTest::newRow("size 12.7") << QByteArray("Taille texte Cartes :@: 12.7") << taille << "12";
        QTest::newRow("size x") << QByteArray("Taille texte Cartes :@: x") << taille << "9";
        // 65546 is 65536 + 10, so a cut to 16 bits before the range check would give a plausible
        // 10. The expected 19 requires the check to come first.
        QTest::newRow("size 65546") << QByteArray("Taille texte Cartes :@: 65546") << taille << "19";
        QTest::newRow("size empty") << QByteArray("Taille texte Cartes :@: ") << taille << "9";
        QTest::newRow("Boolean True") << QByteArray("Auto Check Update :@: True") << check << "True";
        // Only the exact word "True" is true. Any other value is False, even an empty one for a
        // key whose default is True, as the row for Auto CreeDossierJeu shows.
        QTest::newRow("Boolean 1") << QByteArray("Auto Check Update :@: 1") << check << "False";
        QTest::newRow("Boolean yes") << QByteArray("Auto Check Update :@: yes") << check << "False";
        QTest::newRow("Boolean true") << QByteArray("Auto Check Update :@: true") << check << "False";
        QTest::newRow("Boolean empty, default True") << QByteArray("Auto CreeDossierJeu :@: ") << cree << "False";
        QTest::newRow("name with reload marker") << QByteArray("Nom Jeu Courant :@: \\Oiseaux") << nom << "\\Oiseaux";
        // A name with a Tab, a slash or a leading dot is replaced by an empty name rather than
        // repaired. A leading backslash is kept, but not when nothing follows it.
        QTest::newRow("name with a Tab") << QByteArray("Nom Jeu Courant :@: a\tb") << nom << "";
        QTest::newRow("name with /") << QByteArray("Nom Jeu Courant :@: ../etc") << nom << "";
        QTest::newRow("hidden name") << QByteArray("Nom Jeu Courant :@: .cache") << nom << "";
        QTest::newRow("marker alone") << QByteArray("Nom Jeu Courant :@: \\") << nom << "";
        // An empty or unusable path replaces the default games root with none; the line is not
        // skipped as one with an unknown key would be.
        QTest::newRow("empty games root") << QByteArray("Chemin DossJeux :@: ") << "Chemin DossJeux" << "";
        QTest::newRow("games root in a missing folder")
            << QByteArray("Chemin DossJeux :@: nulle\\part\\") << "Chemin DossJeux" << "";
    }

    void reader_takesEachLineByItsKeysRule()
    {
        QFETCH(QByteArray, contenu);
        QFETCH(QString, cle);
        QFETCH(QString, attendu);
        QTemporaryDir programme;
        // Gives the defaults a games root that exists, so an empty "Chemin DossJeux" in the result
        // comes from the line read and not from a missing default folder.
        QVERIFY(QDir(programme.path()).mkpath(QStringLiteral("BrindlexSupp/DurazEdezi")));
        const PrefsEditeur p = lirePrefsEditeur(contenu, prefsEditeurParDefaut(kJour, programme.path()));
        QCOMPARE(valeurEcrite(p, cle), attendu);
        // Holds for every row, including those about other keys: no content may leave the size
        // outside its range.
        QVERIFY(p.DefTailleTextCartes >= 9 && p.DefTailleTextCartes <= 19);
    }

    void reader_readsPathsBackAndDatesWhenValid()
    {
        QTemporaryDir dossiers;
        const QString chemin = Fncts::AbsPath_f(QFileInfo(dossiers.path()), true);
        QByteArray contenu = "Chemin DossImpExp :@: " + chemin.toUtf8() + "\n";
        // Month 13 does not exist, so the date of the defaults must remain.
        contenu += "Date Launch :@: 2026-13-01 00:00:00\n";
        PrefsEditeur p = lirePrefsEditeur(contenu, prefsEditeurParDefaut(kJour, QString()));
        QCOMPARE(p.DossImpExp.absoluteFilePath(), QDir::cleanPath(dossiers.path()));
        QCOMPARE(p.DateLaunch, kJour);

        // The earlier result serves as the defaults here, so whatever the new text does not
        // validly set keeps its value: "hier" is no date and leaves kJour in place.
        p = lirePrefsEditeur("Date Launch :@: hier\nCouleur Fond :@: &cFF000080", p);
        QCOMPARE(p.DateLaunch, kJour);
        QCOMPARE(p.CouleurFond, QStringLiteral("&cFF000080"));
        p = lirePrefsEditeur("Date Launch :@: 2025-12-31 23:59:58", p);
        QCOMPARE(p.DateLaunch, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)));
    }

    // The accepted places follow from the sizes: left from 0 to 1920 - 940 = 980, top from 38 to
    // 1080 - 758 = 322, both ends included. Anything outside is replaced as a whole by 20,60, so a
    // good left is not kept beside a bad top.
    void placement_refusesAPlaceOffTheScreen_data()
    {
        QTest::addColumn<QByteArray>("valeur");
        QTest::addColumn<QPoint>("attendue");
        // A 940 x 758 window on a 1920 x 1080 screen.
        QTest::newRow("no line") << QByteArray() << QPoint(20, 60);
        QTest::newRow("100, no top") << QByteArray("100") << QPoint(20, 60);
        QTest::newRow("-5,100") << QByteArray("-5,100") << QPoint(20, 60);
        QTest::newRow("0,38") << QByteArray("0,38") << QPoint(0, 38);
        QTest::newRow("0,37") << QByteArray("0,37") << QPoint(20, 60);
        QTest::newRow("right edge exactly") << QByteArray("980,100") << QPoint(980, 100);
        QTest::newRow("one pixel past the right") << QByteArray("981,100") << QPoint(20, 60);
        QTest::newRow("bottom edge exactly") << QByteArray("100,322") << QPoint(100, 322);
        QTest::newRow("one pixel past the bottom") << QByteArray("100,323") << QPoint(20, 60);
        // Each number loses its fraction without rounding, and a third number is ignored.
        QTest::newRow("fractions truncated") << QByteArray("12.9,40.5,7") << QPoint(12, 40);
        // 65636 is 65536 + 100: wrapped to 16 bits it would become the acceptable left 100, so the
        // refusal shows that the large value was kept or limited, not wrapped.
        QTest::newRow("huge left, not wrapped") << QByteArray("65636,100") << QPoint(20, 60);
        QTest::newRow("huge top") << QByteArray("100,99999999999999") << QPoint(20, 60);
    }

    void placement_refusesAPlaceOffTheScreen()
    {
        QFETCH(QByteArray, valeur);
        QFETCH(QPoint, attendue);
        // A null array stands for a file without the line, which differs from a line whose value
        // is empty.
        const QByteArray contenu = valeur.isNull() ? QByteArray() : "Fenetre WinMain :@: " + valeur;
        const PrefsEditeur p = lirePrefsEditeur(contenu, prefsEditeurParDefaut(kJour, QString()));
        QCOMPARE(placeFenetreMain(p.Left, p.Top, QSize(940, 758), QSize(1920, 1080)), attendue);
    }

    // A low screen: the top margin shrinks to the room left below the whole
    // window, down to 0 when the window is higher than the screen.
    void placement_lowScreenKeepsTheWindowOnIt_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QPoint>("place");
        // The room below is 768 - 741 = 27. It replaces both the least top of 38 and the usual top
        // of 60, so the window lands at 20,27.
        QTest::newRow("768: none") << QPoint(-1, -1) << QSize(940, 741) << QSize(1366, 768) << QPoint(20, 27);
        QTest::newRow("768: 20,38 past the lower edge") << QPoint(20, 38) << QSize(940, 741) << QSize(1366, 768) << QPoint(20, 27);
        QTest::newRow("768: on the lower edge") << QPoint(0, 27) << QSize(940, 741) << QSize(1366, 768) << QPoint(0, 27);
        QTest::newRow("768: above the room left") << QPoint(0, 26) << QSize(940, 741) << QSize(1366, 768) << QPoint(20, 27);
        // With 750 - 700 = 50 pixels of room the least top remains 38, so 37 is refused; the
        // replacement top is then 50, the smaller of 60 and the room.
        QTest::newRow("room of 50: 38 still the least top") << QPoint(0, 37) << QSize(940, 700) << QSize(1366, 750) << QPoint(20, 50);
        // No room is left, so 0 is the one top possible. Left 0 in the result shows that the
        // stored place was accepted, since a replaced one would have left 20.
        QTest::newRow("exactly the screen's height") << QPoint(0, 0) << QSize(940, 600) << QSize(1366, 600) << QPoint(0, 0);
        // The room is 600 - 758, below zero, and counts as 0. The left stays 20 although the
        // window is also wider than the screen.
        QTest::newRow("higher than the screen") << QPoint(0, 40) << QSize(940, 758) << QSize(800, 600) << QPoint(20, 0);
    }
    void placement_lowScreenKeepsTheWindowOnIt()
    {
        QFETCH(QPoint, stored);
        QFETCH(QSize, window);
        QFETCH(QSize, screen);
        QFETCH(QPoint, place);
        QCOMPARE(placeFenetreMain(stored.x(), stored.y(), window, screen), place);
    }

    // In dejaLa a plain name is a folder, "f:" marks a file and "l:" a link to an item that does
    // not exist. The names tried are TestCreatDoss, then TestCreatDoss0, TestCreatDoss1 and so on.
    void probe_findsWhetherTheRootIsWritable_data()
    {
        QTest::addColumn<QStringList>("dejaLa");
        QTest::addColumn<bool>("echecCreation");
        QTest::addColumn<bool>("echecSuppression");
        QTest::addColumn<bool>("nonInscriptible");
        QTest::addColumn<QString>("nomEssaye");
        QTest::addColumn<QStringList>("apres");

        QTest::newRow("writable, empty") << QStringList() << false << false << false << "TestCreatDoss" << QStringList();
        QTest::newRow("two names taken") << QStringList { "TestCreatDoss", "f:TestCreatDoss0" } << false << false << false
                                         << "TestCreatDoss1" << QStringList { "TestCreatDoss", "TestCreatDoss0" };
        // An ordinary existence test follows the link and reports nothing there, although the name
        // cannot be used for a folder; the probe must count it as taken.
        QTest::newRow("dangling link takes the name") << QStringList { "l:TestCreatDoss" } << false << false << false
                                                      << "TestCreatDoss0" << QStringList { "TestCreatDoss" };
        QTest::newRow("creation fails") << QStringList() << true << false << true << "TestCreatDoss" << QStringList();
        QTest::newRow("removal fails") << QStringList() << false << true << true << "TestCreatDoss"
                                       << QStringList { "TestCreatDoss" };
    }

    void probe_findsWhetherTheRootIsWritable()
    {
        QFETCH(QStringList, dejaLa);
        QFETCH(bool, echecCreation);
        QFETCH(bool, echecSuppression);
        QFETCH(bool, nonInscriptible);
        QFETCH(QString, nomEssaye);
        QFETCH(QStringList, apres);

        QTemporaryDir racine;
        for (const QString& item : dejaLa) {
            if (item.startsWith(QStringLiteral("f:")))
                QVERIFY(testsupport::writeFile(racine.filePath(item.mid(2)), "x"));
            else if (item.startsWith(QStringLiteral("l:")))
                QVERIFY(QFile::link(racine.filePath(QStringLiteral("absent")), racine.filePath(item.mid(2))));
            else
                QVERIFY(QDir(racine.path()).mkdir(item));
        }
        ProbeEnregistreur sonde;
        sonde.echecCreation = echecCreation;
        sonde.echecSuppression = echecSuppression;
        QCOMPARE(dossierJeuxNonInscriptible(racine.path(), sonde), nonInscriptible);
        // One creation exactly: after a failure the probe gives its verdict and does not try the
        // next name.
        QCOMPARE(sonde.crees, QStringList { nomEssaye });
        // QDir::System is needed for the listing to include the dangling link.
        QStringList reste = QDir(racine.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        reste.sort();
        QCOMPARE(reste, apres);
    }

    // A games root that others may write, as the probe runs: a folder of the
    // user's holding the user's file is put at the test folder's name, after
    // the look that found the name free and before the folder is made (the
    // probe's creation then fails, and an item is there), or in place of the
    // folder made, before its removal. The probe removes only an empty
    // folder, the one it makes: that folder is left whole, with the file,
    // and the root counts as not writable.
    void probe_removesNoFolderPutAtItsName_data()
    {
        QTest::addColumn<bool>("avantCreation"); // else before the removal
        QTest::newRow("put there before the folder is made") << true;
        QTest::newRow("put in place of the folder made") << false;
    }
    void probe_removesNoFolderPutAtItsName()
    {
        QFETCH(bool, avantCreation);
        QTemporaryDir racine;
        const QString dossier = racine.filePath(QStringLiteral("Partage/D"));
        QVERIFY(testsupport::writeFile(dossier + QStringLiteral("/precieux.txt"), "précieux"));
        // Receives the path that the probe is about to use. A failed QVERIFY in here leaves only
        // the lambda, so the probe still runs to its end, but the test is marked as failed.
        const auto mettre = [&](const QString& path) {
            // Before the removal the probe's own folder is at that path, and it is moved aside to
            // free the name for the user's folder.
            if (!avantCreation)
                QVERIFY(QDir().rename(path, racine.filePath(QStringLiteral("Partage/sonde"))));
            QVERIFY(QDir().rename(dossier, path));
        };
        ProbeEnregistreur sonde;
        (avantCreation ? sonde.avantCreation : sonde.avantSuppression) = mettre;

        const bool nonInscriptible = dossierJeuxNonInscriptible(racine.path(), sonde);
        QCOMPARE(sonde.crees, QStringList { QStringLiteral("TestCreatDoss") });
        // Found under the probe's name because the hook moved the folder there; its content must
        // be unchanged.
        QCOMPARE(testsupport::fileBytes(racine.filePath(QStringLiteral("TestCreatDoss/precieux.txt"))),
                 QByteArray("précieux"));
        QVERIFY(nonInscriptible);
    }

    void probe_noFreeNameCreatesNothing()
    {
        QTemporaryDir racine;
        ProbeEnregistreur sonde;
        sonde.toutPris = true;
        QVERIFY(dossierJeuxNonInscriptible(racine.path(), sonde));
        QVERIFY(sonde.crees.isEmpty());
        // One look for the plain name, then one for each number from 0 to kDernierNumeroTest,
        // which makes kDernierNumeroTest + 1 more.
        QCOMPARE(sonde.examens, 1 + kDernierNumeroTest + 1);
    }

    // The result is true on a first start, whether or not the root is writable, and false once a
    // file exists, even an empty one. The probe runs only on a first start.
    void loading_firstStartAndEmptyFile_data()
    {
        QTest::addColumn<bool>("fichierVide");
        QTest::addColumn<bool>("sondeRefuse");
        QTest::addColumn<bool>("resultat");
        QTest::addColumn<bool>("racineGardee");
        QTest::addColumn<int>("sondages");
        QTest::newRow("first start, writable root") << false << false << true << true << 1;
        QTest::newRow("first start, root refused") << false << true << true << false << 1;
        QTest::newRow("empty file: no probe") << true << true << false << true << 0;
    }

    void loading_firstStartAndEmptyFile()
    {
        QFETCH(bool, fichierVide);
        QFETCH(bool, sondeRefuse);
        QFETCH(bool, resultat);
        QFETCH(bool, racineGardee);
        QFETCH(int, sondages);

        QTemporaryDir programme;
        QTemporaryDir pref;
        QVERIFY(QDir(programme.path()).mkpath(QStringLiteral("BrindlexSupp/DurazEdezi")));
        const QString racine = QDir(programme.path()).filePath(QStringLiteral("BrindlexSupp/DurazEdezi"));
        if (fichierVide)
            QVERIFY(testsupport::writeFile(pref.filePath(QLatin1String(kNomFichierPrefsEditeur)), QByteArray()));
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;

        ContextePrefsEditeur contexte;
        contexte.DossierPref = pref.path();
        contexte.DateDuJour = kJour;
        contexte.DossierProgramme = programme.path();
        QStringList sondes;
        // Returning true means that the root is not writable, as with dossierJeuxNonInscriptible.
        contexte.SondeDossierJeux = [&](const QString& dossier) {
            sondes << dossier;
            return sondeRefuse;
        };
        const ChargementPrefsEditeur c = chargerPrefsEditeur(contexte);

        QCOMPARE(c.resultat(), resultat);
        QCOMPARE(c.Place, std::optional<QPoint>(QPoint(20, 60)));
        QCOMPARE(sondes.size(), sondages);
        QCOMPARE(c.Prefs.DossJeux.absoluteFilePath(), racineGardee ? racine : QString());
        // A refused root is not forgotten: it leaves DossJeux and becomes the import and export
        // folder.
        QCOMPARE(c.Prefs.DossImpExp.absoluteFilePath(), racineGardee ? QString() : racine);
        QCOMPARE(c.Prefs.DefTailleTextCartes, qint16(10));
        QVERIFY(c.Prefs.AutoCreDossJ);
        QCOMPARE(c.Prefs.DateLaunch, kJour);
        // A missing or empty file is not a reading failure, so the user hears and sees nothing.
        QCOMPARE(beeper.count.load(), 0);
        QVERIFY(dialogs.plainMessages.isEmpty());
        // Loading creates no file: after a first start the folder still has none.
        QVERIFY(!QFileInfo::exists(pref.filePath(QLatin1String(kNomFichierPrefsEditeur))) || fichierVide);
    }

    void loading_unreadableFileKeepsEveryDefault_data()
    {
        QTest::addColumn<QString>("sorte");
        QTest::newRow("a folder") << "folder";
        // Opening a FIFO for reading normally waits for a writer, and none comes here, so a loader
        // that did so would hang the test.
        QTest::newRow("a FIFO") << "fifo";
        // The file begins with a valid size of 15, yet the default of 10 is expected: a file
        // refused for its length gives no value at all, not even from its beginning.
        QTest::newRow("2 MiB") << "huge";
        QTest::newRow("no preferences folder") << "none";
    }

    void loading_unreadableFileKeepsEveryDefault()
    {
        QFETCH(QString, sorte);
        QTemporaryDir pref;
        const QString chemin = pref.filePath(QLatin1String(kNomFichierPrefsEditeur));
        if (sorte == QLatin1String("folder"))
            QVERIFY(QDir(pref.path()).mkdir(QLatin1String(kNomFichierPrefsEditeur)));
        else if (sorte == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(chemin).constData(), 0600), 0);
        else if (sorte == QLatin1String("huge"))
            QVERIFY(testsupport::writeFile(chemin, "Taille texte Cartes :@: 15\n" + QByteArray(2 << 20, 'x')));
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;

        ContextePrefsEditeur contexte;
        contexte.DossierPref = sorte == QLatin1String("none") ? QString() : pref.path();
        contexte.DateDuJour = kJour;
        bool sonde = false;
        // The assignment both notes the call and gives the answer. An unreadable file must not be
        // taken for a first start, so the probe may not run.
        contexte.SondeDossierJeux = [&sonde](const QString&) { return sonde = true; };
        const ChargementPrefsEditeur c = chargerPrefsEditeur(contexte);

        QVERIFY(c.resultat());
        QVERIFY(c.EchecLecture);
        QVERIFY(!c.Place);
        QVERIFY(!sonde);
        QCOMPARE(c.Prefs.DefTailleTextCartes, qint16(10));
        QVERIFY(Fncts::IsNone(c.Prefs.BdxJeu));
        QCOMPARE(beeper.count.load(), 3);
        QCOMPARE(dialogs.plainMessages, QStringList { kMsgLecture });
    }

    void loading_findsTheGameProgram()
    {
        QTemporaryDir programme;
        QTemporaryDir pref;
        const QString beside = programme.filePath(QLatin1String(common::kGameProgramName));
        const QString ailleurs = pref.filePath(QStringLiteral("MonJeu"));
        QVERIFY(testsupport::writeFile(beside, "#!/bin/sh\n"));
        QVERIFY(testsupport::writeFile(ailleurs, "#!/bin/sh\n"));
        // Only the program beside the editor can be executed at first, while the path stored in
        // the preferences names the other file.
        QVERIFY(QFile::setPermissions(beside, QFile::ReadOwner | QFile::ExeOwner));
        const QString fichier = pref.filePath(QLatin1String(kNomFichierPrefsEditeur));
        const QByteArray ligne = "Chemin BrindlexJeu :@: " + Fncts::AbsPath_f(QFileInfo(ailleurs), true).toUtf8();
        QVERIFY(testsupport::writeFile(fichier, ligne));

        ContextePrefsEditeur contexte;
        contexte.DossierPref = pref.path();
        contexte.DateDuJour = kJour;
        contexte.DossierProgramme = programme.path();
        // The recorded file is not executable: the one beside the editor.
        QCOMPARE(chargerPrefsEditeur(contexte).Prefs.BdxJeu.absoluteFilePath(), beside);
        // Once it is executable, the recorded program is preferred to the one beside the editor.
        // With both files removed, the last check expects none.
        QVERIFY(QFile::setPermissions(ailleurs, QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(chargerPrefsEditeur(contexte).Prefs.BdxJeu.absoluteFilePath(), ailleurs);
        QVERIFY(QFile::remove(ailleurs));
        QVERIFY(QFile::remove(beside));
        QVERIFY(Fncts::IsNone(chargerPrefsEditeur(contexte).Prefs.BdxJeu));
    }

    void loading_randomBytesKeepTheValidLines()
    {
        QTemporaryDir pref;
        QByteArray contenu;
        // A fixed seed gives the same bytes on every run, so a failure can be repeated; the
        // unsigned arithmetic wraps by definition.
        quint32 graine = 12345;
        for (int i = 0; i < 4000; ++i) {
            graine = graine * 1103515245u + 12345u;
            contenu += char(graine >> 16);
        }
        // The leading newline ends whatever line the random bytes left open; without it the key
        // would not stand at the start of a line.
        contenu += "\nTaille texte Cartes :@: 17\n";
        contenu.prepend("Nom Jeu Courant :@: Fleurs\r\n");
        QVERIFY(testsupport::writeFile(pref.filePath(QLatin1String(kNomFichierPrefsEditeur)), contenu));
        ContextePrefsEditeur contexte;
        contexte.DossierPref = pref.path();
        contexte.DateDuJour = kJour;
        const ChargementPrefsEditeur c = chargerPrefsEditeur(contexte);
        QVERIFY(!c.resultat());
        QCOMPARE(c.Prefs.DefTailleTextCartes, qint16(17));
        QCOMPARE(c.Prefs.NomJeuCour, QStringLiteral("Fleurs"));
        // Still eleven lines: nothing from the random part adds a line when the preferences are
        // written again.
        QCOMPARE(textePrefsEditeur(c.Prefs).count(QLatin1Char('\n')), 11);
    }

    void writer_writesTheFileAndNothingWithoutAFolder()
    {
        QTemporaryDir pref;
        PrefsEditeur p = prefsEditeurParDefaut(kJour, QString());
        p.NomJeuCour = QStringLiteral("Fleurs");
        testsupport::ScriptedDialogs dialogs;
        // A folder that does not exist and an empty path give the same outcome, and neither is
        // reported to the user, unlike a failed write.
        QCOMPARE(sauverPrefsEditeur(p, pref.filePath(QStringLiteral("absent"))), EcriturePrefsEditeur::SansDossier);
        QCOMPARE(sauverPrefsEditeur(p, QString()), EcriturePrefsEditeur::SansDossier);
        QCOMPARE(sauverPrefsEditeur(p, pref.path()), EcriturePrefsEditeur::Ecrite);
        const QByteArray ecrit = testsupport::fileBytes(pref.filePath(QLatin1String(kNomFichierPrefsEditeur)));
        QCOMPARE(ecrit, textePrefsEditeur(p).toUtf8());
        QCOMPARE(ecrit.count('\n'), 11);
        QVERIFY(dialogs.plainMessages.isEmpty());
    }

    void writer_failureLeavesTheOldFileAndReports()
    {
        QTemporaryDir pref;
        const QString chemin = pref.filePath(QLatin1String(kNomFichierPrefsEditeur));
        const QByteArray ancien = "Taille texte Cartes :@: 12\n";
        // Written before the limit is set. It is shorter than 64 bytes, whereas the eleven lines
        // of the new text are longer, so the save is bound to fail part way.
        QVERIFY(testsupport::writeFile(chemin, ancien));
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;

        // Every write beyond 64 bytes fails, even for root.
        testsupport::ScopedFileSizeLimit limite(64);
        QVERIFY(limite.isSet());
        const EcriturePrefsEditeur resultat = sauverPrefsEditeur(prefsEditeurParDefaut(kJour, QString()), pref.path());
        // Lifted before the comparisons, so that the test's own output is not subject to the
        // limit.
        QVERIFY(limite.restore());

        QCOMPARE(resultat, EcriturePrefsEditeur::Echec);
        // The old content must survive whole, which rules out emptying the file and writing into
        // it directly.
        QCOMPARE(testsupport::fileBytes(chemin), ancien);
        QCOMPARE(beeper.count.load(), 3);
        QCOMPARE(dialogs.plainMessages, QStringList { kMsgEcriture });
    }
};

QTEST_MAIN(TestEditorPrefs)
#include "tst_editor_prefs.moc"
