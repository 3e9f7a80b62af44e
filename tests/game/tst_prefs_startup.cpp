/*
 * Runs the startup resolution of the preferences against real folders in a temporary program
 * folder and checks what it settles on. Each test lays folders with Programme, builds a PrefsJeu
 * and a LecturePrefs as if a file had been read, and calls ResoudreDemarrage, or PrefsCharger for
 * the path that starts from the file itself. The resolution changes the PrefsJeu in place and
 * returns further results, so the checks look at both. PrefsDoubles stands in for the user: it
 * supplies the folder dialog's answer and records beeps, dialog titles and messages, and is
 * created before the call under test.
 */
#include "app/KeyboardLetters.h"
#include "app/PrefsStartup.h"
#include "Localisation.h"
#include "PrefsTestDoubles.h"

#include <QtTest>

using namespace brindlex;

namespace {

// A program folder in a temporary folder, with helpers to lay items in it.
class Programme
{
public:
    // An empty argument gives the program folder itself, so a data row can name that folder with
    // "".
    QString chemin(const QString& relatif = QString()) const
    {
        return relatif.isEmpty() ? m_dir.path() : m_dir.filePath(relatif);
    }
    // Creates missing parents too and succeeds when the folder is already there, so tests may lay
    // overlapping paths in any order. A failing QVERIFY here marks the test as failed but returns
    // from this helper alone; the calling test runs on.
    void dossier(const QString& relatif) const { QVERIFY(QDir().mkpath(chemin(relatif))); }
    // The parent folder must already exist, because opening a file does not create it. With the
    // default rights the file is not executable, which the editor tests rely on.
    void fichier(const QString& relatif, QFileDevice::Permissions droits = QFileDevice::ReadOwner) const
    {
        QFile f(chemin(relatif));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        // setPermissions replaces the whole set of rights, so a caller wanting an executable file
        // has to pass the read right along with it. The write right is added for every file.
        QVERIFY(f.setPermissions(droits | QFileDevice::WriteOwner));
    }
    // A base context that tests adjust before the call, for instance with another screen size, a
    // hand-over reference or an editor search path.
    ContexteDemarrage contexte() const
    {
        ContexteDemarrage c;
        c.DossierProgramme = chemin();
        // No editor on the search path of the tests.
        c.CheminsEditeur = { chemin(QStringLiteral("vide")) };
        return c;
    }
    bool existe(const QString& relatif) const { return QFileInfo::exists(chemin(relatif)); }

private:
    // Deletes the folder and its contents when the Programme goes out of scope. The tests hold it
    // as a local variable, so each data row starts from an empty program folder.
    QTemporaryDir m_dir;
};

// Gives default preferences for French. Tests overwrite the fields they are about, as though these
// had come from the file.
PrefsJeu prefsLues()
{
    PrefsJeu p;
    p.DateDuJour = QDateTime::currentDateTime();
    p.CharTouches = TableCharTouches(QStringLiteral("fr"));
    p.remettreDefauts();
    return p;
}

// Describes a file that was read with an accepted version. The remaining fields keep their initial
// values, and tests set the first-start flag, saved places and so on as needed.
LecturePrefs fichierLu()
{
    LecturePrefs l;
    l.VersionOk = true;
    return l;
}

// Resolves symbolic links, so two spellings of the same folder compare equal even when the
// temporary folder is reached through a link. It returns an empty string for a path that does not
// exist, so it can tell apart existing paths but not two missing ones.
QString canon(const QString& chemin)
{
    return QFileInfo(chemin).canonicalFilePath();
}

} // namespace

