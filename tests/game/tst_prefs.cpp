/*
 * Checks how the game's settings are written to their text file and read back, line by line as
 * key, separator and value. The tests build a PrefsJeu store, pass it through TextePrefs or
 * PrefsSauver, or feed text and files to AppliquerTextePrefs or PrefsLire, and compare the
 * outcome. Most reading tests look at the result through the writer, so one text comparison covers
 * many settings at once. PrefsDoubles is created before the file calls and collects their beeps
 * and messages. Temporary folders stand for the program folder and the preferences folder, so no
 * test touches real settings.
 */
#include "app/KeyboardLetters.h"
#include "app/PrefsFile.h"
#include "Fncts/Paths.h"
#include "FolderFixtures.h"
#include "Localisation.h"
#include "PrefsTestDoubles.h"
#include "TestSupport.h"

#include <QtTest>

#include <sys/stat.h>

using namespace brindlex;

namespace {

// Month, day, hour, minute and second all have one digit, so the expected text 2026-03-07 09:05:02
// also proves that they are filled up to two.
const QDateTime kJour(QDate(2026, 3, 7), QTime(9, 5, 2));

// A store as the start-up leaves it before reading: today's date and the
// letters of the text table.
PrefsJeu prefsDeDepart()
{
    PrefsJeu p;
    p.DateDuJour = kJour;
    p.CharTouches = TableCharTouches(QStringLiteral("fr"));
    p.remettreDefauts();
    return p;
}

// Holds values that are awkward to store: a Tab in the current game, a negative window position,
// empty sounds, a separator and an accent in the record name. texteGolden is the same store as
// text, so a change here needs the same change there.
PrefsJeu prefsConnues(const QString& dossierProgramme)
{
    PrefsJeu p = prefsDeDepart();
    p.AutoCheckUpdt = true;
    p.BdxCreat = dossierProgramme + QStringLiteral("/BdxCreator");
    p.DossierBdxSupp = dossierProgramme + QStringLiteral("/BrindlexSupp");
    p.PathJeuCourant = QStringLiteral("file:///tmp/Mes%20jeux/Oiseaux\tOiseaux");
    p.NbCartes = 24;
    p.CoordFJeu = { 544, 251, 832, 622 };
    p.CoordFCtrl = { 1640, 50, 270, 529 };
    // Five widths follow the four numbers of the window on one line, which makes nine fields. The
    // reader takes back only the first two widths.
    p.ColWidthsCtrl = QStringLiteral("162,108,0,0,0");
    p.CoordFScores = { -10, 50, 300, 416 };
    // The chronometer's line carries only left and top, so a width or height set here would not
    // come back from the file.
    p.CoordFChrono = { 1200, 900, 0, 0 };
    p.TabTxtAliasJxCs = QStringLiteral("Alias1\\Alias2");
    p.TabTxtAliasSons = QString();
    p.TabGrpJeux = { QStringLiteral("Animaux#"), QStringLiteral("#") };
    p.ChJeuDemar = true;
    p.DistribRecto = true;
    p.FenetreControle = true;
    p.OptionsSon = false;
    p.TicTacOn = false;
    p.VoirTouches = true;
    p.CharTouches = TableCharTouches(QStringLiteral("en"));
    p.ModeDistrib = { 0, 2 };
    p.PosTasCartes = { 8 };
    p.NbPasAnimDistrib = 12;
    p.NbPasAnimCartes = 5;
    p.PausePairTrouv = 30;
    p.PausePairNonTv = 18;
    p.DefTailleTextCartes = 14;
    p.SonPath = { QStringLiteral("\\Sons\\Gong.wav"), QStringLiteral("Par défaut"), QString() };
    p.VolSon = 65;
    p.NomRecord = QStringLiteral("Zoé :@: la reine");
    return p;
}

// Gives the exact file for prefsConnues: 38 lines in a fixed order, each closed by a line feed,
// the last one included. Lines whose setting prefsConnues leaves alone show the default. binTexte
// is the program folder in the backslash form of the file, without a final backslash.
QString texteGolden(const QString& binTexte)
{
    // The text holds %20 as well as %1. QString::arg replaces only the lowest-numbered marker, so
    // a single call fills in the folder and leaves the %20 of the address alone. A second arg()
    // call would overwrite it.
    return QStringLiteral(
               "VersionPrefs :@: Prefs v.1.8\n"
               "Date Launch :@: 2026-03-07 09:05:02\n"
               "Auto Check Update :@: True\n"
               "Chemin BdxCreator :@: %1\\BdxCreator\n"
               "Dossier Bdx :@: \\BrindlexSupp\\\n"
               "Dossier Courant :@: file:///tmp/Mes%20jeux/Oiseaux\tOiseaux\n"
               "Nb de Cartes :@: 24\n"
               "Coord F Jeu :@: 544,251,832,622\n"
               "Coord F Ctrl :@: 1640,50,270,529,162,108,0,0,0\n"
               "Coord F Scores :@: -10,50,300,416\n"
               "Coord F Chrono :@: 1200,900\n"
               "Coord F CopyRightPaire :@: -1,-1,-1,-1\n"
               "Nom Alias Jeux :@: Alias1\\Alias2\n"
               "Nom Alias Sons :@: \n"
               "Groupe Jeux :@: Animaux#\t#\n"
               "ChoixJeuDemar :@: True\n"
               "GroupDemar :@: False\n"
               "DistribAuto :@: False\n"
               "DistribRecto :@: True\n"
               "Aff F Ctrl :@: True\n"
               "Aff F Scores :@: False\n"
               "Animation :@: True\n"
               "Effets Sonores :@: False\n"
               "Son TicTac :@: False\n"
               "Voir Touches :@: True\n"
               "Touches Clavier :@: 1 2 3 4 5 6 7 8 Q W E R T Y U I A S D F G H J K Z X C V B N M ,\n"
               "Mode de Distrib :@: 0,2\n"
               "Pos Tas Cartes :@: 8\n"
               "Vitesse Donneur :@: 12\n"
               "Vitesse Retournement :@: 5\n"
               "Pause av ret Cartes PaireTrouvees :@: 30\n"
               "Pause av ret Cartes PaireNonTrouv :@: 18\n"
               "Taille texte Cartes :@: 14\n"
               "Son n\u00B00 :@: \\Sons\\Gong.wav\n"
               "Son n\u00B01 :@: Par défaut\n"
               "Son n\u00B02 :@: \n"
               "Vol Son :@: 65\n"
               "Nom Record :@: Zoé :@: la reine\n")
        .arg(binTexte);
}

// The value that the writer gives for key after a reading.
QString valeurEcrite(const PrefsJeu& p, const QString& cle, const QString& dossierProgramme = QString())
{
    // Going through the writer lets a table row name any setting by its key and expect plain text,
    // with no need for the field's type.
    const QStringList lignes = TextePrefs(p, dossierProgramme).split(QLatin1Char('\n'));
    for (const QString& ligne : lignes) {
        // The separator is part of the comparison, so a key that is only the beginning of a longer
        // one can't match. It is 5 characters long with its blanks: for Vol Son the value starts
        // at 7 + 5 = 12.
        if (ligne.startsWith(cle + QLatin1String(kSeparateurPrefs)))
            return ligne.mid(cle.size() + 5);
    }
    // A text that no setting holds keeps an absent line apart from a line with an empty value.
    return QStringLiteral("<missing>");
}

// Puts a valid version line in front, because without it the reader would reset everything and
// hide what the tested lines do. The last line gets no line feed, so reading an unfinished last
// line is covered too.
QByteArray fichier(const QStringList& lignes)
{
    return (QStringLiteral("VersionPrefs :@: Prefs v.1.8\n") + lignes.join(QLatin1Char('\n'))).toUtf8();
}

} // namespace

