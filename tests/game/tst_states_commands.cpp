// Every command of the game from every state of play, through the real main
// window: the states are built by play (keys on the board, the menus, the
// dialogs as they open), each command is given as the player gives it (its
// key or its menu item), and each cell checks that no internal error shows,
// that no message shows but the command's own, that what the menus and
// windows show is what the game holds, that the clock stands or runs as it
// should, and that the next load deals cleanly. Commands that a state
// disables are rows too: they are refused. Sounds, beeps, dialogs and keys
// are the platform's test doubles; time runs at speed 0.

#include "board/DealPreparation.h"
#include "board/GameHosts.h"
#include "board/PlayRules.h"
#include "board/WinMain.h"

#include "app/App.h"
#include "app/GamesMenu.h"
#include "app/MenuItems.h"
#include "windows/WinChargJeuCarte.h"
#include "windows/WinChrono.h"
#include "windows/WinControle.h"
#include "windows/WinCopyRgPaire.h"
#include "windows/WinEnregistr.h"
#include "windows/WinPrefs.h"
#include "windows/WinScores.h"

#include "Fncts/Flags.h"
#include "FolderFixtures.h"
#include "GameRef.h"
#include "HeldKeys.h"
#include "MessageTexts.h"
#include "OwnWindowApp.h"
#include "PlatformDoubles.h"
#include "PrefsFolderOf.h"
#include "TestParts.h"
#include "TestSupport.h"
#include "platform/Ticks.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace brindlex;

namespace {

using TestApp = testsupport::OwnWindowApp;
using testsupport::auRepos;
using testsupport::cartesEnJeu;

TestApp* g_app = nullptr;

enum class Etat {
    Distribue,      // just dealt, no card turned
    UneCarte,       // one card face up
    Retournement,   // a flip running
    PauseSansCarte, // a game running, no card face up, paused
    PauseUneCarte,  // one card face up, paused
    PauseRetour,    // paused during a flip
    NotePaire,      // the note of a found pair open
    CarteSonore,    // a sound card's sound playing
    Distribution,   // the deal running
    SaisieNom,      // the name entry at the end of a game
    Scores,         // the best-scores window in front
    Controle,       // the card list in front
    Preferences,    // the preferences open
};

enum class Commande {
    CtrlN,
    Distribuer12,
    Distribuer16,
    Distribuer24,
    Distribuer32,
    ChargerDistribuer,
    ChargerArreter,
    Ouvrir,
    Importer,
    Pause,
    CtrlA,
    CtrlK,
    PreferencesOk,
    Quitter,
    Fermer,
};

// The states in which the menus are off: a dialog of the game or the deal.
bool menusCoupes(Etat etat)
{
    return etat == Etat::NotePaire || etat == Etat::Distribution || etat == Etat::SaisieNom
        || etat == Etat::Preferences;
}

bool chargeLeJeu(Commande c)
{
    return c == Commande::CtrlN || c == Commande::Distribuer12 || c == Commande::Distribuer16
        || c == Commande::Distribuer24 || c == Commande::Distribuer32 || c == Commande::ChargerDistribuer
        || c == Commande::Ouvrir;
}

int cartesDe(Commande c)
{
    switch (c) {
    case Commande::Distribuer16:
        return 16;
    case Commande::Distribuer24:
        return 24;
    case Commande::Distribuer32:
        return 32;
    default:
        return 12;
    }
}

// Clicks a button of the modal window of type T once it shows; *vu tells
// when it did.
template <class T>
void repondreA(std::function<QPushButton*(T*)> bouton, bool* vu, std::function<void(T*)> avant = {})
{
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, bouton, vu, avant] {
        auto* fenetre = qobject_cast<T*>(QApplication::activeModalWidget());
        if (fenetre != nullptr && fenetre->isVisible()) {
            timer->stop();
            timer->deleteLater();
            if (avant)
                avant(fenetre);
            *vu = true;
            bouton(fenetre)->click();
        }
    });
    timer->start();
}

} // namespace

class TstStatesCommands : public QObject
{
    Q_OBJECT

private:
    platform::ScopedSpeed m_speed{0.0};
    testsupport::FakeSounds m_sounds;
    testsupport::CountingBeeper m_beeper;
    testsupport::ScriptedDialogs m_dialogs;
    testsupport::FakeScreen m_screen;
    testsupport::FakeKeys m_keys;
    QTemporaryDir m_racine;
    std::unique_ptr<WinMain> m_w;
    QFileInfo m_classic;
    QString m_refClassic;
    QString m_notes; // a copy of the default card game with a note per pair
    // Run inside the dealing's start, while the deal runs.
    std::function<void()> m_pendantDistribution;
    int m_sorties = 0;
    int m_donnes = 0; // deals started
    qint64 m_clipsDonne = 0; // the length of the sounds of the last deal