class TestPrefsStartup : public QObject
{
    Q_OBJECT
private:
    testsupport::FakeSounds m_sons;

private slots:
    // Qt Test pairs this function with the test of the same name without "_data" and runs that
    // test once per row. The values of a row must follow the order and types of the columns.
    void supportFolder_isFoundOrChosen_data()
    {
        QTest::addColumn<bool>("premier");
        QTest::addColumn<QString>("sauve");    // "", "gone", "\\\\" or a folder below the program
        QTest::addColumn<bool>("aCote");       // "BrindlexSupp" beside the program
        QTest::addColumn<QString>("reponse");  // the folder dialog's answer; "" cancels
        QTest::addColumn<int>("beeps");
        QTest::addColumn<int>("dialogues");
        QTest::addColumn<QString>("support");  // below the program folder
        QTest::addColumn<QString>("ecrit");    // the "Dossier Bdx" text written at quit

        QTest::newRow("first start, BrindlexSupp beside")
            << true << "" << true << "" << 0 << 0 << "BrindlexSupp" << "\\BrindlexSupp\\";
        // With nothing beside it, the program folder serves as its own support folder without a
        // beep or dialog, and is written as a single backslash.
        QTest::newRow("first start, nothing beside") << true << "" << false << "" << 0 << 0 << "" << "\\";
        QTest::newRow("saved folder present") << false << "Ailleurs" << true << "" << 0 << 0 << "Ailleurs"
                                              << "\\Ailleurs\\";
        // Ancien holds CardsGame and no DurazEdezi. It is still accepted silently, and the test
        // then expects a DurazEdezi folder in it, so the old folder must have been renamed on the
        // way.
        QTest::newRow("saved folder with only the old games folder")
            << false << "Ancien" << true << "" << 0 << 0 << "Ancien" << "\\Ancien\\";
        // A missing saved folder costs one beep. The dialog stays closed because a usable folder
        // lies beside the program, and that one replaces the lost one in the written text.
        QTest::newRow("saved folder gone, BrindlexSupp beside")
            << false << "gone" << true << "" << 1 << 0 << "BrindlexSupp" << "\\BrindlexSupp\\";
        // With no folder beside the program the dialog is the last resort, and cancelling it falls
        // back to the program folder.
        QTest::newRow("saved folder gone, nothing beside, cancelled")
            << false << "gone" << false << "" << 1 << 1 << "" << "\\";
        QTest::newRow("saved folder gone, nothing beside, one picked")
            << false << "gone" << false << "Choisi" << 1 << 1 << "Choisi" << "\\Choisi\\";
        // The C++ literal holds two backslashes. The test turns them into the DrapBdxSupCt flag
        // instead of a path, and the outcome is the program folder with no beep or dialog.
        QTest::newRow("two backslashes, nothing beside") << false << "\\\\" << false << "" << 0 << 0 << ""
                                                         << "\\";
        // An accepted empty folder runs from the default for now and stays recorded.
        QTest::newRow("saved folder empty, BrindlexSupp beside")
            << false << "Vide" << true << "" << 1 << 0 << "BrindlexSupp" << "\\Vide\\";
        QTest::newRow("saved folder empty, nothing beside, cancelled")
            << false << "Vide" << false << "" << 1 << 1 << "" << "\\Vide\\";
        // Picking a folder ends the special treatment of the empty one: Choisi is both used and
        // written, whereas the cancelled row above still writes Vide.
        QTest::newRow("saved folder empty, nothing beside, one picked")
            << false << "Vide" << false << "Choisi" << 1 << 1 << "Choisi" << "\\Choisi\\";
        // An existing BrindlexSupp without games does not count as a folder beside the program, so
        // the dialog opens as if it were absent.
        QTest::newRow("saved folder is an empty BrindlexSupp, one picked")
            << false << "BrindlexSupp" << false << "Choisi" << 1 << 1 << "Choisi" << "\\Choisi\\";
    }
    void supportFolder_isFoundOrChosen()
    {
        QFETCH(bool, premier);
        QFETCH(QString, sauve);
        QFETCH(bool, aCote);
        QFETCH(QString, reponse);
        QFETCH(int, beeps);
        QFETCH(int, dialogues);
        QFETCH(QString, support);
        QFETCH(QString, ecrit);
        Programme prog;
        // The empty base puts the games directly in the program folder, which makes it usable as
        // the fallback. Ailleurs and Choisi are laid for every row, while BrindlexSupp depends on
        // aCote.
        for (const QString& base : { QString(), QStringLiteral("BrindlexSupp/"), QStringLiteral("Ailleurs/"),
                                     QStringLiteral("Choisi/") }) {
            if (base == QLatin1String("BrindlexSupp/") && !aCote)
                continue;
            prog.dossier(base + QStringLiteral("DurazEdezi/Classic"));
        }
        prog.dossier(QStringLiteral("Ancien/CardsGame/Classic"));
        prog.dossier(QStringLiteral("Vide"));
        // Lays BrindlexSupp without any games in it, for the row whose saved folder is that empty
        // one.
        if (sauve == QLatin1String("BrindlexSupp") && !aCote)
            prog.dossier(sauve);
        testsupport::PrefsDoubles doubles;
        if (!reponse.isEmpty())
            doubles.answerFolders({ prog.chemin(reponse) });

        PrefsJeu p = prefsLues();
        if (sauve == QLatin1String("\\\\"))
            p.DrapBdxSupCt = true;
        else if (sauve == QLatin1String("gone"))
            p.DossierBdxSupp = prog.chemin(QStringLiteral("Parti"));
        else if (!sauve.isEmpty())
            p.DossierBdxSupp = prog.chemin(sauve);
        // Classic exists in every games folder that a row can end with, so looking for the game
        // adds no beep. The expected beeps therefore come from the search for the support folder.
        p.PathJeuCourant = QStringLiteral("\\DurazEdezi\\Classic");
        LecturePrefs lecture = fichierLu();
        lecture.PremierDemarrage = premier;

        const ResolutionDemarrage r = ResoudreDemarrage(p, lecture, prog.contexte());

        QCOMPARE(doubles.beeps(), beeps);
        QCOMPARE(doubles.dialogTitles().size(), dialogues);
        // The size check above leaves the test on a mismatch, so the list has a first element when
        // this is reached.
        if (dialogues)
            QCOMPARE(doubles.dialogTitles().at(0), Localisation::Txt_SelectDossBdxSupp());
        QVERIFY(doubles.messages().isEmpty());
        // DossierBdxSupp has been updated in place and now names the folder in use, which can
        // differ from the recorded one checked at the end.
        QCOMPARE(canon(p.DossierBdxSupp), canon(prog.chemin(support)));
        QVERIFY(!p.DrapBdxSupCt);
        QCOMPARE(canon(r.DossierJeux), canon(prog.chemin(support) + QStringLiteral("/DurazEdezi")));
        // The sounds folder is derived from the resolved support folder. No Sons folder is laid
        // here, so the path is expected whether or not it exists.
        QCOMPARE(r.DossierSons, QDir(p.DossierBdxSupp).filePath(QStringLiteral("Sons")));
        QCOMPARE(r.NomJeuDef, QStringLiteral("Classic"));
        QCOMPARE(p.PathJeuCourant, QStringLiteral("\\DurazEdezi\\Classic"));
        QCOMPARE(r.Resultat, premier);
        // The text is relative to the program folder, with a backslash on both sides. In the row
        // with Vide saved and BrindlexSupp beside, DossierBdxSupp is BrindlexSupp while the text
        // stays \Vide\, so the text cannot come from DossierBdxSupp alone.
        QCOMPARE(TexteDossierBdx(p, prog.chemin()), ecrit);
    }

