// The whole game through its real main window: start-up with a fresh
// preferences folder, the load of "Classic" from the build's support folder
// on the loading worker, the animated deal, a game of 12 cards played by the
// key letters up to its ranking, and cards turned by mouse clicks on the
// board. Sounds, beeps, dialogs and keys are the platform's test doubles;
// time runs at speed 0.

#include "board/BoardGeometry.h"
#include "board/GameHosts.h"
#include "board/KeyLettersLogo.h"
#include "board/PlayRules.h"
#include "board/ThreadRequests.h"
#include "board/WinMain.h"

#include "app/App.h"
#include "app/Ressources.h"
#include "app/MenuItems.h"
#include "windows/WinChargJeuCarte.h"
#include "windows/WinChrono.h"
#include "windows/WinControle.h"
#include "windows/WinEnregistr.h"
#include "windows/WinScores.h"

#include "Fncts/Flags.h"
#include "HeldKeys.h"
#include "Localisation.h"
#include "OwnWindowApp.h"
#include "PlatformDoubles.h"
#include "PrefsFolderOf.h"
#include "SoundFixtures.h"
#include "PlayTestHost.h"
#include "TestSupport.h"
#include "platform/Ticks.h"
#include "platform/WorkerThread.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace brindlex;

namespace {

using TestApp = testsupport::OwnWindowApp;
using testsupport::auRepos;
using testsupport::cartesEnJeu;
using testsupport::copierDossier;

TestApp* g_app = nullptr;

// The cells that hold a card, by pair name.
std::map<QString, std::vector<int>> pairesSurPlateau(const WinMain& w)
{
    std::map<QString, std::vector<int>> paires;
    for (int i = 0; i < 32; ++i) {
        const QString& nom = w.NomCarte[i % 8][i / 8];
        if (!nom.isEmpty() && !w.Jeu.caseVide(i % 8, i / 8))
            paires[partiesPaire(nom).nom.toLower()].push_back(i);
    }
    return paires;
}

// Answers the end-of-game dialog once it shows: a name, then no new deal.
void repondreEnregistrement(const QString& nom, bool* vu)
{
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, nom, vu] {
        // The accessor would make the dialog: only a shown one is looked for.
        auto* dialog = qobject_cast<WinEnregistr*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            *vu = true;
            dialog->Txt_F_Nom()->setText(nom);
            dialog->BoutonNon()->click();
        }
    });
    timer->start();
}

// Answers the question before another card game's load once it shows:
// deal it.
void accepterChargement(bool* vu)
{
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, vu] {
        auto* dialog = qobject_cast<WinChargJeuCarte*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            *vu = true;
            dialog->BoutonOui()->click();
        }
    });
    timer->start();
}


} // namespace