    WinMain& w() { return *m_w; }

    bool repos()
    {
        if (testsupport::waitUntil([this] { return auRepos(w()); }))
            return true;
        qWarning("menus %d, load or deal %d, flip %d, modal %s", int(Fncts::DrapMenu), int(w().PlatEnCours),
                 int(w().InvEnCours),
                 QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className()
                                                   : "none");
        return false;
    }

    // The cells that hold a card, by pair name.
    std::map<QString, std::vector<int>> paires()
    {
        std::map<QString, std::vector<int>> r;
        for (int i = 0; i < 32; ++i) {
            const QString& nom = w().NomCarte[i % 8][i / 8];
            if (!nom.isEmpty() && !w().Jeu.caseVide(i % 8, i / 8))
                r[partiesPaire(nom).nom.toLower()].push_back(i);
        }
        return r;
    }

    // A card that is no sound card, and one of another pair.
    std::pair<int, int> deuxCartesMuettes()
    {
        std::vector<int> muettes;
        for (const auto& [nom, cellules] : paires()) {
            if (!w().CarteSonore[cellules[0] % 8][cellules[0] / 8])
                muettes.push_back(cellules[0]);
        }
        return {muettes.at(0), muettes.at(1)};
    }

    // A cell's letter typed on the board.
    void appuyer(int cellule)
    {
        const QString lettre = app()->CharTouches.value(cellule);
        QTest::sendKeyEvent(QTest::Click, m_w.get(), Qt::Key(lettre.at(0).toUpper().unicode()), lettre,
                            Qt::NoModifier);
    }

    // The main window in front with the keyboard. (The offscreen platform
    // leaves a closed dialog active; a desktop gives the activation back.)
    bool activer()
    {
        return testsupport::waitUntil([this] {
            if (QGuiApplication::focusWindow() != m_w->windowHandle())
                m_w->activateWindow();
            return QGuiApplication::focusWindow() == m_w->windowHandle();
        });
    }