    // A support folder that the user changes during the run is the one
    // written, even after a recorded folder was passed over at start.
    void supportFolder_changedDuringRun_isWritten()
    {
        Programme prog;
        prog.dossier(QStringLiteral("Vide"));
        prog.dossier(QStringLiteral("BrindlexSupp/DurazEdezi/Classic"));
        prog.dossier(QStringLiteral("Autre/DurazEdezi"));
        testsupport::PrefsDoubles doubles;
        PrefsJeu p = prefsLues();
        p.DossierBdxSupp = prog.chemin(QStringLiteral("Vide"));
        p.PathJeuCourant = QStringLiteral("\\DurazEdezi\\Classic");
        ResoudreDemarrage(p, fichierLu(), prog.contexte());
        // Confirms the starting point: Vide was passed over in favour of BrindlexSupp but is still
        // the folder to be written.
        QCOMPARE(TexteDossierBdx(p, prog.chemin()), QStringLiteral("\\Vide\\"));

        // Plays the part of the user choosing another folder. The same PrefsJeu is reused, so
        // whatever it remembers about Vide must now give way.
        p.DossierBdxSupp = prog.chemin(QStringLiteral("Autre"));
        QCOMPARE(TexteDossierBdx(p, prog.chemin()), QStringLiteral("\\Autre\\"));
        // The whole file carries the same line.
        QVERIFY(TextePrefs(p, prog.chemin()).contains(QStringLiteral(" :@: \\Autre\\\n")));
    }

