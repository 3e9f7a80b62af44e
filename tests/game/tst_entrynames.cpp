// Names that begin with ":" (to Qt, the mark of a resource path) along every
// path of the game, through its real main window: a card game ":Zoo" with a
// pair ":Lion" and its note, beside "Classic" in a games folder of the
// test's own. Each row takes one path by which a name from a listing, a
// record, the preferences or the clipboard becomes the path of an entry of
// its folder. Sounds, beeps, dialogs and keys are the platform's test
// doubles; time runs at speed 0.

#include "board/PlayRules.h"
#include "board/ThreadRequests.h"
#include "board/WinMain.h"

#include "app/App.h"
#include "app/MenuItems.h"
#include "windows/WinChargJeuCarte.h"
#include "windows/WinControle.h"
#include "windows/WinCopyRgPaire.h"
#include "windows/WinEnregistr.h"
#include "windows/WinScores.h"

#include "FolderFixtures.h"
#include "Fncts/Flags.h"
#include "Fncts/Small.h"
#include "GameRef.h"
#include "Localisation.h"
#include "MessageTexts.h"
#include "ModalCloser.h"
#include "OwnWindowApp.h"
#include "PlatformDoubles.h"
#include "PrefsFolderOf.h"
#include "TestSupport.h"
#include "platform/Ticks.h"
#include "platform/WorkerThread.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <memory>

using namespace brindlex;

namespace {

using TestApp = testsupport::OwnWindowApp;
using testsupport::auRepos;
using testsupport::cartesEnJeu;
using testsupport::copierDossier;

TestApp* g_app = nullptr;

// The paths a name of the games folder takes.
enum class Chemin {
    DialogueChargement, // listed in the games menu and the load dialog, chosen there, dealt
    DemarrageSuivant,   // kept in the preferences, dealt at the next start
    PressePapiers,      // handed over by the editor on the clipboard, dealt at the start
    PressePapiersUrl,   // the same, by the URL of its folder as the editor writes it
    CollectionCachee,   // the current game hidden at the start: the first listed one dealt
    Scores,             // its scores recorded and shown
    NotePaire,          // the note of its pair ":Lion" shown
    ImportRefuse,       // the game's import of a ":Zoo" asks, "Ne pas remplacer" keeps the old one
    ImportRemplace,     // the same import, replaced, then dealt as the current game
    AutreJeu,           // "Charger un autre jeu" of the games folder's own ":Zoo"
    AilleursDisparu,    // the current ":Zoo" elsewhere gone: the games folder's one at the next start
    DossierMontre,      // the card list's Alt+"Fermer" shows its folder
    SonEvenement,       // an event sound ":Gong.wav" kept in the preferences, opened at the next start
};

// The cells that hold a card, by pair name.
std::map<QString, std::vector<int>> pairesSurPlateau(const WinMain& w)
{
    std::map<QString, std::vector<int>> paires;
    for (int i = 0; i < 32; ++i) {
        const QString& nom = w.NomCarte[i % 8][i / 8];
        if (!nom.isEmpty() && !w.Jeu.caseVide(i % 8, i / 8))
            paires[partiesPaire(nom).nom].push_back(i);
    }
    return paires;
}

// Every file of a folder tree with its bytes.
std::map<QString, QByteArray> contenu(const QString& folder)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : testsupport::treeOf(folder))
        files[name] = name.endsWith(u'/') ? QByteArray() : testsupport::fileBytes(folder + u'/' + name);
    return files;
}

// Runs action on the modal window of type Fenetre once it shows, and has
// read what it shows (a notice is shown away from the window first); the
// timer goes with its owner.
template <typename Fenetre>
void quandModal(QObject* owner, std::function<void(Fenetre*)> action)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        auto* fenetre = qobject_cast<Fenetre*>(QApplication::activeModalWidget());
        bool lu = true;
        if constexpr (requires { fenetre->busy(); })
            lu = fenetre == nullptr || !fenetre->busy();
        if (fenetre != nullptr && fenetre->isVisible() && lu) {
            timer->stop();
            const testsupport::ModalCloser closer(fenetre);
            action(fenetre);
        }
    });
    timer->start();
}

} // namespace