class TestPrefs : public QObject
{
    Q_OBJECT
private slots:
    void writer_writesThe38LinesInOrder()
    {
        QTemporaryDir programme;
        QTemporaryDir pref;
        // The folder and the file that prefsConnues names are created for real, so that paths
        // below the program folder can be resolved on disk.
        QVERIFY(QDir(programme.path()).mkpath(QStringLiteral("BrindlexSupp")));
        testsupport::writeFile(programme.filePath(QStringLiteral("BdxCreator")), "x");
        testsupport::PrefsDoubles doubles;

        QCOMPARE(PrefsSauver(prefsConnues(programme.path()), pref.path(), programme.path()), EcriturePrefs::Ecrite);
        const QByteArray ecrit = testsupport::fileBytes(pref.filePath(QLatin1String(kNomFichierPrefs)));
        const QString binTexte = Fncts::AbsPath_f(QFileInfo(programme.path()), false);
        QCOMPARE(QString::fromUtf8(ecrit), texteGolden(binTexte));
        QCOMPARE(ecrit.count('\n'), 38);
        // The degree sign must be stored as UTF-8, in the bytes C2 B0. The literal is split
        // because a hexadecimal escape takes in every hexadecimal digit that follows, and the 0 of
        // the key would become part of it.
        QVERIFY(ecrit.contains("Son n\xC2\xB0" "0"));
        QCOMPARE(doubles.beeps(), 0);
    }