    void oldGamesFolder_isRenamedOnlyAlone_data()
    {
        QTest::addColumn<bool>("lesDeux");
        // With the new name free, the old folder is renamed and so disappears.
        QTest::newRow("CardsGame alone") << false;
        // With the new name taken, the old folder has to stay where it is, so its contents are
        // neither merged nor lost.
        QTest::newRow("both present") << true;
    }
    void oldGamesFolder_isRenamedOnlyAlone()
    {
        QFETCH(bool, lesDeux);
        Programme prog;
        prog.dossier(QStringLiteral("BrindlexSupp/CardsGame/Classic"));
        if (lesDeux)
            prog.dossier(QStringLiteral("BrindlexSupp/DurazEdezi/Classic"));
        testsupport::PrefsDoubles doubles;
        PrefsJeu p = prefsLues();
        p.PathJeuCourant = QStringLiteral("\\DurazEdezi\\Classic");
        LecturePrefs lecture;
        lecture.PremierDemarrage = true;
        ResoudreDemarrage(p, lecture, prog.contexte());
        // CardsGame survives exactly when both folders were laid, so the flag doubles as the
        // expected value.
        QCOMPARE(prog.existe(QStringLiteral("BrindlexSupp/CardsGame")), lesDeux);
        // In the first row nothing else creates this path, so finding Classic here proves that the
        // contents moved with the rename.
        QVERIFY(prog.existe(QStringLiteral("BrindlexSupp/DurazEdezi/Classic")));
    }