Q_DECLARE_METATYPE(Chemin)

class TstEntryNames : public QObject
{
    Q_OBJECT

private:
    platform::ScopedSpeed m_speed{0.0};
    testsupport::FakeSounds m_sounds;
    testsupport::CountingBeeper m_beeper;
    testsupport::ScriptedDialogs m_dialogs;
    testsupport::FakeScreen m_screen;
    testsupport::FakeKeys m_keys;
    testsupport::RecordingLauncher m_launcher;
    std::unique_ptr<QTemporaryDir> m_racine;
    std::unique_ptr<QObject> m_timers;
    std::unique_ptr<WinMain> m_w;

    WinMain& w() { return *m_w; }
    QString chemin(const QString& relatif) const { return m_racine->path() + u'/' + relatif; }
    QString jeux() const { return chemin(QStringLiteral("prog/BrindlexSupp/DurazEdezi")); }
    QString zoo() const { return jeux() + QStringLiteral("/:Zoo"); }

    // The key letter of a cell, typed on the board (any letter of the
    // table, accented ones included).
    void taper(int cellule)
    {
        const QString lettre = app()->CharTouches.value(cellule);
        QVERIFY(!lettre.isEmpty());
        QTest::sendKeyEvent(QTest::Click, m_w.get(), Qt::Key_unknown, lettre, Qt::NoModifier);
    }

    bool attendreRepos()
    {
        // A load and a deal take up to about two seconds on a quiet machine
        // (sanitizers on): the bound is far beyond that.
        if (testsupport::waitUntil([this] { return auRepos(w()); }, 60000))
            return true;
        qWarning("menus %d, load or deal %d, flip %d, boxes %d", int(Fncts::DrapMenu), int(w().PlatEnCours),
                 int(w().InvEnCours), int(m_dialogs.boxes.size()));
        return false;
    }

    // A program started on the test's folders, at rest once its first card
    // game is dealt.
    bool demarrer()
    {
        m_w = std::make_unique<WinMain>();
        g_app->fenetre = m_w.get();
        WinMain::Hooks hooks;
        hooks.aPropos = [] {};
        hooks.quitter = [](int) {};
        w().setHooks(std::move(hooks));
        const QString programme = chemin(QStringLiteral("prog"));
        w().setDossiersDemarrage(gamePrefsFolder(chemin(QStringLiteral("config")), programme), programme);
        w().Event_Open();
        return attendreRepos();
    }

    void quitter()
    {
        testsupport::closeAndQuit(w());
        m_w.reset();
    }

    // Answers the question before another card game's load: deal it.
    void accepterChargement()
    {
        quandModal<WinChargJeuCarte>(m_timers.get(), [](WinChargJeuCarte* d) { d->BoutonOui()->click(); });
    }

    // Answers the load dialog: the card game named, dealt.
    void choisirDansDialogue(const QString& nom, bool* vu)
    {
        quandModal<WinEnregistr>(m_timers.get(), [nom, vu](WinEnregistr* d) {
            *vu = true;
            d->PopupJeux()->setCurrentIndex(d->PopupJeux()->findText(nom, Qt::MatchExactly));
            d->BoutonOui()->click();
        });
    }

    // The games menu's item of a name.
    qint64 indexMenu(const QString& nom)
    {
        for (qint64 i = 0; i < app()->NbJeux + app()->NbSepGrp; ++i) {
            if (QAction* item = FichSmJeu(i); item && !item->isSeparator() && Fncts::MenuLabEt(item->text(), false) == nom)
                return i;
        }
        return -1;
    }

    // ":Zoo" chosen in the games menu, loaded and dealt.
    bool choisirZooDansMenu()
    {
        const qint64 index = indexMenu(QStringLiteral(":Zoo"));
        if (index < 0)
            return false;
        accepterChargement();
        app()->_FichSmJeu_Action(index);
        return attendreRepos() && app()->PathJeuCourant == QStringLiteral("\\DurazEdezi\\:Zoo");
    }