    void reader_readsTheGoldenFileBack()
    {
        QTemporaryDir programme;
        QTemporaryDir pref;
        QVERIFY(QDir(programme.path()).mkpath(QStringLiteral("BrindlexSupp")));
        testsupport::writeFile(programme.filePath(QStringLiteral("BdxCreator")), "x");
        const QString binTexte = Fncts::AbsPath_f(QFileInfo(programme.path()), false);
        // Line ends of every kind are read alike.
        QString texte = texteGolden(binTexte);
        // The file then mixes three line ends: a line feed, a carriage return with a line feed,
        // and a carriage return alone.
        texte.replace(QStringLiteral("Nb de Cartes :@: 24\n"), QStringLiteral("Nb de Cartes :@: 24\r\n"));
        texte.replace(QStringLiteral("Vol Son :@: 65\n"), QStringLiteral("Vol Son :@: 65\r"));
        testsupport::writeFile(pref.filePath(QLatin1String(kNomFichierPrefs)), texte.toUtf8());
        testsupport::PrefsDoubles doubles;

        PrefsJeu lu = prefsDeDepart();
        const LecturePrefs lecture = PrefsLire(lu, pref.path(), programme.path());

        // resultat() is true when the settings were reset to defaults, so false is the good
        // outcome here.
        QVERIFY(!lecture.resultat());
        QVERIFY(lecture.VersionOk);
        QCOMPARE(lecture.SavedLeft, 544);
        QCOMPARE(lecture.SavedTop, 251);
        QVERIFY(lecture.PlaceCtrl && lecture.PlaceScores && lecture.PlaceChrono);
        QCOMPARE(doubles.messages().size(), 0);
        QCOMPARE(doubles.beeps(), 0);

        PrefsJeu attendu = prefsConnues(programme.path());
        // From here the expected store is adapted to the differences that a round trip makes on
        // purpose.
        attendu.DateDerLaunch = kJour;
        // The main window's line is kept in the reading state only, and the card
        // list takes back the widths of its first two columns.
        attendu.CoordFJeu = PlaceFenetre {};
        attendu.ColWidthsCtrl = QStringLiteral("162,108");
        QCOMPARE(lu.DateDerLaunch, attendu.DateDerLaunch);
        // The same place can be spelled in more than one way, for example through a symbolic link
        // to the temporary folder, so canonical paths are compared. Both files must exist, since
        // canonicalFilePath() is empty for a missing one.
        QCOMPARE(QFileInfo(lu.BdxCreat).canonicalFilePath(), QFileInfo(attendu.BdxCreat).canonicalFilePath());
        QCOMPARE(QFileInfo(lu.DossierBdxSupp).canonicalFilePath(),
                 QFileInfo(attendu.DossierBdxSupp).canonicalFilePath());
        // The paths have just been compared by place; taking over the expected spelling keeps a
        // mere difference of spelling out of the text comparison below.
        lu.BdxCreat = attendu.BdxCreat;
        lu.DossierBdxSupp = attendu.DossierBdxSupp;
        QCOMPARE(TextePrefs(lu, programme.path()), TextePrefs(attendu, programme.path()));
        QCOMPARE(lu.CoordFCtrl, attendu.CoordFCtrl);
        QCOMPARE(lu.CoordFScores, attendu.CoordFScores);
        QCOMPARE(lu.TabGrpJeux, attendu.TabGrpJeux);
        QCOMPARE(lu.NomRecord, attendu.NomRecord);
    }