    void currentGame_fallsBackWhenGone_data()
    {
        QTest::addColumn<QString>("reference");   // "URL:x" makes the URL reference of <program>/x
        QTest::addColumn<QString>("handOver");
        QTest::addColumn<bool>("premier");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("message");     // the name the message gives; "-" no message
        QTest::addColumn<QString>("attendu");     // the reference afterwards; "URL:x" as above
        QTest::addColumn<QString>("dossier");     // below the program folder

        QTest::newRow("present game") << "\\DurazEdezi\\Oiseaux" << "" << false << 0 << "-"
                                      << "\\DurazEdezi\\Oiseaux" << "BrindlexSupp/DurazEdezi/Oiseaux";
        QTest::newRow("doubled backslashes normalised") << "\\\\DurazEdezi\\\\Oiseaux\\" << "" << false << 0 << "-"
                                                        << "\\DurazEdezi\\Oiseaux"
                                                        << "BrindlexSupp/DurazEdezi/Oiseaux";
        QTest::newRow("game gone") << "\\DurazEdezi\\Fleurs" << "" << false << 1 << "Fleurs"
                                   << "\\DurazEdezi\\Classic" << "BrindlexSupp/DurazEdezi/Classic";
        // Same missing game as the row above, but a first start falls back to Classic without a
        // beep or message.
        QTest::newRow("game gone on a first start") << "\\DurazEdezi\\Fleurs" << "" << true << 0 << "-"
                                                    << "\\DurazEdezi\\Classic" << "BrindlexSupp/DurazEdezi/Classic";
        // The base game is recognised in lower case as well. As it is itself the fallback, there
        // is a beep but no message announcing a reload, and the reference keeps its spelling.
        QTest::newRow("Classic gone") << "\\DurazEdezi\\classic" << "" << false << 1 << "-"
                                      << "\\DurazEdezi\\classic" << "BrindlexSupp/DurazEdezi/classic";
        QTest::newRow("no reference") << "" << "" << false << 1 << "" << "\\DurazEdezi\\Classic"
                                      << "BrindlexSupp/DurazEdezi/Classic";
        // Joined to the games folder, this name leads to BrindlexSupp, which exists, so a mere
        // existence check would accept it. It is treated as a missing game, and the message gives
        // an empty name.
        QTest::newRow("name leaving the games folder") << "\\DurazEdezi\\.." << "" << false << 1 << ""
                                                       << "\\DurazEdezi\\Classic" << "BrindlexSupp/DurazEdezi/Classic";
        QTest::newRow("URL of a present folder") << "URL:Dehors/Oiseaux" << "" << false << 0 << "-"
                                                 << "URL:Dehors/Oiseaux" << "Dehors/Oiseaux";
        // Nothing is laid under Parti, but a game with the same folder name exists in the games
        // folder. It is taken over silently, and the reference changes from the URL form to the
        // short one.
        QTest::newRow("URL of a gone folder, same name inside") << "URL:Parti/Oiseaux" << "" << false << 0 << "-"
                                                                << "\\DurazEdezi\\Oiseaux"
                                                                << "BrindlexSupp/DurazEdezi/Oiseaux";
        // Classic is not laid in this test, so using the saved reference would have caused a beep.
        // Zero beeps shows that the hand-over was taken first.
        QTest::newRow("hand-over replaces the saved game") << "\\DurazEdezi\\Classic" << "\\DurazEdezi\\Oiseaux"
                                                           << false << 0 << "-" << "\\DurazEdezi\\Oiseaux"
                                                           << "BrindlexSupp/DurazEdezi/Oiseaux";
    }
    void currentGame_fallsBackWhenGone()
    {
        QFETCH(QString, reference);
        QFETCH(QString, handOver);
        QFETCH(bool, premier);
        QFETCH(int, beeps);
        QFETCH(QString, message);
        QFETCH(QString, attendu);
        QFETCH(QString, dossier);
        Programme prog;
        prog.dossier(QStringLiteral("BrindlexSupp/DurazEdezi/Oiseaux"));
        prog.dossier(QStringLiteral("Dehors/Oiseaux"));
        // The data rows are built before the temporary folder exists, so they hold a marker that
        // is expanded here. "URL:Dehors/Oiseaux" loses its first four characters and becomes the
        // encoded file URL of that folder, a tab and the name "Oiseaux". Other references pass
        // through unchanged.
        const auto enUrl = [&prog](QString r) {
            if (r.startsWith(QLatin1String("URL:"))) {
                const QString chemin = prog.chemin(r.mid(4));
                r = QUrl::fromLocalFile(chemin).toString(QUrl::FullyEncoded) + QLatin1Char('\t')
                    + QFileInfo(chemin).fileName();
            }
            return r;
        };
        testsupport::PrefsDoubles doubles;
        PrefsJeu p = prefsLues();
        p.DossierBdxSupp = prog.chemin(QStringLiteral("BrindlexSupp"));
        p.PathJeuCourant = enUrl(reference);
        LecturePrefs lecture = fichierLu();
        lecture.PremierDemarrage = premier;
        ContexteDemarrage contexte = prog.contexte();
        contexte.ReferenceHandOver = handOver;

        ResoudreDemarrage(p, lecture, contexte);

        QCOMPARE(doubles.beeps(), beeps);
        // The dash means that no message is expected. An empty string cannot serve for that,
        // because two rows expect a message with an empty name.
        if (message == QLatin1String("-")) {
            QVERIFY(doubles.messages().isEmpty());
        } else {
            QCOMPARE(doubles.messages().size(), 1);
            // The French text is spelled out instead of being taken from Localisation, so the
            // wording and the place of the name are checked too.
            QCOMPARE(doubles.messages().at(0), QStringLiteral("Le dossier “%1” n'a pas pu être trouvé.\n \n"
                                                              "L'application va recharger le jeu de cartes de base…")
                                                   .arg(message));
        }
        QCOMPARE(p.PathJeuCourant, enUrl(attendu));
        // Classic is not laid here, and canon would turn any missing path into an empty string.
        // cleanPath works on the text alone, so the comparison still means something for a folder
        // that does not exist.
        QCOMPARE(QDir::cleanPath(p.DossJeuCourant), QDir::cleanPath(prog.chemin(dossier)));
    }