    // ":Zoo" of the games folder is the current game, loaded and dealt, and
    // nothing was said.
    void verifierZooDistribue(const QString& reference = QStringLiteral("\\DurazEdezi\\:Zoo"))
    {
        QVERIFY2(m_dialogs.boxes.empty(), qPrintable(m_dialogs.boxes.empty() ? QString() : m_dialogs.boxes.front().request.message));
        QVERIFY2(m_dialogs.plainMessages.isEmpty(), qPrintable(m_dialogs.plainMessages.join(u'\n')));
        QCOMPARE(app()->PathJeuCourant, reference);
        QCOMPARE(app()->DossJeuCourant.absoluteFilePath(), zoo());
        QVERIFY(w().InitDistrib);
        QCOMPARE(cartesEnJeu(w()), int(w().NbCartes));
        QVERIFY2(w().NomFichScores.endsWith(QStringLiteral(" :Zoo.txt")), qPrintable(w().NomFichScores));
        QAction* item = FichSmJeu(indexMenu(QStringLiteral(":Zoo")));
        QVERIFY(item && item->isChecked());
    }

    // A card game ":Zoo" elsewhere, loaded as the current game: what the
    // game's import copies.
    void chargerZooAilleurs()
    {
        const QString ailleurs = chemin(QStringLiteral("Ailleurs/:Zoo"));
        QVERIFY(copierDossier(chemin(QStringLiteral("prog/BrindlexSupp/DurazEdezi/Classic")), ailleurs));
        QVERIFY(testsupport::writeFile(ailleurs + QStringLiteral("/Lisez-moi.txt"), "venu d'ailleurs"));
        m_dialogs.files.push_back(ailleurs);
        accepterChargement();
        app()->_FichierChargerAutreJeu_Action();
        QVERIFY(attendreRepos());
        QVERIFY(app()->PathJeuCourant.startsWith(QStringLiteral("file:///")));
        QCOMPARE(app()->DossJeuCourant.absoluteFilePath(), ailleurs);
    }

private slots:
    void init()
    {
        m_racine = std::make_unique<QTemporaryDir>();
        QVERIFY(m_racine->isValid());
        m_timers = std::make_unique<QObject>();
        QVERIFY(QDir().mkpath(chemin(QStringLiteral("config"))));
        const QString livre = testsupport::binDir() + QStringLiteral("/BrindlexSupp");
        QVERIFY(copierDossier(livre + QStringLiteral("/DurazEdezi/Classic"), jeux() + QStringLiteral("/Classic")));
        QVERIFY(copierDossier(livre + QStringLiteral("/Sons"), chemin(QStringLiteral("prog/BrindlexSupp/Sons"))));
        QVERIFY(QFile::copy(livre + QStringLiteral("/Sons/Gong.wav"),
                            chemin(QStringLiteral("prog/BrindlexSupp/Sons/:Gong.wav"))));
        // ":Zoo": "Classic" whose pair "Arbre" is ":Lion", with its note, and
        // a note of the user's own.
        QVERIFY(copierDossier(jeux() + QStringLiteral("/Classic"), zoo()));
        QVERIFY(QFile::rename(zoo() + QStringLiteral("/Cartes/Arbre-1.png"), zoo() + QStringLiteral("/Cartes/:Lion-1.png")));
        QVERIFY(QFile::rename(zoo() + QStringLiteral("/Cartes/Arbre-2.txt"), zoo() + QStringLiteral("/Cartes/:Lion-2.txt")));
        QVERIFY(testsupport::writeFile(zoo() + QStringLiteral("/NotesCartes/:Lion.txt"), "Le lion rugit."));
        QVERIFY(testsupport::writeFile(zoo() + QStringLiteral("/note-utilisateur.txt"), "ma note"));
        m_dialogs.boxes.clear();
        m_dialogs.plainMessages.clear();
        m_dialogs.answers.clear();
        m_dialogs.files.clear();
        m_launcher.folders.clear();
        m_keys.setModifiers(Qt::NoModifier);
    }