    // A key with Ctrl, to the window in front, as the platform gives it.
    void raccourci(Qt::Key key)
    {
        testsupport::platformKey(QEvent::KeyPress, Qt::Key_Control);
        testsupport::platformClick(key, Qt::ControlModifier);
        testsupport::platformKey(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    }

    QString derniereBoite() const
    {
        return m_dialogs.boxes.empty() ? QString() : m_dialogs.boxes.back().request.message;
    }

    // Whether the board holds a fresh deal of n cards of dossier, at rest,
    // its sounds of the length clips have now: every row ends on one (its
    // command's load or the next load it checks), and the next row starts
    // from it.
    bool donneFraiche(const QFileInfo& dossier, int n)
    {
        if (m_clipsDonne != m_sounds.clipDurationMs || app()->DossJeuCourant != dossier || int(w().NbCartes) != n || cartesEnJeu(w()) != n || w().Start
            || w().Paused || !auRepos(w()) || QApplication::activeModalWidget() != nullptr)
            return false;
        for (int i = 0; i < 32; ++i) {
            if (!w().Jeu.caseVide(i % 8, i / 8) && w().Jeu.recto(i % 8, i / 8))
                return false;
        }
        return true;
    }

    // A fresh deal of the default card game with 12 cards, dealt cleanly;
    // the deal the last row ended on when it is one.
    void nouvelleDonne(const QFileInfo& dossier, const QString& reference, int taille = 0)
    {
        if (donneFraiche(dossier, kCardCounts[std::size_t(taille)])) {
            QVERIFY(activer());
            verifierDonne(kCardCounts[std::size_t(taille)], QStringLiteral("the deal the last row ended on"));
            return;
        }
        app()->DossJeuCourant = dossier;
        app()->PathJeuCourant = reference;
        QVERIFY(app()->_OptSmNbC_Action(taille));
        QVERIFY(repos());
        QVERIFY(activer());
        verifierDonne(kCardCounts[std::size_t(taille)], QStringLiteral("the deal before the row"));
    }

    // A load that has dealt n cards: no message, no pause, the clock at
    // rest and shown at zero, the menus and windows showing what is dealt.
    void verifierDonne(int n, const QString& quoi)
    {
        QVERIFY2(m_dialogs.plainMessages.isEmpty(), qPrintable(quoi + QStringLiteral(": ") + m_dialogs.plainMessages.join(u'|')));
        QVERIFY2(m_dialogs.boxes.empty(), qPrintable(quoi + QStringLiteral(": ") + derniereBoite()));
        QCOMPARE(int(w().NbCartes), n);
        QCOMPARE(cartesEnJeu(w()), n);
        QCOMPARE(winControle()->nbRangs(), n);
        for (int k = 0; k < int(kCardCounts.size()); ++k)
            QCOMPARE(w().OptSmNbC(k)->isChecked(), kCardCounts[std::size_t(k)] == n);
        QVERIFY(w().NomFichScores.contains(QString::number(n)));
        QVERIFY(!w().Start);
        QVERIFY(!w().Paused);
        QVERIFY(!w().OptionsPause()->isChecked());
        QCOMPARE(w().Jeu.horloge.NoAttPause(), 0);
        QVERIFY(!winChrono()->TimerChrono()->isActive());
        QCOMPARE(winChrono()->StaticTextChrono()->text(), QStringLiteral("00:00:00"));
    }

    // What holds after every cell: the menus' marks are the game's flags,
    // the clock stands exactly while a stop is in force.
    void verifierAffichage()
    {
        QCOMPARE(w().OptionsPause()->isChecked(), bool(w().Paused));
        QCOMPARE(w().OptionsAnimations()->isChecked(), bool(w().Animations));
        QCOMPARE(w().OptionsVoirTouches()->isChecked(), bool(w().VoirTouches));
        QCOMPARE(winControle()->nbRangs(), cartesEnJeu(w()));
        const int arrets = w().Jeu.horloge.NoAttPause();
        QVERIFY(arrets >= 0);
        if (w().Paused)
            QVERIFY(arrets >= 1);
        if (w().Start && !w().Paused && !w().InvEnCours)
            QCOMPARE(arrets, 0);
        // The chronometer runs while a game runs with no stop in force, and
        // is off outside a game.
        if (!w().Start)
            QVERIFY(!winChrono()->TimerChrono()->isActive());
        else if (arrets == 0)
            QVERIFY(winChrono()->TimerChrono()->isActive());
    }

    // The state asked for; modal states call commande while their window
    // is open. Returns after the command ran.
    void etatPuisCommande(Etat etat, const std::function<void()>& commande)
    {
        if (etat == Etat::NotePaire) {
            nouvelleDonne(QFileInfo(m_notes), common::outsideReference(m_notes));
        } else if (etat == Etat::CarteSonore) {
            // Every card dealt, so the sound cards too; their sounds play
            // long enough to be playing when the command comes.
            // The row keeps that length (cell puts it back at its end), so
            // that the next load deals such sounds too.
            m_sounds.clipDurationMs = 120000;
            nouvelleDonne(m_classic, m_refClassic, 3);
        } else {
            nouvelleDonne(m_classic, m_refClassic);
        }
        if (QTest::currentTestFailed())
            return;
        const auto [a, b] = deuxCartesMuettes();
        switch (etat) {
        case Etat::Distribue:
            commande();
            break;
        case Etat::UneCarte:
            appuyer(a);
            QVERIFY(repos());
            QVERIFY(w().Jeu.recto(a % 8, a / 8));
            commande();
            break;
        case Etat::Retournement:
            appuyer(a);
            QVERIFY(w().InvEnCours);
            commande();
            break;
        case Etat::PauseSansCarte:
            appuyer(a);
            appuyer(b);
            QVERIFY(repos());
            QVERIFY(w().Start && !w().Jeu.recto(a % 8, a / 8));
            QTest::keyClick(m_w.get(), Qt::Key_Escape);
            QVERIFY(w().Paused);
            commande();
            break;
        case Etat::PauseUneCarte:
            appuyer(a);
            QVERIFY(repos());
            QTest::keyClick(m_w.get(), Qt::Key_Escape);
            QVERIFY(w().Paused);
            commande();
            break;
        case Etat::PauseRetour:
            appuyer(a);
            // A player's Escape comes once the flip holds its own stop; sent
            // in the same turn of the loop it could come before the worker
            // has started. The worker opens its stop before it asks this
            // thread for anything, so the wait handles no event.
            {
                const QDeadlineTimer bound(testsupport::kWaitBoundMs);
                while (w().Jeu.horloge.NoAttPause() < 1 && !bound.hasExpired())
                    QThread::yieldCurrentThread();
                QVERIFY(w().Jeu.horloge.NoAttPause() >= 1);
            }
            QTest::keyClick(m_w.get(), Qt::Key_Escape);
            QVERIFY(w().Paused && w().InvEnCours);
            QCOMPARE(w().Jeu.horloge.NoAttPause() >= 1, true);
            commande();
            break;
        case Etat::NotePaire: {
            const std::vector<int> paire = paires().begin()->second;
            bool vu = false;
            repondreA<WinCopyRgPaire>([](WinCopyRgPaire* note) { return note->BoutonFermer(); }, &vu,
                                      [&commande](WinCopyRgPaire*) { commande(); });
            appuyer(paire[0]);
            QVERIFY(repos());
            appuyer(paire[1]);
            QVERIFY(testsupport::waitUntil([&vu] { return vu; }));
            break;
        }
        case Etat::CarteSonore: {
            int sonore = -1;
            for (int i = 0; i < 32 && sonore < 0; ++i) {
                if (!w().Jeu.caseVide(i % 8, i / 8) && w().CarteSonore[i % 8][i / 8] && w().SonCarte[i % 8][i / 8])
                    sonore = i;
            }
            QVERIFY2(sonore >= 0, "the default card game has a sound card");
            const platform::SoundRef son = w().SonCarte[sonore % 8][sonore / 8];
            appuyer(sonore);
            QVERIFY(testsupport::waitUntil([&son] { return son->isPlaying(); }));
            commande();
            break;
        }
        case Etat::Distribution: {
            bool fait = false;
            m_pendantDistribution = [&] {
                QVERIFY(w().PlatEnCours && !Fncts::DrapMenu);
                commande();
                fait = true;
            };
            QVERIFY(app()->_FichierNouvellePartie_Action());
            QVERIFY(testsupport::waitUntil([&fait] { return fait; }));
            break;
        }
        case Etat::SaisieNom: {
            bool vu = false;
            // A name typed, so that "Arrêter" closes the window whatever
            // name an earlier row left remembered: a best score with no
            // name asks for one first.
            repondreA<WinEnregistr>([](WinEnregistr* d) { return d->BoutonNon(); }, &vu,
                                    [&commande](WinEnregistr* d) {
                                        d->Txt_F_Nom()->setText(QStringLiteral("Ana"));
                                        commande();
                                    });
            for (const auto& [nom, cellules] : paires()) {
                appuyer(cellules[0]);
                appuyer(cellules[1]);
                QVERIFY(testsupport::waitUntil([this, &vu] { return vu || auRepos(w()); }));
            }
            QVERIFY(testsupport::waitUntil([&vu] { return vu; }));
            break;
        }
        case Etat::Scores:
        case Etat::Controle: {
            QWidget* fenetre = etat == Etat::Scores ? static_cast<QWidget*>(winScores()) : winControle();
            QAction* item = etat == Etat::Scores ? w().FenetreScores() : w().FenetreControle();
            if (!item->isChecked())
                item->trigger();
            QVERIFY(fenetre->isVisible());
            appuyer(a);
            QVERIFY(repos());
            fenetre->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(fenetre));
            commande();
            break;
        }
        case Etat::Preferences: {
            bool vu = false;
            repondreA<WinPrefs>([](WinPrefs* p) { return p->PushButtAnnuler(); }, &vu,
                                [&commande](WinPrefs*) { commande(); });
            w().ApplePrefs()->trigger();
            QVERIFY(testsupport::waitUntil([&vu] { return vu; }));
            break;
        }
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_racine.isValid());
        QVERIFY(QDir().mkpath(m_racine.filePath(QStringLiteral("config"))));
        m_w = std::make_unique<WinMain>();
        g_app->fenetre = m_w.get();
        WinMain::Hooks hooks;
        hooks.aPropos = [] {};
        hooks.quitter = [this](int) { ++m_sorties; };
        hooks.distribution = [this] {
            ++m_donnes;
            m_clipsDonne = m_sounds.clipDurationMs;
            w().hotes().distribution().lancer();
            if (m_pendantDistribution) {
                const auto pendant = std::move(m_pendantDistribution);
                m_pendantDistribution = nullptr;
                pendant();
            }
        };
        w().setHooks(std::move(hooks));
        w().setDossiersDemarrage(gamePrefsFolder(m_racine.filePath(QStringLiteral("config")), testsupport::binDir()),
                                 testsupport::binDir());
        w().Event_Open();
        QVERIFY(repos());
        QVERIFY(app()->InitProg);
        m_classic = app()->DossJeuCourant;
        m_refClassic = app()->PathJeuCourant;
        // The notes of every pair, in a copy of the default card game.
        m_notes = m_racine.filePath(QStringLiteral("Notes"));
        QVERIFY(testsupport::copierDossier(m_classic.absoluteFilePath(), m_notes));
        QVERIFY(QDir().mkpath(m_notes + QStringLiteral("/NotesCartes")));
        QDirIterator cartes(m_notes, QDir::Files, QDirIterator::Subdirectories);
        while (cartes.hasNext()) {
            QFile note(m_notes + QStringLiteral("/NotesCartes/") + partiesPaire(QFileInfo(cartes.next()).completeBaseName()).nom
                       + QStringLiteral(".txt"));
            if (!note.exists()) {
                QVERIFY(note.open(QIODevice::WriteOnly));
                note.write("Une paire.\n");
            }
        }
        m_dialogs.boxes.clear();
        m_dialogs.plainMessages.clear();
    }