    void windowPlaces_fitTheScreen_data()
    {
        QTest::addColumn<QSize>("ecran");
        QTest::addColumn<QPoint>("sauve");
        QTest::addColumn<QPoint>("attendu");
        QTest::addColumn<int>("py");
        QTest::newRow("saved place kept") << QSize(1920, 1080) << QPoint(100, 60) << QPoint(100, 60) << 16;
        // Differs from the kept place above by its top alone: 60 is accepted and 20 is not. The
        // whole place is then replaced, left included.
        QTest::newRow("top 20 refused") << QSize(1920, 1080) << QPoint(100, 20) << QPoint(544, 251) << 16;
        QTest::newRow("no saved place") << QSize(1920, 1080) << QPoint(-1, -1) << QPoint(544, 251) << 16;
        QTest::newRow("beyond the right edge") << QSize(1920, 1080) << QPoint(1100, 60) << QPoint(544, 251) << 16;
        // These values lie 647 below the largest 32-bit int, so adding a larger window size to
        // them would overflow. The place must be refused without depending on such a sum.
        QTest::newRow("huge values") << QSize(1920, 1080) << QPoint(2147483000, 2147483000) << QPoint(544, 251)
                                     << 16;
        // The left stays at 0 while the top becomes 11. That is 240 less than the 251 of the
        // 1080-high screen, half of the 480 lost in height, as centring a window of fixed height
        // gives. The vertical margin shrinks from 16 to 5.
        QTest::newRow("screen 600 high") << QSize(800, 600) << QPoint(0, 40) << QPoint(0, 11) << 5;
    }
    void windowPlaces_fitTheScreen()
    {
        QFETCH(QSize, ecran);
        QFETCH(QPoint, sauve);
        QFETCH(QPoint, attendu);
        QFETCH(int, py);
        Programme prog;
        prog.dossier(QStringLiteral("BrindlexSupp/DurazEdezi/Classic"));
        testsupport::PrefsDoubles doubles;
        PrefsJeu p = prefsLues();
        LecturePrefs lecture = fichierLu();
        lecture.SavedLeft = sauve.x();
        lecture.SavedTop = sauve.y();
        ContexteDemarrage contexte = prog.contexte();
        contexte.Ecran = ecran;

        const ResolutionDemarrage r = ResoudreDemarrage(p, lecture, contexte);

        QCOMPARE(QPoint(p.CoordFJeu.left, p.CoordFJeu.top), attendu);
        // The horizontal margin is the same for both screen sizes in the rows; the vertical one is
        // the one that varies.
        QCOMPARE(r.Px, 16);
        QCOMPARE(r.Py, py);
    }

    void sideWindows_resetWhenMissingOrOutside_data()
    {
        QTest::addColumn<bool>("lu");
        QTest::addColumn<QRect>("ctrl");
        QTest::addColumn<QRect>("ctrlAttendu");
        QTest::addColumn<QRect>("scores");
        QTest::addColumn<QRect>("scoresAttendu");
        // QRect takes left, top, width and height. The control window's default thus ends at 1640
        // + 270 = 1910, while the scores window starts at 10 on the opposite side.
        const QRect ctrlDefaut(1640, 50, 270, 529);
        const QRect scoresDefaut(10, 50, 300, 416);
        // The places themselves would be acceptable, as the next row shows for the control window.
        // The reset comes from the lines not having been read.
        QTest::newRow("no lines") << false << QRect(5, 60, 270, 300) << ctrlDefaut << QRect(5, 60, 300, 300)
                                  << scoresDefaut;
        QTest::newRow("places kept") << true << QRect(5, 60, 270, 300) << QRect(5, 60, 270, 300)
                                     << QRect(400, 60, 300, 300) << QRect(400, 60, 300, 300);
        // Each window fails on a different dimension: the control window is 200 wide where 270 was
        // kept, and the scores window is 200 high where 300 was kept.
        QTest::newRow("below the minimum") << true << QRect(5, 60, 200, 300) << ctrlDefaut
                                           << QRect(400, 60, 300, 200) << scoresDefaut;
        // The control window starts at -5. The scores window has a valid left and is refused for
        // its top of 37, where 60 was kept.
        QTest::newRow("left of the screen") << true << QRect(-5, 60, 270, 300) << ctrlDefaut
                                            << QRect(400, 37, 300, 300) << scoresDefaut;
        // The control window would reach down to 800 + 300 = 1100, and the scores window across to
        // 1700 + 300 = 2000.
        QTest::newRow("beyond the bottom") << true << QRect(5, 800, 270, 300) << ctrlDefaut
                                           << QRect(1700, 60, 300, 300) << scoresDefaut;
    }
    void sideWindows_resetWhenMissingOrOutside()
    {
        QFETCH(bool, lu);
        QFETCH(QRect, ctrl);
        QFETCH(QRect, ctrlAttendu);
        QFETCH(QRect, scores);
        QFETCH(QRect, scoresAttendu);
        Programme prog;
        prog.dossier(QStringLiteral("BrindlexSupp/DurazEdezi/Classic"));
        testsupport::PrefsDoubles doubles;
        PrefsJeu p = prefsLues();
        p.CoordFCtrl = { ctrl.x(), ctrl.y(), ctrl.width(), ctrl.height() };
        p.CoordFScores = { scores.x(), scores.y(), scores.width(), scores.height() };
        LecturePrefs lecture = fichierLu();
        // One flag drives all three windows. The chrono has no rectangle in this test; its effect
        // is seen through ResetChrono below.
        lecture.PlaceCtrl = lecture.PlaceScores = lecture.PlaceChrono = lu;

        const ResolutionDemarrage r = ResoudreDemarrage(p, lecture, prog.contexte());

        const auto rect = [](const PlaceFenetre& f) { return QRect(f.left, f.top, f.width, f.height); };
        QCOMPARE(rect(p.CoordFCtrl), ctrlAttendu);
        QCOMPARE(rect(p.CoordFScores), scoresAttendu);
        QCOMPARE(r.ResetChrono, !lu);
    }