    void cleanup()
    {
        if (m_w)
            quitter();
        m_timers.reset();
        QGuiApplication::clipboard()->clear();
        m_racine.reset();
    }

    void zooAlongEveryPath_data()
    {
        QTest::addColumn<Chemin>("voie");
        QTest::newRow("listed, chosen in the load dialog, dealt") << Chemin::DialogueChargement;
        QTest::newRow("kept in the preferences, dealt at the next start") << Chemin::DemarrageSuivant;
        QTest::newRow("handed over on the clipboard, dealt at the start") << Chemin::PressePapiers;
        QTest::newRow("handed over by its URL, dealt at the start, checked in the menu") << Chemin::PressePapiersUrl;
        QTest::newRow("first listed when the current game is hidden at the start") << Chemin::CollectionCachee;
        QTest::newRow("scores recorded and shown") << Chemin::Scores;
        QTest::newRow("note of the pair :Lion shown") << Chemin::NotePaire;
        QTest::newRow("import asks, Ne pas remplacer keeps the old one whole") << Chemin::ImportRefuse;
        QTest::newRow("import asks, Remplacer deals the copy") << Chemin::ImportRemplace;
        QTest::newRow("loaded from its folder as another game: the games folder's own") << Chemin::AutreJeu;
        QTest::newRow("elsewhere, gone at the next start: the games folder's own") << Chemin::AilleursDisparu;
        QTest::newRow("Alt+Fermer of the card list shows its folder") << Chemin::DossierMontre;
        QTest::newRow("event sound :Gong.wav kept in the preferences") << Chemin::SonEvenement;
    }