class TstGameE2e : public QObject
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
    QStringList m_journal;
    bool m_demarre = false;

    WinMain& w() { return *m_w; }

    void appuyer(int cellule)
    {
        const QString lettre = app()->CharTouches.value(cellule);
        QVERIFY(!lettre.isEmpty());
        QTest::keyClicks(m_w.get(), lettre);
    }

    void cliquer(int cellule)
    {
        const QRect r = geometrie::rectCase(cellule % 8, cellule / 8, w().Px, w().Py);
        QTest::mouseClick(w().CanvPlat(), Qt::LeftButton, Qt::NoModifier, r.center());
    }

    bool attendreRepos()
    {
        // A load and a deal take up to about two seconds on a quiet machine
        // (sanitizers on): the bound is far beyond that.
        if (testsupport::waitUntil([this] { return auRepos(w()); }, 60000))
            return true;
        qWarning("menus %d, load or deal %d, flip %d, threads %d %d %d, server %d, dialog %d, click %d",
                 int(Fncts::DrapMenu), int(w().PlatEnCours), int(w().InvEnCours), int(w().ThreadAffInvCarte()->State()),
                 int(w().ThreadAffPlateau()->State()), int(w().ThreadChgPlateau()->State()),
                 int(w().TimerThr()->isActive()), int(Fncts::DrapDiagBox), int(w().Jeu.ClicEnCours));
        qWarning("start %d, pairs %d, beeps %d, boxes %d, messages %s, modal %s", int(w().Start), int(w().NbPaires),
                 int(m_beeper.count), int(m_dialogs.boxes.size()), qPrintable(m_dialogs.plainMessages.join(u'|')),
                 QApplication::activeModalWidget() ? qPrintable(QApplication::activeModalWidget()->metaObject()->className()) : "none");
        return false;
    }

    // A new game of 12 cards of the current card game, dealt.
    bool nouvellePartieDe12()
    {
        if (w().NbCartes != 12)
            app()->_OptSmNbC_Action(0);
        else
            app()->_FichierNouvellePartie_Action();
        return attendreRepos() && cartesEnJeu(w()) == 12;
    }

    // A game started: one card turned when none was.
    bool partieCommencee()
    {
        if (!attendreRepos() || (cartesEnJeu(w()) == 0 && !nouvellePartieDe12()))
            return false;
        if (!w().Start) {
            appuyer(pairesSurPlateau(w()).begin()->second.front());
            if (!attendreRepos())
                return false;
        }
        return w().Start;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_racine.isValid());
        QVERIFY(QDir().mkpath(m_racine.filePath(QStringLiteral("config"))));
        m_w = std::make_unique<WinMain>();
        g_app->fenetre = m_w.get();
        WinMain::Hooks hooks;
        hooks.aPropos = [this] { m_journal << QStringLiteral("about"); };
        hooks.quitter = [this](int) { m_journal << QStringLiteral("exit"); };
        w().setHooks(std::move(hooks));
        // The program's folder is the build's: its "BrindlexSupp" holds "Classic".
        w().setDossiersDemarrage(gamePrefsFolder(m_racine.filePath(QStringLiteral("config")), testsupport::binDir()),
                                 testsupport::binDir());
    }

    // Each function starts from the program started and at rest, no
    // message kept from before, whatever ran before it: a function or a row
    // run alone sets up what it needs.
    void init()
    {
        if (!m_demarre && QTest::currentTestFunction() != QByteArrayLiteral("startUp_loadsClassicAndDealsIt")) {
            m_demarre = true;
            w().Event_Open();
        }
        if (m_demarre)
            QVERIFY(attendreRepos());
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

    // Start-up loads the current card game on the loading worker and deals it.
    void startUp_loadsClassicAndDealsIt()
    {
        QVERIFY2(!m_demarre, "the start-up comes first");
        m_demarre = true;
        w().Event_Open();
        QVERIFY(attendreRepos());
        QVERIFY(app()->InitProg);
        QCOMPARE(app()->RetNomJeuSon(app()->PathJeuCourant, false), QStringLiteral("Classic"));
        QVERIFY2(m_dialogs.boxes.empty() && m_dialogs.plainMessages.isEmpty(),
                 qPrintable(m_dialogs.plainMessages.join(u'\n')));
        QVERIFY(w().isVisible());
        QVERIFY(w().InitDistrib);
        QVERIFY2(w().Animations, "the deal ran with its animation");
        const int n = w().NbCartes;
        QCOMPARE(cartesEnJeu(w()), n);
        QVERIFY(w().NomFichScores.contains(QStringLiteral("Classic")));
        QVERIFY2(w().plateau().BarBoxProgress().isNull(), "no loading bar over the dealt board");
        // The side windows: the card list holds every card, the chronometer shows.
        WinControle* liste = winControle();
        QVERIFY(liste != nullptr);
        QCOMPARE(liste->nbRangs(), n);
        QVERIFY(winChrono() != nullptr && winChrono()->isVisible());
        QCOMPARE(winChrono()->StaticTextChrono()->text(), QStringLiteral("00:00:00"));
        // Every dealt card lies face down at its cell: the board differs from
        // the background there.
        const QImage plateau = w().plateau().TampFdImg();
        const QImage fond = w().plateau().Fond();
        for (int i = 0; i < 32; ++i) {
            if (w().Jeu.caseVide(i % 8, i / 8))
                continue;
            QVERIFY(!w().Jeu.recto(i % 8, i / 8));
            // A sound card has its clip, at the game's volume.
            if (w().CarteSonore[i % 8][i / 8]) {
                QVERIFY(w().SonCarte[i % 8][i / 8] != nullptr);
                QCOMPARE(w().SonCarte[i % 8][i / 8]->volume(), int(w().VolSon));
            }
            const QPoint centre = geometrie::rectCase(i % 8, i / 8, w().Px, w().Py).center();
            QVERIFY(plateau.pixel(centre) != fond.pixel(centre));
        }
    }

    // A game of 12 cards played by the key letters, ranked at its end.
    void keyboardGame_of12Cards_isRanked()
    {
        QVERIFY(app()->_OptSmNbC_Action(0));
        QVERIFY(attendreRepos());
        QCOMPARE(qint16(w().NbCartes), qint16(12));
        QCOMPARE(cartesEnJeu(w()), 12);
        QCOMPARE(winControle()->nbRangs(), 12);
        QVERIFY(w().NomFichScores.contains(QStringLiteral("12")));

        const auto paires = pairesSurPlateau(w());
        QCOMPARE(int(paires.size()), 6);
        bool vu = false;
        int trouvees = 0;
        for (const auto& [nom, cellules] : paires) {
            QCOMPARE(int(cellules.size()), 2);
            if (++trouvees == 6)
                repondreEnregistrement(QStringLiteral("Ana"), &vu);
            appuyer(cellules[0]);
            appuyer(cellules[1]);
            QVERIFY(attendreRepos());
            QVERIFY2(w().Jeu.caseVide(cellules[0] % 8, cellules[0] / 8), qPrintable(nom));
            QVERIFY(w().Jeu.caseVide(cellules[1] % 8, cellules[1] / 8));
            QCOMPARE(winControle()->nbRangs(), 12 - 2 * trouvees);
        }
        QTRY_VERIFY(vu);
        QVERIFY(attendreRepos());
        QVERIFY(!w().Start);
        QCOMPARE(qint16(w().NbPaires), qint16(6));
        // Ranked first, written into the preferences folder.
        QCOMPARE(w().MeilleursScores.MNom[0], QStringLiteral("Ana"));
        QCOMPARE(qint16(w().Rang), qint16(0));
        const QString fichier = QDir(app()->DossierPref.absoluteFilePath()).filePath(w().NomFichScores);
        QVERIFY2(QFileInfo::exists(fichier), qPrintable(fichier));
        QVERIFY(winScores()->isVisible());
    }

    // A key held since before the end-of-game dialog opened never acts in
    // it: pressed just after the last card's letter, its repeats and its
    // release reach none of the dialog, whose focus, name and choices stay
    // as they opened; a fresh Escape then stops, and the name is recorded
    // as it was.
    void heldKey_neverActsInTheEndOfGameDialog_data()
    {
        QTest::addColumn<int>("key");
        for (const auto& [key, name] : {std::pair{Qt::Key_Down, "Down"}, {Qt::Key_Up, "Up"}, {Qt::Key_Left, "Left"},
                                        {Qt::Key_Right, "Right"}, {Qt::Key_Tab, "Tab"}, {Qt::Key_Space, "Space"},
                                        {Qt::Key_Return, "Return"}})
            QTest::newRow(name) << int(key);
    }

    void heldKey_neverActsInTheEndOfGameDialog()
    {
        QFETCH(int, key);
        // A player's name remembered from an earlier game: the dialog opens
        // with it, and Escape records it.
        app()->NomRecord = QStringLiteral("Ana");
        QVERIFY(nouvellePartieDe12());
        const auto paires = pairesSurPlateau(w());
        const auto derniere = std::prev(paires.end());
        for (auto it = paires.begin(); it != derniere; ++it) {
            appuyer(it->second[0]);
            appuyer(it->second[1]);
            QVERIFY(attendreRepos());
        }
        appuyer(derniere->second[0]);
        QVERIFY(attendreRepos());
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));

        // What the player sees of the dialog.
        struct Vu
        {
            QString focus; // the name of the control that has it: the dialog dies with its answer
            QString nom;
            QString selection;
            int curseur = -1;
            int jeu = -1;
            int cartes = -1;
        };
        const auto lire = [](QWidget* fenetre) {
            auto* dialog = qobject_cast<WinEnregistr*>(fenetre);
            if (dialog == nullptr)
                return Vu{};
            const QWidget* focus = dialog->focusWidget();
            const std::pair<const QWidget*, const char*> noms[] = {
                {dialog->Txt_F_Nom(), "Txt_F_Nom"}, {dialog->PopupJeux(), "PopupJeux"},
                {dialog->PopupDistrib(), "PopupDistrib"}, {dialog->BoutonOui(), "BoutonOui"},
                {dialog->BoutonNon(), "BoutonNon"}};
            QString nomFocus = focus != nullptr ? QString::fromLatin1(focus->metaObject()->className()) : QString();
            for (const auto& [controle, nom] : noms) {
                if (controle == focus)
                    nomFocus = QString::fromLatin1(nom);
            }
            return Vu{nomFocus, dialog->Txt_F_Nom()->text(), dialog->Txt_F_Nom()->selectedText(),
                      dialog->Txt_F_Nom()->cursorPosition(), dialog->PopupJeux()->currentIndex(),
                      dialog->PopupDistrib()->currentIndex()};
        };
        testsupport::HeldKeyOverModal joueur(Qt::Key(key), {Qt::Key_Escape});
        Vu ouvert;
        Vu apres;
        joueur.atOpen = [&](QWidget* fenetre) { ouvert = lire(fenetre); };
        joueur.afterHold = [&](QWidget* fenetre) { apres = lire(fenetre); };
        const QString lettre = app()->CharTouches.value(derniere->second[1]);
        QCOMPARE(lettre.size(), 1);
        testsupport::platformClick(Qt::Key(lettre.at(0).toUpper().unicode()));
        testsupport::platformKey(QEvent::KeyPress, Qt::Key(key));
        QTRY_VERIFY_WITH_TIMEOUT(joueur.driven, 20000);

        QVERIFY(!ouvert.focus.isEmpty());
        QVERIFY(joueur.hadTheKeyboard);
        QVERIFY(joueur.openAfterHold);
        QCOMPARE(apres.focus, ouvert.focus);
        QCOMPARE(apres.nom, ouvert.nom);
        QCOMPARE(apres.selection, ouvert.selection);
        QCOMPARE(apres.curseur, ouvert.curseur);
        QCOMPARE(apres.jeu, ouvert.jeu);
        QCOMPARE(apres.cartes, ouvert.cartes);
        QVERIFY(joueur.answered);
        QVERIFY(!app()->ReponseAlerte);
        QVERIFY(attendreRepos());
        QVERIFY(!w().Start);
        QCOMPARE(cartesEnJeu(w()), 0);
        if (w().Rang >= 0)
            QCOMPARE(w().MeilleursScores.MNom[w().Rang], ouvert.nom);
        // Nor did the key reach the dialog unseen.
        QCOMPARE(joueur.heldKeyEvents, QStringList());
    }

    // Cards turned by the mouse: a pair leaves the board, two cards of
    // different pairs turn back; a click beside the cards beeps.
    void mouseClicks_turnCards()
    {
        QVERIFY(nouvellePartieDe12());

        const auto paires = pairesSurPlateau(w());
        auto it = paires.begin();
        const std::vector<int> paire = it->second;
        const std::vector<int> autre = (++it)->second;

        cliquer(paire[0]);
        cliquer(autre[0]);
        QVERIFY(attendreRepos());
        QVERIFY(w().Start);
        QVERIFY(!w().Jeu.recto(paire[0] % 8, paire[0] / 8));
        QVERIFY(!w().Jeu.recto(autre[0] % 8, autre[0] / 8));
        QCOMPARE(cartesEnJeu(w()), 12);

        cliquer(paire[0]);
        cliquer(paire[1]);
        QVERIFY(attendreRepos());
        QCOMPARE(cartesEnJeu(w()), 10);
        QCOMPARE(winControle()->nbRangs(), 10);

        const int bips = m_beeper.count;
        cliquer(paire[0]); // the cell is empty now
        QVERIFY(attendreRepos());
        QCOMPARE(int(m_beeper.count), bips + 1);
    }

    // After a menu left with Escape, Escape pauses the game and takes the
    // pause back, Space shows the key letters, and Ctrl+A is the Options
    // menu's "Animation".
    void keys_reachTheBoardAfterAMenuLeftWithEscape()
    {
        QVERIFY(partieCommencee());
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        QMenuBar* bar = w().menuBar();
        QMenu* options = bar->findChild<QMenu*>(QStringLiteral("OptionsMenu"));
        QVERIFY(options != nullptr);
        bar->setActiveAction(options->menuAction());
        QTRY_VERIFY(QApplication::activePopupWidget() == options);
        QTest::keyClick(options, Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        // The program's loop has its turn before the user's next step.
        QCoreApplication::processEvents();
        // The offscreen platform leaves the closed menu active; a desktop
        // gives the activation back to the window.
        w().activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == m_w.get());
        const auto cible = [this] { return QApplication::focusWidget() ? QApplication::focusWidget() : m_w.get(); };

        QVERIFY(!w().Paused);
        QTest::keyClick(cible(), Qt::Key_Escape);
        QVERIFY(w().Paused);
        QTest::keyClick(cible(), Qt::Key_Escape);
        QVERIFY(!w().Paused);

        // Space shows the key letters, whatever holds the focus.
        const bool lettres = w().OptionsVoirTouches()->isChecked();
        QTest::keyClick(cible(), Qt::Key_Space);
        QCOMPARE(w().OptionsVoirTouches()->isChecked(), !lettres);
        QTest::keyClick(cible(), Qt::Key_Space);

        QTRY_VERIFY(!bar->hasFocus());
        const bool animations = w().OptionsAnimations()->isChecked();
        QTest::keyClick(cible(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w().OptionsAnimations()->isChecked(), !animations);
        QTest::keyClick(cible(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w().OptionsAnimations()->isChecked(), animations);
    }

    // A menu closed by its own Escape, or the bar's browsing left by a click
    // on the board, leaves nothing of the browsing behind: Ctrl+A is the
    // Options menu's "Animation" alone, and Space and the board letters act
    // on the board, as if no menu had been opened.
    void keys_actOnTheBoardAfterTheMenuBarIsLeft_data()
    {
        QTest::addColumn<QString>("menu"); // opened by a click, closed by Escape; empty: Alt alone
        QTest::addColumn<bool>("clic"); // then a click on the board
        QTest::addColumn<QString>("touche");
        QTest::newRow("Édition, Escape, Ctrl+A") << "EditMenu" << false << "Ctrl+A";
        QTest::newRow("Options, Escape, Ctrl+A") << "OptionsMenu" << false << "Ctrl+A";
        QTest::newRow("Édition, Escape, click, Ctrl+A") << "EditMenu" << true << "Ctrl+A";
        QTest::newRow("Édition, Escape, click, letter") << "EditMenu" << true << "letter";
        QTest::newRow("Alt, click, Ctrl+A") << "" << true << "Ctrl+A";
        QTest::newRow("Alt, click, Space") << "" << true << "Space";
    }

    void keys_actOnTheBoardAfterTheMenuBarIsLeft()
    {
        QFETCH(QString, menu);
        QFETCH(bool, clic);
        QFETCH(QString, touche);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous shortcut")));
        // A menu or a browsing left by a failure would spoil the later rows.
        const auto fermer = qScopeGuard([this] {
            if (QWidget* ouvert = QApplication::activePopupWidget())
                ouvert->close();
            if (QWidget* focus = m_w->focusWidget())
                focus->clearFocus();
        });
        QVERIFY(attendreRepos());
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        QWindow* fenetre = m_w->windowHandle();
        QMenuBar* bar = w().menuBar();

        if (menu.isEmpty()) {
            QTest::keyPress(fenetre, Qt::Key_Alt, Qt::AltModifier);
            QTest::keyRelease(fenetre, Qt::Key_Alt, Qt::AltModifier);
            QTRY_VERIFY(bar->hasFocus());
        } else {
            QMenu* ouvert = bar->findChild<QMenu*>(menu);
            QVERIFY(ouvert != nullptr);
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(ouvert->menuAction()).center());
            QTRY_VERIFY(QApplication::activePopupWidget() == ouvert);
            QTest::keyClick(ouvert, Qt::Key_Escape);
            QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
            // The program's loop has its turn before the user's next step.
            QCoreApplication::processEvents();
            // The offscreen platform leaves the closed menu active; a desktop
            // gives the activation back to the window.
            w().activateWindow();
            QTRY_VERIFY(QApplication::activeWindow() == m_w.get());
        }
        if (clic) {
            // Beside the cards.
            QTest::mouseClick(w().CanvPlat(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
            QVERIFY(attendreRepos());
        }

        if (touche == u"Ctrl+A") {
            const bool animations = w().OptionsAnimations()->isChecked();
            QTest::keyClick(fenetre, Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(w().OptionsAnimations()->isChecked(), !animations);
            QTest::keyClick(fenetre, Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(w().OptionsAnimations()->isChecked(), animations);
        } else if (touche == u"Space") {
            const bool lettres = w().OptionsVoirTouches()->isChecked();
            QTest::keyClick(fenetre, Qt::Key_Space);
            QCOMPARE(w().OptionsVoirTouches()->isChecked(), !lettres);
            QTest::keyClick(fenetre, Qt::Key_Space);
            QCOMPARE(w().OptionsVoirTouches()->isChecked(), lettres);
        } else {
            const auto paires = pairesSurPlateau(w());
            QVERIFY(!paires.empty());
            const std::vector<int> paire = paires.begin()->second;
            for (int cellule : paire) {
                const QString lettre = app()->CharTouches.value(cellule);
                QCOMPARE(lettre.size(), 1);
                QTest::keyClick(fenetre, Qt::Key(lettre.at(0).toUpper().unicode()));
                QVERIFY(attendreRepos());
                if (cellule == paire.front())
                    QVERIFY(w().Jeu.recto(cellule % 8, cellule / 8));
            }
            // The pair found leaves the board.
            QVERIFY(w().Jeu.caseVide(paire.front() % 8, paire.front() / 8));
        }
        QVERIFY(QApplication::activePopupWidget() == nullptr);
    }

    // Alt alone browses the menu bar; Escape then ends the browsing and does
    // only that: a running game goes on and a paused one stays paused, its
    // clock as it was. The next Escape reaches the board again.
    void altThenEscape_endsTheBrowsingOnly_data()
    {
        QTest::addColumn<bool>("enPause");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }

    void altThenEscape_endsTheBrowsingOnly()
    {
        QFETCH(bool, enPause);
        QVERIFY(attendreRepos());
        if (!w().Start) {
            appuyer(pairesSurPlateau(w()).begin()->second.front());
            QVERIFY(attendreRepos());
        }
        QVERIFY(w().Start);
        if (bool(w().Paused) != enPause)
            QTest::keyClick(m_w.get(), Qt::Key_Escape);
        QCOMPARE(bool(w().Paused), enPause);
        const int arrets = w().Jeu.horloge.NoAttPause();
        const bool chrono = winChrono()->TimerChrono()->isActive();
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        QMenuBar* bar = w().menuBar();

        // The keys come as the platform's, the program's loop running
        // between them as between a user's keys.
        testsupport::platformClick(Qt::Key_Alt);
        QTRY_VERIFY(bar->hasFocus());
        testsupport::platformClick(Qt::Key_Escape);
        QTRY_VERIFY(!bar->hasFocus());
        QCOMPARE(bool(w().Paused), enPause);
        QCOMPARE(w().OptionsPause()->isChecked(), enPause);
        QCOMPARE(w().Jeu.horloge.NoAttPause(), arrets);
        QCOMPARE(winChrono()->TimerChrono()->isActive(), chrono);
        QVERIFY(QApplication::activePopupWidget() == nullptr);

        testsupport::platformClick(Qt::Key_Escape);
        QCOMPARE(bool(w().Paused), !enPause);
        testsupport::platformClick(Qt::Key_Escape);
        QCOMPARE(bool(w().Paused), enPause);
        if (enPause)
            QTest::keyClick(m_w.get(), Qt::Key_Escape);
        QVERIFY(!w().Paused);
    }

    // With the program's own key service, a key pressed on the main window
    // is seen held by a worker: the application object follows the keys
    // from its start. Escape held, the dealing worker flies one step of the
    // first card and lays the rest at once.
    void heldKeys_reachTheDealingWorker()
    {
        QVERIFY(attendreRepos());
        const testsupport::ProgramKeys touches(m_keys);
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        const bool pause = w().Paused;
        QTest::keyPress(w().windowHandle(), Qt::Key_Escape);

        testsupport::PlayTestHost hote;
        hote.placerCartes(12);
        hote.settings.ModeDistrib = {2};
        hote.distribution.setGraine(7);
        hote.distribution.lancer();
        QVERIFY(testsupport::waitUntil([&] { return hote.finsDistribution == 1 && hote.auRepos(); }));
        QCOMPARE(hote.codes, (std::vector<int>{11, 3, 15}));

        QTest::keyRelease(w().windowHandle(), Qt::Key_Escape);
        QVERIFY(!platform::keys().isHeld(platform::HeldKey::Escape));
        // Escape also paused the game: the next one takes the pause back.
        QTest::keyClick(w().windowHandle(), Qt::Key_Escape);
        QCOMPARE(bool(w().Paused), pause);
        QVERIFY(attendreRepos());
    }

    // A later load that fails: the beep and the message, the menus back, no
    // scores; then the default card game loads again.
    void failedLoad_afterStart_reportsAndLeavesMenusOn()
    {
        App* a = app();
        const QFileInfo classic = a->DossJeuCourant;
        const QString reference = a->PathJeuCourant;
        const QString dossier = m_racine.filePath(QStringLiteral("Vide"));
        QVERIFY(QDir().mkpath(dossier + QStringLiteral("/Cartes")));
        a->DossJeuCourant = QFileInfo(dossier);
        a->PathJeuCourant = QStringLiteral("\\DurazEdezi\\Vide");
        const int bips = m_beeper.count;
        m_dialogs.boxes.clear();

        w().DebChgtPlateau();
        QVERIFY(attendreRepos());
        QVERIFY(m_beeper.count > bips);
        QVERIFY(!m_dialogs.boxes.empty());
        QVERIFY2(m_dialogs.boxes.back().request.message.contains(QStringLiteral("Vide")),
                 qPrintable(m_dialogs.boxes.back().request.message));
        QVERIFY(w().NomFichScores.isEmpty());
        QCOMPARE(winScores()->StaticTextPlus()->toolTip(), Localisation::Txt_ErrorOnLoad());
        QVERIFY(w().plateau().BarBoxProgress().isNull());
        // The board without the logo: its square shows the background again.
        const QRect carre = KeyLettersLogo::carreLogo(kLargeurPlateau, kHauteurPlateau);
        QCOMPARE(w().plateau().TampFdImg().copy(carre).convertToFormat(QImage::Format_ARGB32),
                 w().plateau().Fond().copy(carre).convertToFormat(QImage::Format_ARGB32));

        a->DossJeuCourant = classic;
        a->PathJeuCourant = reference;
        w().DebChgtPlateau();
        QVERIFY(attendreRepos());
        QCOMPARE(cartesEnJeu(w()), int(w().NbCartes));
        QVERIFY(!w().NomFichScores.isEmpty());
    }

    // A card game whose name holds "&", chosen through the File menu: the
    // Edit menu's "À propos du jeu …" shows the name as it stands, with no
    // access key made of it, and so does the card list's label.
    void aboutGameMenu_showsAnAmpersandInTheNameAsItStands()
    {
        const QString nom = QStringLiteral("Planètes & Cie");
        const QString dossier = m_racine.filePath(nom);
        QVERIFY(copierDossier(app()->DossJeuCourant.absoluteFilePath(), dossier));
        m_dialogs.files.push_back(dossier);
        m_dialogs.boxes.clear();
        bool vu = false;
        accepterChargement(&vu);
        QAction* charger = FichierChargerAutreJeu();
        QVERIFY(charger && charger->isEnabled());
        charger->trigger();
        QTRY_VERIFY(vu);
        QVERIFY(attendreRepos());
        QCOMPARE(cartesEnJeu(w()), int(w().NbCartes));
        QVERIFY(m_dialogs.boxes.empty());

        QAction* aPropos = w().AppleAPropJeu();
        QVERIFY(aPropos != nullptr);
        QCOMPARE(aPropos->text(), QStringLiteral("À propos du jeu Planètes && Cie"));
        // What the menu draws: the text less its access-key marks.
        QCOMPARE(aPropos->iconText(), QStringLiteral("À propos du jeu Planètes & Cie"));
        QCOMPARE(winControle()->StaticTextInfos()->text().section(u'\n', 0, 0),
                 QStringLiteral("Jeu de cartes : Planètes & Cie"));
    }

    // A card game whose two sound cards another process holds a lease on,
    // in each format the game plays: each is a sound that cannot be read,
    // dealt with its silence and played as such, with no wait. The
    // program's own sound service runs, its media module ready, so that a
    // name handed to it would be opened there and waited on.
    void leasedSoundCards_areDealtAndPlayedAsSilence_data()
    {
        QTest::addColumn<QString>("extension");
        for (const char* extension : {".aif", ".aiff", ".mp3", ".aac"})
            QTest::newRow(extension) << QString::fromLatin1(extension);
    }
    void leasedSoundCards_areDealtAndPlayedAsSilence()
    {
        QFETCH(QString, extension);
        App* a = app();
        const QFileInfo classic = a->DossJeuCourant;
        const QString reference = a->PathJeuCourant;
        const qint64 nombre = qint64(std::find(kCardCounts.begin(), kCardCounts.end(), w().NbCartes) - kCardCounts.begin());
        const QString nom = QStringLiteral("Sons ") + extension.mid(1);
        const QString dossier = m_racine.filePath(nom);
        QVERIFY(copierDossier(classic.absoluteFilePath(), dossier));
        std::vector<std::unique_ptr<testsupport::HeldLease>> baux;
        for (const char* carte : {"Cloche-1", "Tambour-1"}) {
            const QString son = dossier + QStringLiteral("/Cartes/") + QLatin1String(carte) + extension;
            QVERIFY(QFile::rename(dossier + QStringLiteral("/Cartes/") + QLatin1String(carte) + QStringLiteral(".wav"), son));
            baux.push_back(std::make_unique<testsupport::HeldLease>(son));
            if (!baux.back()->refusal().isEmpty())
                QSKIP(qPrintable(baux.back()->refusal()));
        }
        // Opened through the double before: its plays are logged.
        const platform::SoundRef silence = Silence();
        QVERIFY(silence != nullptr);
        const auto retour = qScopeGuard([&] {
            a->DossJeuCourant = classic;
            a->PathJeuCourant = reference;
        });
        const testsupport::ProgramSounds programme(m_sounds);
        a->DossJeuCourant = QFileInfo(dossier);
        a->PathJeuCourant = QStringLiteral("\\DurazEdezi\\") + nom;

        // Every card dealt, the two sound cards among them.
        QVERIFY(a->_OptSmNbC_Action(3));
        QVERIFY(attendreRepos());
        QCOMPARE(cartesEnJeu(w()), 32);
        QVERIFY2(m_dialogs.boxes.empty(), qPrintable(m_dialogs.plainMessages.join(u'\n')));
        std::vector<int> sonores;
        for (int i = 0; i < 32; ++i) {
            if (w().NomCarte[i % 8][i / 8] == QLatin1String("Cloche-1") || w().NomCarte[i % 8][i / 8] == QLatin1String("Tambour-1")) {
                QVERIFY(w().CarteSonore[i % 8][i / 8]);
                QVERIFY(w().SonCarte[i % 8][i / 8] == silence);
                sonores.push_back(i);
            }
        }
        QCOMPARE(sonores.size(), std::size_t(2));

        // Turned, the card plays its silence.
        const qsizetype avant = m_sounds.log().size();
        cliquer(sonores.front());
        QVERIFY(attendreRepos());
        QVERIFY(w().Jeu.recto(sonores.front() % 8, sonores.front() / 8));
        QVERIFY2(m_sounds.log().mid(avant).contains(QStringLiteral("play ") + silence->filePath()),
                 qPrintable(m_sounds.log().mid(avant).join(u'|')));

        // Classic again, at its number of cards.
        a->DossJeuCourant = classic;
        a->PathJeuCourant = reference;
        QVERIFY(a->_OptSmNbC_Action(nombre));
        QVERIFY(attendreRepos());
        QCOMPARE(cartesEnJeu(w()), int(w().NbCartes));
    }

    // Quitting in the middle of a game: no ranking, the preferences written.
    void quit_duringGame_writesPreferences()
    {
        appuyer(pairesSurPlateau(w()).begin()->second.front());
        QVERIFY(attendreRepos());
        QVERIFY(w().Start);
        testsupport::closeAndQuit(w());
        QVERIFY(m_journal.contains(QStringLiteral("exit")));
        QVERIFY(app()->DrapOkQuit);
        QVERIFY(!QDir(app()->DossierPref.absoluteFilePath()).entryList(QDir::Files).isEmpty());
        QCOMPARE(w().ThreadChgPlateau()->State(), platform::WorkerThread::NotRunning);
    }
};

int main(int argc, char** argv)
{
    TestApp application(argc, argv);
    application._ApplicationAddMenuHandlers();
    g_app = &application;
    TstGameE2e test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_game_e2e.moc"