    void reader_handlesEachDamagedLine_data()
    {
        // Each row gives the lines to read, the key to look at and the value the writer must then
        // give. The reader starts from the defaults, so a rejected line shows up as the default,
        // such as 80 for the volume.
        QTest::addColumn<QStringList>("lignes");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("attendu");

        // The separator counts only with a blank on each side, and the key must start the line.
        // Lines that miss this, or carry an unknown key, are skipped without any effect on the
        // rest.
        QTest::newRow("missing separator") << QStringList { "Vol Son:@: 50" } << "Vol Son" << "80";
        QTest::newRow("separator without its blanks") << QStringList { "Vol Son :@:50" } << "Vol Son" << "80";
        QTest::newRow("blank before the key") << QStringList { " Vol Son :@: 50" } << "Vol Son" << "80";
        QTest::newRow("unknown key") << QStringList { "Volume :@: 50" } << "Vol Son" << "80";
        QTest::newRow("key in other letter case") << QStringList { "vol son :@: 50" } << "Vol Son" << "50";
        // The line is cut at its first separator, so a record name may contain the same characters
        // again.
        QTest::newRow("separator inside the value")
            << QStringList { "Nom Record :@: a :@: b" } << "Nom Record" << "a :@: b";
        QTest::newRow("last valid duplicate wins")
            << QStringList { "Vol Son :@: 10", "Vol Son :@: 20" } << "Vol Son" << "20";
        // A volume above 100 is ignored rather than limited, and ignoring it leaves the value read
        // before: 10, not the default 80.
        QTest::newRow("invalid duplicate keeps the earlier value")
            << QStringList { "Vol Son :@: 10", "Vol Son :@: 101" } << "Vol Son" << "10";
        QTest::newRow("volume -1") << QStringList { "Vol Son :@: -1" } << "Vol Son" << "80";
        QTest::newRow("volume 0") << QStringList { "Vol Son :@: 0" } << "Vol Son" << "0";
        // Text without a leading number reads as 0, and 0 is a valid volume. The result is
        // therefore silence and not the default, unlike the row with -1.
        QTest::newRow("volume not a number") << QStringList { "Vol Son :@: fort" } << "Vol Son" << "0";
        QTest::newRow("volume followed by text") << QStringList { "Vol Son :@: 42 %" } << "Vol Son" << "42";
        // Text sizes are pulled into the range 9 to 19 instead of being rejected: 25 becomes 19
        // and 4 becomes 9. Text that is no number reads as 0 and so becomes 9 too.
        QTest::newRow("text size 25") << QStringList { "Taille texte Cartes :@: 25" } << "Taille texte Cartes" << "19";
        QTest::newRow("text size 4") << QStringList { "Taille texte Cartes :@: 4" } << "Taille texte Cartes" << "9";
        QTest::newRow("text size not a number")
            << QStringList { "Taille texte Cartes :@: x" } << "Taille texte Cartes" << "9";
        // 65546 is 65536 + 10. Cut to 16 bits first it would pass as 10; the limit has to be
        // applied to the full number, which gives 19.
        QTest::newRow("text size beyond 16 bits")
            << QStringList { "Taille texte Cartes :@: 65546" } << "Taille texte Cartes" << "19";
        // Speeds have two rules: zero, negative and far too large values give the default, 10 for
        // dealing and 6 for flipping, while small positive ones are raised to 3.
        QTest::newRow("dealing speed 0") << QStringList { "Vitesse Donneur :@: 0" } << "Vitesse Donneur" << "10";
        QTest::newRow("dealing speed 2") << QStringList { "Vitesse Donneur :@: 2" } << "Vitesse Donneur" << "3";
        QTest::newRow("dealing speed truncated") << QStringList { "Vitesse Donneur :@: 7.9" } << "Vitesse Donneur" << "7";
        // 65616 is 65536 + 80, so a cut to 16 bits would let it through as 80. It must count as
        // out of range and give the default.
        QTest::newRow("dealing speed beyond 16 bits")
            << QStringList { "Vitesse Donneur :@: 65616" } << "Vitesse Donneur" << "10";
        QTest::newRow("flip speed 1") << QStringList { "Vitesse Retournement :@: 1" } << "Vitesse Retournement" << "3";
        QTest::newRow("flip speed negative")
            << QStringList { "Vitesse Retournement :@: -4" } << "Vitesse Retournement" << "6";
        // A pause of 0 gives the default, 24 for found pairs, but 1 is kept: pauses have no raised
        // minimum as the speeds do.
        QTest::newRow("pause 0") << QStringList { "Pause av ret Cartes PaireTrouvees :@: 0" }
                                 << "Pause av ret Cartes PaireTrouvees" << "24";
        QTest::newRow("pause 1") << QStringList { "Pause av ret Cartes PaireNonTrouv :@: 1" }
                                 << "Pause av ret Cartes PaireNonTrouv" << "1";
        // 40000 doesn't fit a signed 16-bit number, where it would turn negative. The default 16
        // is expected instead.
        QTest::newRow("pause beyond 16 bits") << QStringList { "Pause av ret Cartes PaireNonTrouv :@: 40000" }
                                              << "Pause av ret Cartes PaireNonTrouv" << "16";
        QTest::newRow("8 cards") << QStringList { "Nb de Cartes :@: 8" } << "Nb de Cartes" << "12";
        QTest::newRow("32 cards") << QStringList { "Nb de Cartes :@: 32" } << "Nb de Cartes" << "32";
        // 65560 is 65536 + 24, and 24 is an accepted number of cards. The check must see the full
        // number, or this line would pass as 24.
        QTest::newRow("24 cards plus 65536") << QStringList { "Nb de Cartes :@: 65560" } << "Nb de Cartes" << "12";
        // The second 3 and the 9 are dropped and the rest keeps its order, so the list becomes
        // 3,1.
        QTest::newRow("dealing modes repeated and out of range")
            << QStringList { "Mode de Distrib :@: 3,3,9,1" } << "Mode de Distrib" << "3,1";
        // A line that is there but holds no usable mode gives the single mode 2. That isn't the
        // default: without the line the list stays 0,2.
        QTest::newRow("dealing modes empty") << QStringList { "Mode de Distrib :@: " } << "Mode de Distrib" << "2";
        QTest::newRow("dealing modes all outside")
            << QStringList { "Mode de Distrib :@: 5,-1" } << "Mode de Distrib" << "2";
        // Only five fields are looked at, so the 3 in sixth place is lost. The empty fields are
        // skipped; read as numbers they would add mode 0.
        QTest::newRow("dealing modes: a sixth field is not read")
            << QStringList { "Mode de Distrib :@: 4,,,,,3" } << "Mode de Distrib" << "4";
        QTest::newRow("pile positions with an empty field")
            << QStringList { "Pos Tas Cartes :@: 8,,0" } << "Pos Tas Cartes" << "8,0";
        // As with the modes, a line without a valid position gives one fixed value, 7, and not the
        // default list 0,4,7.
        QTest::newRow("pile position 9") << QStringList { "Pos Tas Cartes :@: 9" } << "Pos Tas Cartes" << "7";
        QTest::newRow("collections empty") << QStringList { "Groupe Jeux :@: " } << "Groupe Jeux" << "";
        QTest::newRow("two collections")
            << QStringList { "Groupe Jeux :@: A#\tB#" } << "Groupe Jeux" << "A#\tB#";
        // The letters are taken as a whole or not at all. Exactly 32 are needed, four rows of
        // eight; with 31 the table that was set before reading stays.
        QTest::newRow("31 letters") << QStringList { "Touches Clavier :@: 1 2 3 4 5 6 7 8 Q W E R T Y U I A S D F G H J "
                                                     "K Z X C V B N M" }
                                    << "Touches Clavier" << TableCharTouches(QStringLiteral("fr")).join(' ');
        // The count is right here, but q repeats Q: letters are compared without regard to case,
        // and a repeated one rejects the whole list.
        QTest::newRow("a letter twice")
            << QStringList { "Touches Clavier :@: 1 2 3 4 5 6 7 8 Q W E R T Y U I A S D F G H J K Z X C V B N M q" }
            << "Touches Clavier" << TableCharTouches(QStringLiteral("fr")).join(' ');
        // Letters outside ASCII are accepted and keep their case.
        QTest::newRow("letters accepted")
            << QStringList { "Touches Clavier :@: 1 2 3 4 5 6 7 8 Q W E R T Y U I A S D F G H J K Z X C V B N M é" }
            << "Touches Clavier" << "1 2 3 4 5 6 7 8 Q W E R T Y U I A S D F G H J K Z X C V B N M é";
        QTest::newRow("date that is no date") << QStringList { "Date Launch :@: hier" } << "Date Launch"
                                              << "2026-03-07 09:05:02";
        QTest::newRow("Boolean in lower case") << QStringList { "DistribAuto :@: true" } << "DistribAuto" << "True";
        // Any word other than True, in whatever case, reads as False. The default of this setting
        // is True, so an unknown word does switch it off.
        QTest::newRow("Boolean of another word") << QStringList { "Animation :@: oui" } << "Animation" << "False";
        QTest::newRow("sound key with the degree sign")
            << QStringList { "Son n\u00B01 :@: \\Sons\\a.wav" } << "Son n\u00B01" << "\\Sons\\a.wav";
        // The degree sign belongs to the key. With another character in its place the line is
        // unknown and the sound stays empty.
        QTest::newRow("sound key without the degree sign")
            << QStringList { "Son no1 :@: \\Sons\\a.wav" } << "Son n\u00B01" << "";
        // The first four fields are the window's place and the next two the column widths; the
        // seventh is dropped.
        QTest::newRow("card list with more than six fields")
            << QStringList { "Coord F Ctrl :@: 1,2,3,4,50,60,70" } << "Coord F Ctrl" << "1,2,3,4,50,60";
        // The two missing numbers become 0 and not the default -1, so a short line still replaces
        // the whole place.
        QTest::newRow("notice window place") << QStringList { "Coord F CopyRightPaire :@: 5,6" }
                                             << "Coord F CopyRightPaire" << "5,6,0,0";
        QTest::newRow("current game with a Tab")
            << QStringList { "Dossier Courant :@: file:///a/b\tb" } << "Dossier Courant" << "file:///a/b\tb";
    }
    void reader_handlesEachDamagedLine()
    {
        QFETCH(QStringList, lignes);
        QFETCH(QString, cle);
        QFETCH(QString, attendu);
        PrefsJeu p = prefsDeDepart();
        // The text is applied directly, with no file involved. An empty program folder is enough,
        // since no row here depends on one.
        const LecturePrefs lecture = AppliquerTextePrefs(fichier(lignes), p, QString());
        QVERIFY(lecture.VersionOk);
        QCOMPARE(valeurEcrite(p, cle), attendu);
    }