    void collections_defaultToGamesWithoutCollection()
    {
        Programme prog;
        prog.dossier(QStringLiteral("BrindlexSupp/DurazEdezi/Classic"));
        testsupport::PrefsDoubles doubles;
        PrefsJeu vide = prefsLues();
        ResoudreDemarrage(vide, fichierLu(), prog.contexte());
        // A list left at its defaults comes out with the single entry "#".
        QCOMPARE(vide.TabGrpJeux, QStringList { "#" });
        PrefsJeu choisies = prefsLues();
        choisies.TabGrpJeux = { QStringLiteral("A#"), QString() };
        ResoudreDemarrage(choisies, fichierLu(), prog.contexte());
        // A list that already has entries is kept as it is, including its empty entry. The extra
        // parentheses stop the macro from splitting its arguments at the comma inside the braces.
        QCOMPARE(choisies.TabGrpJeux, (QStringList { "A#", "" }));
    }

    void editor_isAnExecutableFileFoundBesideOrOnThePath_data()
    {
        QTest::addColumn<QString>("sauve");       // below the program folder
        QTest::addColumn<QStringList>("fichiers"); // executables laid below the program folder
        QTest::addColumn<QString>("attendu");
        // A saved program that can be run wins over the one beside the program folder.
        QTest::newRow("saved program kept") << "outils/Editeur" << QStringList { "outils/Editeur", "BdxCreator" }
                                            << "outils/Editeur";
        // With no candidate at all, the path beside the program is still set, although no file
        // exists there.
        QTest::newRow("saved file missing, none anywhere") << "outils/Editeur" << QStringList {} << "BdxCreator";
        QTest::newRow("saved file missing, one beside") << "outils/Editeur" << QStringList { "BdxCreator" }
                                                        << "BdxCreator";
        // The saved file does exist, since the test lays it in every row, but without the right to
        // execute. Existence alone is not enough to keep it.
        QTest::newRow("saved file not executable, one on the path")
            << "outils/Texte" << QStringList { "chemin/BdxCreator" } << "chemin/BdxCreator";
        QTest::newRow("nothing saved, one on the path") << "" << QStringList { "chemin/BdxCreator" }
                                                        << "chemin/BdxCreator";
    }
    void editor_isAnExecutableFileFoundBesideOrOnThePath()
    {
        QFETCH(QString, sauve);
        QFETCH(QStringList, fichiers);
        QFETCH(QString, attendu);
        Programme prog;
        prog.dossier(QStringLiteral("BrindlexSupp/DurazEdezi/Classic"));
        prog.dossier(QStringLiteral("outils"));
        prog.dossier(QStringLiteral("chemin"));
        prog.fichier(QStringLiteral("outils/Texte"));
        // Runs after the three folders are laid, because fichier cannot create them.
        for (const QString& f : fichiers)
            prog.fichier(f, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        testsupport::PrefsDoubles doubles;
        PrefsJeu p = prefsLues();
        if (!sauve.isEmpty())
            p.BdxCreat = prog.chemin(sauve);
        ContexteDemarrage contexte = prog.contexte();
        // Replaces the path without an editor from contexte(), so that rows laying
        // chemin/BdxCreator can have it found there.
        contexte.CheminsEditeur = { prog.chemin(QStringLiteral("chemin")) };

        ResoudreDemarrage(p, fichierLu(), contexte);

        QCOMPARE(QDir::cleanPath(p.BdxCreat), QDir::cleanPath(prog.chemin(attendu)));
    }

    // No support folder or game is laid, which would normally cause beeps or a dialog. After a
    // failed reading the resolution must settle on defaults without disturbing the user and still
    // report success through Resultat.
    void failedReading_resolvesSilently()
    {
        Programme prog;
        testsupport::PrefsDoubles doubles;
        PrefsJeu p = prefsLues();
        LecturePrefs lecture;
        lecture.EchecLecture = true;
        const ResolutionDemarrage r = ResoudreDemarrage(p, lecture, prog.contexte());
        QVERIFY(r.Resultat);
        QCOMPARE(doubles.beeps(), 0);
        QVERIFY(doubles.messages().isEmpty());
        QVERIFY(doubles.dialogTitles().isEmpty());
        QCOMPARE(canon(p.DossierBdxSupp), canon(prog.chemin()));
        QCOMPARE(p.PathJeuCourant, QStringLiteral("\\DurazEdezi\\Classic"));
    }

    void prefsCharger_goesOnAfterAnUnreadableFile_data()
    {
        QTest::addColumn<bool>("illisible");
        QTest::newRow("no file: first start") << false;
        QTest::newRow("a folder in the file's place") << true;
    }
    void prefsCharger_goesOnAfterAnUnreadableFile()
    {
        QFETCH(bool, illisible);
        Programme prog;
        prog.dossier(QStringLiteral("BrindlexSupp/DurazEdezi/Classic"));
        prog.dossier(QStringLiteral("Prefs"));
        // A folder bearing the file's name exists but cannot be opened for reading as a file. This
        // provokes the error without relying on access rights, which a privileged account could
        // bypass.
        if (illisible)
            prog.dossier(QStringLiteral("Prefs/") + QLatin1String(kNomFichierPrefs));
        testsupport::PrefsDoubles doubles;
        PrefsJeu p = prefsLues();

        const ChargementPrefs c = PrefsCharger(p, prog.chemin(QStringLiteral("Prefs")), prog.contexte());

        QVERIFY(c.resolution.Resultat);
        // The unreadable file is announced by three beeps and one message, while an absent file is
        // an ordinary first start and stays silent. Everything checked after these two lines is
        // the same for both rows.
        QCOMPARE(doubles.beeps(), illisible ? 3 : 0);
        QCOMPARE(doubles.messages(), illisible ? QStringList { Localisation::Txt_ErreurLectPref() } : QStringList {});
        QCOMPARE(canon(p.DossierBdxSupp), canon(prog.chemin(QStringLiteral("BrindlexSupp"))));
        QCOMPARE(p.PathJeuCourant, QStringLiteral("\\DurazEdezi\\Classic"));
        QCOMPARE(p.TabGrpJeux, QStringList { "#" });
        // The cast gives both sides the same type, which QCOMPARE requires.
        QCOMPARE(p.VolSon, qint16(80));
    }

    void eventSounds_areResolvedInTheSupportSounds()
    {
        Programme prog;
        prog.dossier(QStringLiteral("BrindlexSupp/DurazEdezi/Classic"));
        prog.dossier(QStringLiteral("BrindlexSupp/Sons"));
        testsupport::PrefsDoubles doubles;
        PrefsJeu p = prefsLues();
        // Three ways to reach the built-in sound: a file missing from an existing Sons folder, an
        // empty path, and the default name itself.
        p.SonPath = { QStringLiteral("\\Sons\\Absent.wav"), QString(), QStringLiteral("Par défaut") };
        const ResolutionDemarrage r = ResoudreDemarrage(p, fichierLu(), prog.contexte());
        for (int slot = 0; slot < 3; ++slot) {
            QCOMPARE(p.SonPath[size_t(slot)], QStringLiteral("Par défaut"));
            // Each slot falls back to its own built-in sound, not to one shared by all.
            QCOMPARE(r.Son[size_t(slot)], SonIntegre(slot));
        }
    }
};

// Generates the main function that runs the private slots. The class is declared in a .cpp file,
// so the .moc include has to follow its definition for the Q_OBJECT code to be compiled.
QTEST_MAIN(TestPrefsStartup)
#include "tst_prefs_startup.moc"