    void cleanupTestCase()
    {
        if (m_w && !app()->DrapOkQuit) {
            testsupport::closeAndQuit(w());
        }
        m_w.reset();
    }

    // The last card of a game turned, then Escape at once: the game ends
    // out of the pause, with no internal box, and its time leaves out the
    // paused span; the name entry's "Distribuer" then deals cleanly.
    void gameEndedWhilePaused_countsNoPausedTime()
    {
        m_dialogs.boxes.clear();
        m_dialogs.plainMessages.clear();
        nouvelleDonne(m_classic, m_refClassic);
        const auto toutes = paires();
        const auto derniere = std::prev(toutes.end());
        for (auto it = toutes.begin(); it != derniere; ++it) {
            appuyer(it->second[0]);
            appuyer(it->second[1]);
            QVERIFY(repos());
        }
        appuyer(derniere->second[0]);
        QVERIFY(repos());
        const double avant = tempsPartie(w().Jeu.horloge.lecture(), platform::ticksNow());

        bool vu = false;
        bool enPause = true;
        bool coche = true;
        QStringList messages;
        repondreA<WinEnregistr>([](WinEnregistr* d) { return d->BoutonOui(); }, &vu, [&](WinEnregistr* d) {
            enPause = w().Paused;
            coche = w().OptionsPause()->isChecked();
            messages = m_dialogs.plainMessages;
            d->Txt_F_Nom()->setText(QStringLiteral("Ana"));
        });
        appuyer(derniere->second[1]);
        QTest::keyClick(m_w.get(), Qt::Key_Escape);
        QVERIFY(w().Paused && w().InvEnCours);
        // A minute paused before the flip ends.
        platform::advanceMs(60000);
        QVERIFY(testsupport::waitUntil([&vu] { return vu; }));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'|')));
        QVERIFY(!enPause);
        QVERIFY(!coche);
        QVERIFY2(w().TpsChrono < avant + 5.0, qPrintable(QString::number(double(w().TpsChrono))));
        QVERIFY(w().TpsChrono >= avant);
        QVERIFY(repos());
        const auto& noms = w().MeilleursScores.MNom;
        QVERIFY(std::find(noms.begin(), noms.end(), QStringLiteral("Ana")) != noms.end());
        verifierDonne(12, QStringLiteral("the name entry's deal"));
        QCOMPARE(w().Jeu.horloge.NoAttPause(), 0);
    }

    // A load that fails ends the game before it, also when it fails before
    // the board's reset (its folder gone while its question is asked): the
    // pause goes off, the clock stops, Escape pauses nothing, no card is left
    // on the board (nor drawn on its picture) to be turned, the best scores
    // are emptied and the menus come back; the next load, once the folder is
    // whole again, deals with no internal box.
    void failedLoad_endsTheGameBefore_data()
    {
        QTest::addColumn<bool>("enPause");
        QTest::addColumn<bool>("dosRefuse"); // the card back unreadable; else the folder goes
        QTest::newRow("one card, paused, the folder gone") << true << false;
        QTest::newRow("one card, the folder gone") << false << false;
        QTest::newRow("one card, the card back unreadable") << false << true;
    }
    void failedLoad_endsTheGameBefore()
    {
        QFETCH(bool, enPause);
        QFETCH(bool, dosRefuse);
        m_dialogs.boxes.clear();
        m_dialogs.plainMessages.clear();
        const QString nom = dosRefuse ? QStringLiteral("Dos illisible") : QStringLiteral("Copie");
        const QString copie = m_racine.filePath(nom);
        const QString ailleurs = m_racine.filePath(QStringLiteral("Ailleurs"));
        if (!QFileInfo::exists(copie))
            QVERIFY(testsupport::copierDossier(m_classic.absoluteFilePath(), copie));
        const QStringList dos = QDir(copie).entryList({QStringLiteral("Dos"), QStringLiteral("Dos.*")}, QDir::Files);
        if (dosRefuse) {
            for (const QString& fichier : dos)
                QVERIFY(QFile::remove(QDir(copie).filePath(fichier)));
            QVERIFY(testsupport::writeFile(QDir(copie).filePath(QStringLiteral("Dos.png")), "pas une image"));
        }
        nouvelleDonne(m_classic, m_refClassic);
        const auto [carte, autre] = deuxCartesMuettes();
        appuyer(carte);
        QVERIFY(repos());
        QVERIFY(w().Start);
        if (enPause) {
            QTest::keyClick(m_w.get(), Qt::Key_Escape);
            QVERIFY(w().Paused);
        }

        // "Ouvrir" the copy.
        bool reponse = false;
        m_dialogs.files.push_back(copie);
        repondreA<WinChargJeuCarte>([](WinChargJeuCarte* d) { return d->BoutonOui(); }, &reponse,
                                    [&](WinChargJeuCarte*) {
                                        if (!dosRefuse)
                                            QVERIFY(QDir().rename(copie, ailleurs));
                                    });
        raccourci(Qt::Key_O);
        QVERIFY(repos());
        QVERIFY(reponse);
        QVERIFY2(m_dialogs.plainMessages.isEmpty(), qPrintable(m_dialogs.plainMessages.join(u'|')));
        QCOMPARE(int(m_dialogs.boxes.size()), 1);
        QCOMPARE(derniereBoite(), common::msgLoadFailed(nom));

        QVERIFY(!w().Paused);
        QVERIFY(!w().Start);
        QVERIFY(!w().PlatEnCours);
        QCOMPARE(cartesEnJeu(w()), 0);
        QCOMPARE(w().plateau().TampFdImg(), w().plateau().Fond().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        QVERIFY(w().NomFichScores.isEmpty());
        QVERIFY(std::all_of(w().MeilleursScores.MNom.begin(), w().MeilleursScores.MNom.end(),
                            [](const QString& joueur) { return joueur.isEmpty(); }));
        // The chronometer's display follows its timer alone.
        QVERIFY(!winChrono()->TimerChrono()->isActive());
        verifierAffichage();
        // Escape pauses no game; a cell's key turns no card.
        QVERIFY(activer());
        QTest::keyClick(m_w.get(), Qt::Key_Escape);
        QVERIFY(!w().Paused);
        appuyer(autre);
        QVERIFY(repos());
        QVERIFY(!w().Start);
        QVERIFY(!winChrono()->TimerChrono()->isActive());
        verifierAffichage();

        if (dosRefuse)
            QVERIFY(QFile::remove(QDir(copie).filePath(QStringLiteral("Dos.png"))));
        else
            QVERIFY(QDir().rename(ailleurs, copie));
        m_dialogs.boxes.clear();
        const int donnes = m_donnes;
        raccourci(Qt::Key_N);
        QVERIFY(repos());
        QCOMPARE(m_donnes, donnes + 1);
        verifierDonne(int(w().NbCartes), QStringLiteral("the next load"));
        QCOMPARE(app()->DossJeuCourant.absoluteFilePath(), copie);
    }

    void cell_data()
    {
        QTest::addColumn<int>("etat");
        QTest::addColumn<int>("commande");
        const std::pair<Etat, const char*> etats[] = {
            {Etat::Distribue, "dealt"}, {Etat::UneCarte, "one card"}, {Etat::Retournement, "flip"},
            {Etat::PauseSansCarte, "paused, no card"}, {Etat::PauseUneCarte, "paused, one card"},
            {Etat::PauseRetour, "paused in a flip"}, {Etat::NotePaire, "pair note"},
            {Etat::CarteSonore, "sound card"}, {Etat::Distribution, "deal running"},
            {Etat::SaisieNom, "name entry"}, {Etat::Scores, "Scores in front"},
            {Etat::Controle, "Contrôle in front"}, {Etat::Preferences, "Préférences open"}};
        const std::pair<Commande, const char*> commandes[] = {
            {Commande::CtrlN, "Ctrl+N"}, {Commande::Distribuer12, "Distribuer 12"},
            {Commande::Distribuer16, "Distribuer 16"}, {Commande::Distribuer24, "Distribuer 24"},
            {Commande::Distribuer32, "Distribuer 32"}, {Commande::ChargerDistribuer, "Charger, Distribuer"},
            {Commande::ChargerArreter, "Charger, Arrêter"}, {Commande::Ouvrir, "Ouvrir"},
            {Commande::Importer, "Importer"}, {Commande::Pause, "Pause"}, {Commande::CtrlA, "Ctrl+A"},
            {Commande::CtrlK, "Ctrl+K"}, {Commande::PreferencesOk, "Préférences, OK"},
            {Commande::Quitter, "Exit"}, {Commande::Fermer, "close"}};
        for (const auto& [etat, nomEtat] : etats) {
            for (const auto& [commande, nomCommande] : commandes) {
                // Exit and the close quit the game unless a state refuses
                // them.
                if ((commande == Commande::Quitter || commande == Commande::Fermer) && !menusCoupes(etat))
                    continue;
                // Distribuer 16 and 24 take the path of 12 and 32: beside
                // those two sizes they run in the states a player met them in.
                if ((commande == Commande::Distribuer16 || commande == Commande::Distribuer24)
                    && etat != Etat::Distribue && etat != Etat::PauseUneCarte)
                    continue;
                // Distribuer 32 takes the path of 12 too: it runs where the
                // deal is fresh and in the paused states.
                if (commande == Commande::Distribuer32 && etat != Etat::Distribue && etat != Etat::PauseSansCarte
                    && etat != Etat::PauseUneCarte && etat != Etat::PauseRetour)
                    continue;
                QTest::addRow("%s / %s", nomEtat, nomCommande) << int(etat) << int(commande);
            }
        }
    }

    void cell()
    {
        QFETCH(int, etat);
        QFETCH(int, commande);
        const Etat e = Etat(etat);
        const Commande c = Commande(commande);
        const bool coupes = menusCoupes(e);
        m_dialogs.boxes.clear();
        m_dialogs.plainMessages.clear();
        const auto clipsCourts = qScopeGuard([this] { m_sounds.clipDurationMs = 1000; });
        const auto fermerModales = qScopeGuard([] {
            if (QWidget* modale = QApplication::activeModalWidget())
                modale->close();
        });

        // What the command saw and did.
        bool chargeJeu = false;
        bool menusOff = false;
        bool etaitPause = false;
        bool animations = false;
        bool lettres = false;
        int sortiesAvant = m_sorties;
        int bipsAvant = 0;
        bool reponse = false;
        int cartesAvant = 0;
        const auto lancer = [&] {
            cartesAvant = w().NbCartes;
            menusOff = !Fncts::DrapMenu;
            etaitPause = w().Paused;
            animations = w().Animations;
            lettres = w().VoirTouches;
            bipsAvant = m_beeper.count;
            switch (c) {
            case Commande::CtrlN:
                raccourci(Qt::Key_N);
                break;
            case Commande::Distribuer12:
            case Commande::Distribuer16:
            case Commande::Distribuer24:
            case Commande::Distribuer32:
                w().OptSmNbC(int(c) - int(Commande::Distribuer12))->trigger();
                break;
            case Commande::ChargerDistribuer:
            case Commande::ChargerArreter: {
                QAction* item = nullptr;
                for (QAction* jeu : gamesMenuItems(app()->Library())) {
                    if (!jeu->isSeparator() && jeu->text().remove(u'&') == QStringLiteral("Classic"))
                        item = jeu;
                }
                QVERIFY(item != nullptr);
                if (item->isEnabled())
                    repondreA<WinChargJeuCarte>(
                        [c](WinChargJeuCarte* d) {
                            return c == Commande::ChargerDistribuer ? d->BoutonOui() : d->BoutonNon();
                        },
                        &reponse);
                item->trigger();
                break;
            }
            case Commande::Ouvrir:
                if (!coupes) {
                    m_dialogs.files.push_back(m_classic.absoluteFilePath());
                    repondreA<WinChargJeuCarte>([](WinChargJeuCarte* d) { return d->BoutonOui(); }, &reponse);
                }
                raccourci(Qt::Key_O);
                break;
            case Commande::Importer:
                w().FichierImportJeuCour()->trigger();
                break;
            case Commande::Pause:
                raccourci(Qt::Key_P);
                break;
            case Commande::CtrlA:
                raccourci(Qt::Key_A);
                break;
            case Commande::CtrlK:
                raccourci(Qt::Key_K);
                break;
            case Commande::PreferencesOk:
                if (!coupes)
                    repondreA<WinPrefs>([](WinPrefs* p) { return p->PushButtOk(); }, &reponse);
                w().ApplePrefs()->trigger();
                break;
            case Commande::Quitter:
                w().FichierQuitter()->trigger();
                break;
            case Commande::Fermer:
                QVERIFY(!w().close());
                break;
            }
        };
        etatPuisCommande(e, lancer);
        if (QTest::currentTestFailed())
            return;
        // The card's sound plays on to its end: its length passes at once,
        // not through the flip's thousands of looks at it, each of which
        // waits its turn on a busy machine.
        if (e == Etat::CarteSonore)
            platform::advanceMs(m_sounds.clipDurationMs);
        QVERIFY(repos());
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        // No internal error, ever.
        for (const QString& message : std::as_const(m_dialogs.plainMessages))
            QVERIFY2(!message.contains(QStringLiteral("contact the authors")), qPrintable(message));
        QVERIFY2(m_dialogs.plainMessages.isEmpty(), qPrintable(m_dialogs.plainMessages.join(u'|')));

        if (coupes) {
            // The command is refused: nothing of it ran.
            QVERIFY(menusOff);
            QVERIFY(!reponse);
            QCOMPARE(m_sorties, sortiesAvant);
            QVERIFY(!app()->DrapOkQuit);
            QCOMPARE(bool(w().Animations), animations);
            QCOMPARE(bool(w().VoirTouches), lettres);
            if (c == Commande::Fermer)
                QVERIFY(m_beeper.count > bipsAvant);
            chargeJeu = false;
        } else {
            chargeJeu = chargeLeJeu(c);
        }

        if (chargeJeu) {
            // The command dealt the default card game, from whatever state.
            if (c == Commande::ChargerDistribuer || c == Commande::Ouvrir)
                QVERIFY(reponse);
            const bool taille = c == Commande::Distribuer12 || c == Commande::Distribuer16
                || c == Commande::Distribuer24 || c == Commande::Distribuer32;
            verifierDonne(taille ? cartesDe(c) : cartesAvant, QStringLiteral("the command's deal"));
        } else if (!coupes) {
            // The command's own message only.
            if (c == Commande::Importer) {
                QCOMPARE(int(m_dialogs.boxes.size()), 1);
                m_dialogs.boxes.clear();
            } else {
                QVERIFY2(m_dialogs.boxes.empty(), qPrintable(derniereBoite()));
            }
            if (c == Commande::Pause && (etaitPause || w().Start))
                QCOMPARE(bool(w().Paused), !etaitPause);
            else if (c == Commande::Pause)
                QVERIFY(!w().Paused);
            else if (e != Etat::SaisieNom)
                QCOMPARE(bool(w().Paused), etaitPause);
            if (c == Commande::CtrlA)
                QCOMPARE(bool(w().Animations), !animations);
            if (c == Commande::CtrlK && !etaitPause)
                QCOMPARE(bool(w().VoirTouches), !lettres);
            if (c == Commande::ChargerArreter || c == Commande::PreferencesOk)
                QVERIFY(reponse);
        }
        verifierAffichage();
        // Ctrl+A and Ctrl+K back as they were.
        if (w().Animations != animations)
            w().OptionsAnimations()->trigger();
        if (w().VoirTouches != lettres && !w().Paused)
            w().OptionsVoirTouches()->trigger();

        // The next load, by its key once the main window has the keyboard
        // back, deals cleanly (a command that loaded has shown it).
        if (chargeJeu)
            return;
        m_dialogs.boxes.clear();
        QVERIFY(activer());
        const int donnes = m_donnes;
        raccourci(Qt::Key_N);
        QVERIFY(repos());
        QCOMPARE(m_donnes, donnes + 1);
        verifierDonne(int(w().NbCartes), QStringLiteral("the next load"));
        QCOMPARE(cartesEnJeu(w()), int(w().NbCartes));
    }
};

int main(int argc, char** argv)
{
    testsupport::prepareEnvironment();
    TestApp application(argc, argv);
    application._ApplicationAddMenuHandlers();
    g_app = &application;
    TstStatesCommands test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}

#include "tst_states_commands.moc"