    void reader_defaultsWithoutFileOrLines_data()
    {
        QTest::addColumn<bool>("creer");
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<bool>("resultat");
        QTest::addColumn<int>("messagesFormat");
        // A missing file is a first start and stays silent. A file that is there but isn't
        // accepted resets the settings as well, and announces the change of format once.
        QTest::newRow("no file") << false << QByteArray() << true << 0;
        QTest::newRow("empty file") << true << QByteArray() << true << 1;
        QTest::newRow("only the version line") << true << QByteArray("VersionPrefs :@: Prefs v.1.8\r\n") << false << 0;
        QTest::newRow("version line after a byte-order mark")
            << true << QByteArray("\xEF\xBB\xBFVersionPrefs :@: Prefs v.1.8\n") << false << 0;
        // Key and value of the version line are both compared without regard to case, and the line
        // needs no line end.
        QTest::newRow("version in other case") << true << QByteArray("versionprefs :@: PREFS V.1.8") << false << 0;
        // These lines are valid on their own. They show that values already applied are taken back
        // when the version doesn't fit, including the window place and the letters.
        QTest::newRow("another version resets what was read")
            << true << QByteArray("VersionPrefs :@: Prefs v.1.7\nVol Son :@: 3\nGroupe Jeux :@: A#\n"
                                  "Coord F Ctrl :@: 1,2,3,4,5,6\nTouches Clavier :@: 1 2 3 4 5 6 7 8 Q W E R T Y "
                                  "U I A S D F G H J K Z X C V B N M ,")
            << true << 1;
        QTest::newRow("no version line")
            << true << QByteArray("Vol Son :@: 3\nNb de Cartes :@: 32\n") << true << 1;
        QTest::newRow("random bytes") << true << QByteArray("\x8f\x00\xff:@\x01\n\xfe") << true << 1;
        // The last version line decides: the accepted one at the top doesn't save the file when a
        // later one names another version.
        QTest::newRow("version line not the last word")
            << true << QByteArray("VersionPrefs :@: Prefs v.1.8\nVol Son :@: 3\nVersionPrefs :@: v.2") << true << 1;
    }
    void reader_defaultsWithoutFileOrLines()
    {
        QFETCH(bool, creer);
        QFETCH(QByteArray, contenu);
        QFETCH(bool, resultat);
        QFETCH(int, messagesFormat);
        QTemporaryDir pref;
        if (creer)
            QVERIFY(testsupport::writeFile(pref.filePath(QLatin1String(kNomFichierPrefs)), contenu));
        testsupport::PrefsDoubles doubles;

        PrefsJeu p = prefsDeDepart();
        p.VolSon = 12; // an earlier value that the defaults replace
        const LecturePrefs lecture = PrefsLire(p, pref.path(), QString());

        // A file of another version resets the settings: the start goes on
        // as a first start does.
        QCOMPARE(lecture.resultat(), resultat);
        // Both answers must agree in every row, whether the reset came from a missing file or from
        // an unaccepted one.
        QCOMPARE(lecture.reinitialisees(), resultat);
        QCOMPARE(lecture.PremierDemarrage, !creer);
        QCOMPARE(doubles.beeps(), 0);
        QCOMPARE(doubles.messages().size(), messagesFormat);
        if (messagesFormat)
            QCOMPARE(doubles.messages().at(0), Localisation::Txt_FormatPrefChange());
        // The row with another version does contain a place for the card list, so this also proves
        // that window places are forgotten in a reset.
        QVERIFY(!lecture.PlaceCtrl);
        QCOMPARE(lecture.SavedLeft, -1);
        QCOMPARE(TextePrefs(p, QString()), TextePrefs(prefsDeDepart(), QString()));
        QVERIFY(p.TabGrpJeux.isEmpty());
        QCOMPARE(p.VolSon, qint16(80));
        QCOMPARE(p.ModeDistrib, (QList<qint16> { 0, 2 }));
        QCOMPARE(p.PosTasCartes, (QList<qint16> { 0, 4, 7 }));
        QVERIFY(p.OptionsAnimations && p.OptionsSon && p.TicTacOn);
    }