    void zooAlongEveryPath()
    {
        QFETCH(Chemin, voie);
        if (voie == Chemin::PressePapiers) {
            QGuiApplication::clipboard()->setText(QStringLiteral("Game:BdxCreator->Brindlex\t\\DurazEdezi\\:Zoo"));
            QVERIFY(demarrer());
            verifierZooDistribue();
            return;
        }
        if (voie == Chemin::PressePapiersUrl) {
            QGuiApplication::clipboard()->setText(common::writeHandOver(zoo()));
            QVERIFY(demarrer());
            verifierZooDistribue(common::outsideReference(zoo()));
            return;
        }
        QVERIFY(demarrer());
        // Listed, first: ":" comes before the letters.
        QCOMPARE(indexMenu(QStringLiteral(":Zoo")), qint64(0));
        QVERIFY(indexMenu(QStringLiteral("Classic")) > 0);
        QCOMPARE(app()->PathJeuCourant, QStringLiteral("\\DurazEdezi\\Classic"));

        switch (voie) {
        case Chemin::DialogueChargement: {
            bool vu = false;
            choisirDansDialogue(QStringLiteral(":Zoo"), &vu);
            app()->_FichierChoixGrp_Action();
            QVERIFY(vu);
            QVERIFY(attendreRepos());
            verifierZooDistribue();
            break;
        }
        case Chemin::DemarrageSuivant:
            QVERIFY(choisirZooDansMenu());
            quitter();
            QVERIFY(demarrer());
            verifierZooDistribue();
            break;
        case Chemin::CollectionCachee: {
            QVERIFY(copierDossier(jeux() + QStringLiteral("/Classic"), jeux() + QStringLiteral("/Col#Tigre")));
            // The next start lists it; the collections shown leave it out.
            quitter();
            QVERIFY(demarrer());
            const qint64 tigre = indexMenu(QStringLiteral("Col#Tigre"));
            QVERIFY(tigre > 0);
            accepterChargement();
            app()->_FichSmJeu_Action(tigre);
            QVERIFY(attendreRepos());
            QCOMPARE(app()->PathJeuCourant, QStringLiteral("\\DurazEdezi\\Col#Tigre"));
            app()->TabGrpJeux = QStringList{QStringLiteral("Autre#")};
            quitter();
            QVERIFY(demarrer());
            QCOMPARE(indexMenu(QStringLiteral("Col#Tigre")), qint64(-1));
            verifierZooDistribue();
            break;
        }
        case Chemin::Scores: {
            QVERIFY(choisirZooDansMenu());
            QVERIFY(app()->_OptSmNbC_Action(0));
            QVERIFY(attendreRepos());
            QCOMPARE(cartesEnJeu(w()), 12);
            // The note of ":Lion", when it is dealt, shows on its way.
            auto* notes = new QTimer(m_timers.get());
            notes->setInterval(0);
            QObject::connect(notes, &QTimer::timeout, notes, [] {
                auto* note = qobject_cast<WinCopyRgPaire*>(QApplication::activeModalWidget());
                if (note != nullptr && note->isVisible())
                    note->BoutonFermer()->click();
            });
            notes->start();
            bool vu = false;
            quandModal<WinEnregistr>(m_timers.get(), [&vu](WinEnregistr* d) {
                vu = true;
                d->Txt_F_Nom()->setText(QStringLiteral("Ana"));
                d->BoutonNon()->click();
            });
            for (const auto& [nom, cellules] : pairesSurPlateau(w())) {
                QCOMPARE(int(cellules.size()), 2);
                for (const int cellule : cellules)
                    taper(cellule);
                QVERIFY(attendreRepos());
            }
            QVERIFY(testsupport::waitUntil([&vu] { return vu; }));
            QVERIFY(attendreRepos());
            QVERIFY2(m_dialogs.boxes.empty(), qPrintable(m_dialogs.boxes.empty() ? QString() : m_dialogs.boxes.front().request.message));
            QCOMPARE(w().MeilleursScores.MNom[0], QStringLiteral("Ana"));
            const QString fichier = chemin(QStringLiteral("config/Brindlex/Scores 12C :Zoo.txt"));
            QVERIFY2(QFileInfo(fichier).isFile(), qPrintable(fichier));
            QVERIFY(testsupport::fileBytes(fichier).size() > 0);
            WinScores* scores = winScores();
            QVERIFY(scores && scores->isVisible());
            QCOMPARE(scores->StaticTextPlus()->text(), QStringLiteral(":Zoo"));
            QCOMPARE(scores->StaticTextPlus()->toolTip(), fichier);
            QVERIFY(scores->ListeScores()->topLevelItemCount() > 0);
            QCOMPARE(scores->ListeScores()->topLevelItem(0)->text(1), QStringLiteral("Ana"));
            break;
        }
        case Chemin::NotePaire: {
            QVERIFY(choisirZooDansMenu());
            QVERIFY(app()->_OptSmNbC_Action(3));
            QVERIFY(attendreRepos());
            const auto paires = pairesSurPlateau(w());
            const auto lion = paires.find(QStringLiteral(":Lion"));
            QVERIFY(lion != paires.end());
            QString titre;
            QString texte;
            quandModal<WinCopyRgPaire>(m_timers.get(), [&titre, &texte](WinCopyRgPaire* d) {
                titre = d->windowTitle();
                texte = d->CopyRgPaireTxt()->toPlainText();
                d->BoutonFermer()->click();
            });
            for (const int cellule : lion->second)
                taper(cellule);
            QVERIFY(testsupport::waitUntil([&titre] { return !titre.isEmpty(); }));
            QVERIFY(attendreRepos());
            QCOMPARE(titre, QStringLiteral(":Lion"));
            QCOMPARE(texte, QStringLiteral("Le lion rugit."));
            break;
        }
        case Chemin::ImportRefuse: {
            chargerZooAilleurs();
            const auto avant = contenu(jeux());
            m_dialogs.boxes.clear();
            m_dialogs.answers = {2};
            // A copy made would be offered for a deal: none is.
            bool offert = false;
            quandModal<WinEnregistr>(m_timers.get(), [&offert](WinEnregistr* d) {
                offert = true;
                d->BoutonNon()->click();
            });
            app()->_FichierImportJeuCour_Action();
            QVERIFY(!offert);
            QCOMPARE(int(m_dialogs.boxes.size()), 1);
            QCOMPARE(m_dialogs.boxes.front().request.message,
                     common::fillMarks(Localisation::Txt_JeuExistRempl(), {QStringLiteral(":Zoo")}));
            QVERIFY(contenu(jeux()) == avant);
            QCOMPARE(testsupport::fileBytes(zoo() + QStringLiteral("/note-utilisateur.txt")), QByteArray("ma note"));
            QVERIFY(app()->PathJeuCourant.startsWith(QStringLiteral("file:///")));
            break;
        }
        case Chemin::ImportRemplace: {
            chargerZooAilleurs();
            m_dialogs.boxes.clear();
            m_dialogs.answers = {1};
            // The copy is the current game when the load dialog offers it.
            QString courant;
            quandModal<WinEnregistr>(m_timers.get(), [&courant](WinEnregistr* d) {
                courant = app()->DossJeuCourant.absoluteFilePath();
                d->PopupJeux()->setCurrentIndex(d->PopupJeux()->findText(QStringLiteral(":Zoo"), Qt::MatchExactly));
                d->BoutonOui()->click();
            });
            app()->_FichierImportJeuCour_Action();
            QCOMPARE(courant, zoo());
            QVERIFY(attendreRepos());
            QCOMPARE(int(m_dialogs.boxes.size()), 1);
            QCOMPARE(m_dialogs.boxes.front().request.message,
                     common::fillMarks(Localisation::Txt_JeuExistRempl(), {QStringLiteral(":Zoo")}));
            m_dialogs.boxes.clear();
            verifierZooDistribue();
            QVERIFY(contenu(zoo()) == contenu(chemin(QStringLiteral("Ailleurs/:Zoo"))));
            QCOMPARE(QDir(jeux()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     (QStringList{QStringLiteral(":Zoo"), QStringLiteral("Classic")}));
            break;
        }
        case Chemin::AutreJeu:
            m_dialogs.files.push_back(zoo());
            accepterChargement();
            app()->_FichierChargerAutreJeu_Action();
            QVERIFY(attendreRepos());
            verifierZooDistribue();
            break;
        case Chemin::AilleursDisparu:
            chargerZooAilleurs();
            quitter();
            QVERIFY(QDir(chemin(QStringLiteral("Ailleurs"))).removeRecursively());
            m_dialogs.boxes.clear();
            QVERIFY(demarrer());
            verifierZooDistribue();
            break;
        case Chemin::DossierMontre: {
            QVERIFY(choisirZooDansMenu());
            WinControle* liste = winControle();
            QVERIFY(liste != nullptr);
            const int bips = m_beeper.count;
            m_keys.setModifiers(Qt::AltModifier);
            liste->BoutonFermer_Action();
            m_keys.setModifiers(Qt::NoModifier);
            QCOMPARE(m_launcher.folders, QStringList{jeux()});
            QCOMPARE(int(m_beeper.count), bips);
            break;
        }
        case Chemin::SonEvenement: {
            const QString reference = QStringLiteral("\\Sons\\:Gong.wav");
            w().SonPath[0] = reference;
            quitter();
            QVERIFY(demarrer());
            QCOMPARE(w().SonPath[0], reference);
            const QString son = chemin(QStringLiteral("prog/BrindlexSupp/Sons/:Gong.wav"));
            QVERIFY(w().Son[0] != nullptr);
            QCOMPARE(w().Son[0]->filePath(), son);
            break;
        }
        case Chemin::PressePapiers:
        case Chemin::PressePapiersUrl:
            break;
        }
    }
};

int main(int argc, char** argv)
{
    testsupport::prepareEnvironment();
    TestApp application(argc, argv);
    application._ApplicationAddMenuHandlers();
    g_app = &application;
    TstEntryNames test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_entrynames.moc"