    void reader_unreadableFileGivesDefaultsAndGoesOn_data()
    {
        // In these cases the file can't be read, which is not the same as having no file: the user
        // hears three beeps and gets one message, and the start goes on with defaults.
        QTest::addColumn<QString>("sorte");
        QTest::newRow("a folder in the file's place") << "folder";
        // Opening a FIFO for reading normally blocks until something writes to it. The reader has
        // to avoid that wait, or the start of the game would hang here.
        QTest::newRow("a FIFO in the file's place") << "fifo";
        QTest::newRow("no preferences folder") << "none";
    }
    void reader_unreadableFileGivesDefaultsAndGoesOn()
    {
        QFETCH(QString, sorte);
        QTemporaryDir pref;
        const QString chemin = pref.filePath(QLatin1String(kNomFichierPrefs));
        if (sorte == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(chemin));
        else if (sorte == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(chemin).constData(), 0600), 0);
        testsupport::PrefsDoubles doubles;

        PrefsJeu p = prefsDeDepart();
        const LecturePrefs lecture = PrefsLire(p, sorte == QLatin1String("none") ? QString() : pref.path(), QString());

        QVERIFY(lecture.EchecLecture);
        QVERIFY(lecture.resultat());
        QCOMPARE(doubles.beeps(), 3);
        QCOMPARE(doubles.messages(), QStringList { Localisation::Txt_ErreurLectPref() });
        QCOMPARE(TextePrefs(p, QString()), TextePrefs(prefsDeDepart(), QString()));
    }

    void reader_resolvesTheSupportFolderText_data()
    {
        QTest::addColumn<QString>("valeur");
        QTest::addColumn<QString>("dossier"); // below the program folder; "-" for none
        QTest::addColumn<bool>("drapeau");
        // The literals are escaped, so this value is two backslashes. It sets the flag
        // DrapBdxSupCt and leaves the folder empty.
        QTest::newRow("two backslashes") << "\\\\" << "-" << true;
        // An empty value and a single backslash both mean the program folder itself, written as an
        // empty dossier in this table.
        QTest::newRow("empty") << "" << "" << false;
        QTest::newRow("one backslash") << "\\" << "" << false;
        QTest::newRow("beside the program") << "\\BrindlexSupp\\" << "BrindlexSupp" << false;
        QTest::newRow("without the final backslash") << "\\BrindlexSupp" << "BrindlexSupp" << false;
        QTest::newRow("deeper") << "\\a\\b\\" << "a/b" << false;
        // Steps with one or two dots are refused outright and leave no folder, even if the path
        // would lead to one that exists.
        QTest::newRow("dot dot refused") << "\\..\\" << "-" << false;
        QTest::newRow("dot refused") << "\\.\\BrindlexSupp\\" << "-" << false;
        // ABS is replaced in the test body by the full path, which isn't known before the
        // temporary folder is made.
        QTest::newRow("absolute") << "ABS" << "BrindlexSupp" << false;
    }
    void reader_resolvesTheSupportFolderText()
    {
        QFETCH(QString, valeur);
        QFETCH(QString, dossier);
        QFETCH(bool, drapeau);
        QTemporaryDir programme;
        QVERIFY(QDir(programme.path()).mkpath(QStringLiteral("BrindlexSupp")));
        QVERIFY(QDir(programme.path()).mkpath(QStringLiteral("a/b")));
        if (valeur == QLatin1String("ABS"))
            valeur = Fncts::AbsPath_f(QFileInfo(programme.filePath(QStringLiteral("BrindlexSupp"))), true);

        PrefsJeu p = prefsDeDepart();
        AppliquerTextePrefs(fichier({ QStringLiteral("Dossier Bdx :@: ") + valeur }), p, programme.path());

        QCOMPARE(p.DrapBdxSupCt, drapeau);
        if (dossier == QLatin1String("-"))
            QVERIFY(p.DossierBdxSupp.isEmpty());
        else
            QCOMPARE(QFileInfo(p.DossierBdxSupp).canonicalFilePath(),
                     QFileInfo(QDir(programme.path()).filePath(dossier)).canonicalFilePath());
    }

    void writer_supportFolderText_data()
    {
        QTest::addColumn<QString>("dossier"); // below the program folder; "-" none; "ailleurs" another folder
        QTest::addColumn<bool>("drapeau");
        QTest::addColumn<QString>("attendu");
        // The flag wins over the folder: one is set here, yet the two backslashes are written.
        QTest::newRow("flag set") << "BrindlexSupp" << true << "\\\\";
        QTest::newRow("beside the program") << "BrindlexSupp" << false << "\\BrindlexSupp\\";
        QTest::newRow("deeper") << "a/b" << false << "\\a\\b\\";
        // Folders at or below the program folder are written relative to it, with backslashes at
        // both ends; the program folder itself shrinks to a single one. Any other folder is
        // written as a full path.
        QTest::newRow("the program folder") << "" << false << "\\";
        QTest::newRow("elsewhere") << "ailleurs" << false << "ABS";
        QTest::newRow("none") << "-" << false << "";
    }
    void writer_supportFolderText()
    {
        QFETCH(QString, dossier);
        QFETCH(bool, drapeau);
        QFETCH(QString, attendu);
        QTemporaryDir programme;
        QTemporaryDir ailleurs;
        QVERIFY(QDir(programme.path()).mkpath(QStringLiteral("BrindlexSupp")));
        QVERIFY(QDir(programme.path()).mkpath(QStringLiteral("a/b")));
        PrefsJeu p = prefsDeDepart();
        p.DrapBdxSupCt = drapeau;
        if (dossier == QLatin1String("ailleurs"))
            p.DossierBdxSupp = ailleurs.path();
        else if (dossier != QLatin1String("-"))
            p.DossierBdxSupp = QDir(programme.path()).filePath(dossier);
        if (attendu == QLatin1String("ABS"))
            attendu = Fncts::AbsPath_f(QFileInfo(ailleurs.path()), true);
        QCOMPARE(TexteDossierBdx(p, programme.path()), attendu);
        // The same text must reach the line of the file, so the function and the complete writer
        // can't drift apart.
        QCOMPARE(valeurEcrite(p, QStringLiteral("Dossier Bdx"), programme.path()), attendu);
    }

    void writer_neverLetsAValueForgeALine()
    {
        PrefsJeu p = prefsDeDepart();
        // Each of these values carries a line break, and most are followed by text that would
        // count as a setting of its own if the break reached the file.
        p.NomRecord = QStringLiteral("Ana\nVol Son :@: 3");
        p.PathJeuCourant = QStringLiteral("\\DurazEdezi\\X\r\nNb de Cartes :@: 32");
        p.TabGrpJeux = { QStringLiteral("A#\nB#") };
        p.SonPath[0] = QStringLiteral("\\Sons\\a\n.wav");
        const QString texte = TextePrefs(p, QString());
        // The count stays at 38 only if no value has added a line. Carriage returns are checked as
        // well, since the reader treats one alone as a line end.
        QCOMPARE(texte.count(QLatin1Char('\n')), 38);
        QVERIFY(!texte.contains(QLatin1Char('\r')));

        PrefsJeu relu = prefsDeDepart();
        AppliquerTextePrefs(texte.toUtf8(), relu, QString());
        // In the name the break becomes a blank and the rest stays as plain text. Volume and
        // number of cards keep their defaults, 80 and 12, which shows that nothing was forged.
        QCOMPARE(relu.NomRecord, QStringLiteral("Ana Vol Son :@: 3"));
        QCOMPARE(relu.VolSon, qint16(80));
        QCOMPARE(relu.NbCartes, qint16(12));
        // Paths are handled more strictly than the name: one with a line break comes back empty,
        // because a path with a character changed would point somewhere else.
        QVERIFY(relu.PathJeuCourant.isEmpty());
        QVERIFY(relu.SonPath[0].isEmpty());
    }

    void writer_withoutFolderWritesNothing()
    {
        QTemporaryDir pref;
        const QString parti = pref.filePath(QStringLiteral("parti"));
        testsupport::PrefsDoubles doubles;
        // A folder that has disappeared and an empty folder name give the same quiet result. The
        // writer must not create the folder, and there is neither beep nor message.
        QCOMPARE(PrefsSauver(prefsDeDepart(), parti, QString()), EcriturePrefs::SansDossier);
        QCOMPARE(PrefsSauver(prefsDeDepart(), QString(), QString()), EcriturePrefs::SansDossier);
        QVERIFY(!QFileInfo::exists(parti));
        QCOMPARE(doubles.beeps(), 0);
        QVERIFY(doubles.plainMessages().isEmpty());
    }

    void writer_replacesAnOlderFileWhole()
    {
        QTemporaryDir pref;
        const QString chemin = pref.filePath(QLatin1String(kNomFichierPrefs));
        QVERIFY(testsupport::writeFile(chemin, "VersionPrefs :@: Prefs v.1.2\nAncienne Cle :@: 1\n"));
        testsupport::PrefsDoubles doubles;
        QCOMPARE(PrefsSauver(prefsDeDepart(), pref.path(), QString()), EcriturePrefs::Ecrite);
        const QByteArray ecrit = testsupport::fileBytes(chemin);
        QVERIFY(ecrit.startsWith("VersionPrefs :@: Prefs v.1.8\n"));
        // A key that the present format doesn't know must vanish: the file is written anew and not
        // merged with the old lines.
        QVERIFY(!ecrit.contains("Ancienne"));
        QCOMPARE(ecrit.count('\n'), 38);
    }

    // What the start-up could not read in the file's place is replaced by the
    // file at quit; a link to a file is written through.
    void writer_replacesAnUnreadableEntry_data()
    {
        QTest::addColumn<QString>("sorte");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("empty folder") << "folder";
        QTest::newRow("link to a FIFO") << "link to fifo";
        QTest::newRow("link to nothing") << "dangling link";
        QTest::newRow("link to a file") << "link to file";
    }
    void writer_replacesAnUnreadableEntry()
    {
        QFETCH(QString, sorte);
        QTemporaryDir pref;
        const QString chemin = pref.filePath(QLatin1String(kNomFichierPrefs));
        const QString autre = pref.filePath(QStringLiteral("autre"));
        // Both kinds that end in fifo need one: the plain case in the file's own place, the linked
        // case under the other name.
        if (sorte.endsWith(QLatin1String("fifo")))
            QCOMPARE(::mkfifo(QFile::encodeName(sorte == u"fifo" ? chemin : autre).constData(), 0600), 0);
        if (sorte == u"folder")
            QVERIFY(QDir().mkdir(chemin));
        if (sorte == u"link to file")
            QVERIFY(testsupport::writeFile(autre, "ancien"));
        // The link is made in the file's place and points to the other name. For the dangling case
        // nothing has been created there.
        if (sorte.startsWith(QLatin1String("link")) || sorte == u"dangling link")
            QVERIFY(QFile::link(autre, chemin));
        testsupport::PrefsDoubles doubles;

        QCOMPARE(PrefsSauver(prefsDeDepart(), pref.path(), QString()), EcriturePrefs::Ecrite);
        // Only a link to a regular file is followed, so the text lands in its target. In the other
        // cases the entry itself gives way to a regular file.
        const QString ecrit = sorte == u"link to file" ? autre : chemin;
        QVERIFY(QFileInfo(ecrit).isFile());
        // isFile() follows links and can't tell a link from a real file, so the link is checked
        // separately: it must survive in the one case and be gone in the others.
        QCOMPARE(QFileInfo(chemin).isSymLink(), sorte == u"link to file");
        QVERIFY(testsupport::fileBytes(chemin).startsWith("VersionPrefs :@: Prefs v.1.8\n"));
        QCOMPARE(doubles.beeps(), 0);
    }

    void writer_failureLeavesTheOldFileAndReports()
    {
        QTemporaryDir pref;
        const QString chemin = pref.filePath(QLatin1String(kNomFichierPrefs));
        // The old file is 43 bytes long and fits under the limit set below, while the 38 lines of
        // a new one can't, so the writing fails partway.
        const QByteArray ancien = "VersionPrefs :@: Prefs v.1.8\nVol Son :@: 7\n";
        QVERIFY(testsupport::writeFile(chemin, ancien));
        testsupport::PrefsDoubles doubles;

        // Every write beyond 64 bytes fails, even for root.
        testsupport::ScopedFileSizeLimit limite(64);
        QVERIFY(limite.isSet());
        const EcriturePrefs resultat = PrefsSauver(prefsDeDepart(), pref.path(), QString());
        // The limit is lifted before the checks, so that they and the test's own output run
        // without it.
        QVERIFY(limite.restore());

        QCOMPARE(resultat, EcriturePrefs::Echec);
        QCOMPARE(testsupport::fileBytes(chemin), ancien);
        QCOMPARE(doubles.beeps(), 3);
        QCOMPARE(doubles.plainMessages(),
                 QStringList { "Error ! Please contact the authors.\nPrefsSauver, problem while writing file!" });
        // The folder may hold nothing but the old file. Hidden entries are listed too, so a
        // half-written temporary file left behind would be noticed.
        QCOMPARE(QDir(pref.path()).entryList(QDir::Files | QDir::Hidden), QStringList { kNomFichierPrefs });
    }
};

// Q_OBJECT is used on a class defined in this .cpp file, so the moc output has to be included
// here, after the class, for its slots to be found and run.
QTEST_MAIN(TestPrefs)
#include "tst_prefs.moc"
