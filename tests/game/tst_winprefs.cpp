#include "windows/SoundChoices.h"
#include "windows/WinClavier.h"
#include "windows/WinPrefs.h"
#include "windows/WindowKit.h"

#include "app/App.h"
#include "app/EventSounds.h"
#include "app/KeyboardLetters.h"
#include "app/PrefsFile.h"
#include "app/PrefsJeu.h"
#include "app/Ressources.h"
#include "board/WinMain.h"

#include "Fncts/Flags.h"
#include "FolderFixtures.h"
#include "HeldKeys.h"
#include "Localisation.h"
#include "OwnWindowApp.h"
#include "PlatformDoubles.h"
#include "PrefsFolderOf.h"
#include "TestSupport.h"
#include "SoundFixtures.h"
#include "platform/Ticks.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using namespace brindlex;

namespace {

// The game's state as the dialogs see it, with a record of what they did.
class HostDouble final : public PrefsHost
{
public:
    ReglagesPrefs reglages;
    // A default QFileInfo stands for no sounds folder; the sound lists then hold the built-in row
    // alone.
    QFileInfo sons;
    QStringList touches = InitCharTouches(QStringLiteral("fr"));
    // Null unless a test lends its own widget; the double does not own it.
    QWidget* main = nullptr;
    QStringList appels; // "set", "vol" in order
    // These two start true, must be false while the window is open, and must be true again after
    // Ok or Cancel.
    bool listeCartes = true;
    bool boutonReset = true;

    QWidget* mainWindow() const override { return main; }
    ReglagesPrefs Reglages() const override { return reglages; }
    void setReglages(const ReglagesPrefs& r) override
    {
        // The whole structure is replaced, sound clips included, so a DefVolSon that follows works
        // on the new clips and the new volume.
        reglages = r;
        appels << QStringLiteral("set");
    }
    void DefVolSon() override
    {
        appels << QStringLiteral("vol");
        for (const auto& clip : reglages.Son) {
            // A slot may hold no clip, as in a freshly built host, so empty ones are skipped.
            if (clip)
                clip->setVolume(reglages.VolSon);
        }
    }
    QFileInfo DossierSons() const override { return sons; }
    QStringList CharTouches() const override { return touches; }
    void setCharTouches(const QStringList& t) override { touches = t; }
    void setListeCartesEnabled(bool enabled) override { listeCartes = enabled; }
    void setBoutonResetEnabled(bool enabled) override { boutonReset = enabled; }
};

// The settings as the preferences file holds them, and back: what the game
// does at quit and at the next start.
ReglagesPrefs reglagesDe(const PrefsJeu& p, const QString& dossierSons)
{
    ReglagesPrefs r;
    r.ModeDistrib = p.ModeDistrib;
    r.PosTasCartes = p.PosTasCartes;
    r.ChJeuDemar = p.ChJeuDemar;
    r.GroupDemar = p.GroupDemar;
    r.DistribAuto = p.DistribAuto;
    r.DistribRecto = p.DistribRecto;
    r.NbPasAnimDistrib = p.NbPasAnimDistrib;
    r.NbPasAnimCartes = p.NbPasAnimCartes;
    r.PausePairTrouv = p.PausePairTrouv;
    r.PausePairNonTv = p.PausePairNonTv;
    r.DefTailleTextCartes = p.DefTailleTextCartes;
    r.VolSon = p.VolSon;
    r.AutoCheckUpdt = p.AutoCheckUpdt;
    for (int i = 0; i < 3; ++i) {
        // The stored path is not copied as it stands: PrefSon returns a reference together with
        // its clip, and both are taken from the one result so that path and sound agree.
        const SonEvenement son = PrefSon(i, p.SonPath[size_t(i)], dossierSons);
        r.SonPath[size_t(i)] = son.reference;
        r.Son[size_t(i)] = son.clip;
    }
    return r;
}

void versPrefs(const ReglagesPrefs& r, PrefsJeu& p)
{
    // Counterpart of reglagesDe, field by field: a setting added to one must be added to the other
    // or the round trip loses it. Clips are not carried over, only their references, since
    // reglagesDe opens the sounds again. Fields of p without a counterpart here, such as
    // DateDuJour and CharTouches, keep their values.
    p.ModeDistrib = r.ModeDistrib;
    p.PosTasCartes = r.PosTasCartes;
    p.ChJeuDemar = r.ChJeuDemar;
    p.GroupDemar = r.GroupDemar;
    p.DistribAuto = r.DistribAuto;
    p.DistribRecto = r.DistribRecto;
    p.NbPasAnimDistrib = r.NbPasAnimDistrib;
    p.NbPasAnimCartes = r.NbPasAnimCartes;
    p.PausePairTrouv = r.PausePairTrouv;
    p.PausePairNonTv = r.PausePairNonTv;
    p.DefTailleTextCartes = r.DefTailleTextCartes;
    p.VolSon = r.VolSon;
    p.AutoCheckUpdt = r.AutoCheckUpdt;
    p.SonPath = r.SonPath;
}

using TestApp = testsupport::OwnWindowApp;

// Points at the application object that lives on main's stack, so it is usable only while the
// tests run.
TestApp* g_app = nullptr;

// The game's start-up around a main window, with the card game's loading,
// the about box, the deal and the exit stood in for.
void demarrer(WinMain& w, const QString& racine, QStringList& journal)
{
    // The application must know the window before the start-up below runs.
    g_app->fenetre = &w;
    WinMain::Hooks hooks;
    // The hooks keep references to w and journal, so the caller must keep the journal alive as
    // long as the window.
    hooks.chargeur = [&w, &journal] {
        journal << QStringLiteral("load");
        // The end of loading is posted, not called, so it arrives once control is back in the
        // event loop, after the loader has returned. With w as context, the call is dropped if the
        // window is destroyed first.
        QTimer::singleShot(0, &w, [&w] { w.FinChgtPlateau(true, QString(), QString()); });
    };
    hooks.dialogueChargement = [] { return true; };
    hooks.aPropos = [&journal] { journal << QStringLiteral("about"); };
    hooks.distribution = [&journal] { journal << QStringLiteral("deal"); };
    hooks.quitter = [&journal](int) { journal << QStringLiteral("exit"); };
    // Hooks and folders both have to be in place before Event_Open, which runs the start-up that
    // uses them.
    w.setHooks(std::move(hooks));
    w.setDossiersDemarrage(gamePrefsFolder(QDir(racine).filePath(QStringLiteral("config")), racine), racine);
    w.Event_Open();
}

// Gives the rows in list order, which lets a test compare wording, count and order at once.
QStringList textes(const QComboBox* popup)
{
    QStringList t;
    for (int i = 0; i < popup->count(); ++i)
        t << popup->itemText(i);
    return t;
}

} // namespace

// The fixture shared by all the tests. The sounds folder is written once and the host settings are
// reset for each test, so a test that adds a file must also remove it: other tests count the rows.
class TestWinPrefs : public QObject
{
    Q_OBJECT
private:
    platform::ScopedSpeed m_speed { 0.0 };
    // Its log runs on through all the tests and is not emptied between them; m_debutLog marks
    // where the current one begins.
    testsupport::FakeSounds m_sounds;
    testsupport::CountingBeeper m_beeper;
    testsupport::ScriptedDialogs m_dialogs;
    QTemporaryDir m_support;
    QString m_sons;
    HostDouble m_host;
    // Turns null by itself when the window is deleted. After an answer the window goes away on its
    // own, so tests wait for this to become null, and cleanup() can delete it without risk of a
    // second deletion.
    QPointer<WinPrefs> m_window;

    QString son(const QString& nom) const { return m_sons + QLatin1Char('/') + nom; }

    // Opens the preferences window on the host as it stands.
    WinPrefs* ouvrir()
    {
        // The host must be set and filled by now, as the controls take their values from it.
        // show() returns at once, which lets the test drive the window directly from its own code.
        WinPrefs* window = winPrefs();
        window->show();
        m_window = window;
        return window;
    }

    // Opens the window as the game does (modal) and plays the user's steps
    // in it; true once they have all acted and the window has closed.
    bool ouvrirModale(const testsupport::UserSteps& user)
    {
        // Kept before the window is shown, because the user's steps reach the window through
        // m_window while ShowWinPrefs is at work.
        m_window = winPrefs();
        g_app->ShowWinPrefs();
        // The wait ends in two ways: all steps done, or one stuck (stuckAt is its index, negative
        // while none is). A stuck step ends the wait early but still gives false, as does a window
        // left visible.
        return testsupport::waitUntil([&user] { return user.done() || user.stuckAt >= 0; }) && user.stuckAt < 0
            && (m_window.isNull() || !m_window->isVisible());
    }

    // The steps wait for this before sending keys, since platform keys go to whatever has the
    // focus.
    bool aLeClavier() const { return testsupport::hasTheKeyboard(m_window); }

    // Lets the previous preview's guard run out.
    static void apresGarde() { platform::advanceTicks(10); }

    // The sounds played since the test began.
    QStringList joues() const { return m_sounds.log().mid(m_debutLog).filter(QStringLiteral("play ")); }
    // Length of the sound log when the test began; joues() skips that many entries and then keeps
    // the "play" ones.
    qsizetype m_debutLog = 0;

private slots:
    void initTestCase()
    {
        // Sons/ holds two sounds of one base name, a sound with another
        // recognised extension, a link to a sound, a link to a link, a text,
        // a folder with a sound's name, a file that is not a sound and a
        // sound whose extension is not offered.
        m_sons = m_support.filePath(QStringLiteral("Sons"));
        // Creating the inner folder creates Sons itself too, so this has to come before the files
        // are written.
        QVERIFY(QDir().mkpath(son(QStringLiteral("Dossier.wav"))));
        testsupport::writeFile(son(QStringLiteral("Gong.wav")), testsupport::wavBytes(50));
        testsupport::writeFile(son(QStringLiteral("Gong.aif")), "aiff");
        testsupport::writeFile(son(QStringLiteral("cloche.mp3")), "mp3");
        testsupport::writeFile(son(QStringLiteral("Notes.txt")), "notes");
        testsupport::writeFile(son(QStringLiteral("Faux.wav")), "pas un son");
        testsupport::writeFile(son(QStringLiteral("Vieux.ogg")), "ogg");
        testsupport::writeFile(son(QStringLiteral(":Vieux.ogg")), "ogg");
        // The fake player is told to refuse this file. It still appears in the lists, which go by
        // extension; the refusal shows only when the sound is opened.
        m_sounds.refused.insert(son(QStringLiteral("Faux.wav")));
        QVERIFY(QFile::link(son(QStringLiteral("Gong.wav")), son(QStringLiteral("Lien.wav"))));
        // A second-level link: Lien2.wav leads to Lien.wav, which leads to Gong.wav. The first is
        // left out of the lists and the second is offered.
        QVERIFY(QFile::link(son(QStringLiteral("Lien.wav")), son(QStringLiteral("Lien2.wav"))));
        // The window code keeps this address for the whole run. init() therefore assigns a new
        // value to m_host instead of creating another object.
        setPrefsHost(&m_host);
        // The built-in sounds are the recorder's clips for the whole run.
        QVERIFY(Impatient() && ChuToyDG() && ErreurDG());
    }
    // The host is a member of the fixture, so the pointer is withdrawn before the fixture goes.
    void cleanupTestCase() { setPrefsHost(nullptr); }

    void init()
    {
        // An open preferences window sets this flag to false; starting from true lets the tests
        // see it fall and come back.
        Fncts::DrapMenu = true;
        m_host = HostDouble();
        m_host.sons = QFileInfo(m_sons);
        m_host.reglages.ModeDistrib = { 0, 2 };
        // Out of order on purpose: the window is expected to show the same boxes but to hold them
        // as 0, 4.
        m_host.reglages.PosTasCartes = { 4, 0 };
        m_host.reglages.ChJeuDemar = false;
        // Ticked while the option it depends on is off, so that the box must appear ticked yet
        // disabled.
        m_host.reglages.GroupDemar = true;
        m_host.reglages.DistribAuto = true;
        m_host.reglages.NbPasAnimDistrib = 10;
        m_host.reglages.NbPasAnimCartes = 6;
        m_host.reglages.PausePairTrouv = 189;
        m_host.reglages.PausePairNonTv = 30;
        m_host.reglages.DefTailleTextCartes = 12;
        m_host.reglages.VolSon = 55;
        m_host.reglages.AutoCheckUpdt = true;
        // One case per slot: a file that has a twin of the same base name, the built-in sound, and
        // a file that does not exist.
        m_host.reglages.SonPath = { QStringLiteral("\\Sons\\Gong.aif"), Localisation::Txt_ParDefaut(),
                                    QStringLiteral("\\Sons\\Absent.wav") };
        m_host.reglages.Son = { platform::sounds().open(son(QStringLiteral("Gong.aif"))), ChuToyDG(), ErreurDG() };
        m_beeper.count = 0;
        // Taken after the clip above was opened, so nothing from the preparation counts as part of
        // the test.
        m_debutLog = m_sounds.log().size();
        // A preview at the end of the previous test could otherwise silence the first one of this
        // test.
        apresGarde();
    }
    // Removes a window the test left open or that has not yet deleted itself; if it is already
    // gone the pointer is null and nothing happens.
    void cleanup() { delete m_window; }

    void soundRows_offerEachSoundFileAndTellTwinsApart()
    {
        const std::vector<LigneSon> lignes = LignesSons(QFileInfo(m_sons));
        QStringList vus, fichiers;
        for (const LigneSon& l : lignes) {
            vus << l.texte;
            fichiers << l.fichier;
        }
        // The default row comes first, then the files in alphabetical order without regard to
        // case. The extension is shown only where two files share a base name: both Gong rows have
        // it, cloche does not. The text, the folder, the ogg files and the link to a link are
        // absent.
        QCOMPARE(vus, QStringList({ QStringLiteral("Par défaut"), QStringLiteral("cloche"),
                                    QStringLiteral("Faux"), QStringLiteral("Gong.aif"),
                                    QStringLiteral("Gong.wav"), QStringLiteral("Lien") }));
        // The file name is kept whole whatever the row displays, and is empty for the default row.
        QCOMPARE(fichiers, QStringList({ QString(), QStringLiteral("cloche.mp3"), QStringLiteral("Faux.wav"),
                                         QStringLiteral("Gong.aif"), QStringLiteral("Gong.wav"),
                                         QStringLiteral("Lien.wav") }));

        // With no folder, or one that does not exist, the default row is still there, so a list is
        // not left empty.
        QCOMPARE(LignesSons(QFileInfo()).size(), size_t(1));
        QCOMPARE(LignesSons(QFileInfo(m_support.filePath(QStringLiteral("Absent")))).size(), size_t(1));
    }

    void soundRows_selectTheStoredSound_data()
    {
        QTest::addColumn<QString>("reference");
        // Index in the six rows listed by the previous test. 0 also covers a sound that cannot be
        // found, while -1 means the file exists but has no row; Ok relies on that difference to
        // keep such a sound.
        QTest::addColumn<int>("ligne");
        QTest::newRow("default") << "Par défaut" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("file") << "\\Sons\\Gong.wav" << 4;
        QTest::newRow("its twin") << "\\Sons\\Gong.aif" << 3;
        QTest::newRow("link") << "\\Sons\\Lien.wav" << 5;
        QTest::newRow("missing file") << "\\Sons\\Absent.wav" << 0;
        QTest::newRow("existing file not offered") << "\\Sons\\Vieux.ogg" << -1;
        QTest::newRow("the same, its name beginning with a colon") << "\\Sons\\:Vieux.ogg" << -1;
        // Followed literally, this path leads back to the Sons folder, which exists. It must still
        // give the default row and not -1, since it steps out of the folder.
        QTest::newRow("name leaving the folder") << "\\Sons\\..\\Sons" << 0;
    }
    void soundRows_selectTheStoredSound()
    {
        QFETCH(QString, reference);
        QFETCH(int, ligne);
        const QFileInfo dossier(m_sons);
        QCOMPARE(LigneDeReference(LignesSons(dossier), reference, dossier), ligne);
    }

    void opening_showsTheSettingsWithoutReacting()
    {
        QWidget main;
        main.setGeometry(100, 80, 832, 600);
        // Placement needs a main window with known geometry; the host double has none by default.
        m_host.main = &main;
        WinPrefs* w = ouvrir();

        QCOMPARE(w->windowTitle(), QStringLiteral("Préférences"));
        QCOMPARE(w->size(), QSize(658, 582));
        // Centred across the owner: 100 + (832 - 658) / 2 = 187. Vertically it sits 30 below the
        // owner's top: 80 + 30 = 110.
        QCOMPARE(w->geometry().topLeft(), QPoint(100 + (832 - 658) / 2, 110));
        QVERIFY(w->DrapMovableModal);
        QVERIFY(!Fncts::DrapMenu);
        QVERIFY(!m_host.listeCartes && !m_host.boutonReset);

        for (int i = 0; i < 5; ++i)
            QCOMPARE(w->CheckBoxDistrib(i)->isChecked(), i == 0 || i == 2);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(w->CheckBoxTas(i)->isChecked(), i == 0 || i == 4);
        // The working copies the boxes edit. The host gave the piles as 4, 0 and they are held as
        // 0, 4, so opening rebuilds the list in box order.
        QCOMPARE(w->TempModeDistrib, QList<qint16>({ 0, 2 }));
        QCOMPARE(w->TempPosTasCartes, QList<qint16>({ 0, 4 }));
        QVERIFY(!w->CheckBoxChJeuDem()->isChecked());
        QVERIFY(w->CheckBoxGroupDem()->isChecked());
        // Its tick is shown but cannot be changed while the start option is off.
        QVERIFY(!w->CheckBoxGroupDem()->isEnabled());
        QVERIFY(w->CheckBoxDistribAuto()->isChecked());
        QVERIFY(!w->CheckBoxDistribRecto()->isChecked());
        QVERIFY(w->CheckBoxAutoUpdt()->isChecked());

        // Labels follow their sliders also for a setting equal to 10 or to
        // the slider's initial value.
        QCOMPARE(w->StaticTextAnimDistrib()->text(), QStringLiteral("010"));
        QCOMPARE(w->StaticTextAnimCartes()->text(), QStringLiteral("006"));
        QCOMPARE(w->StaticTextPausePairTrouv()->text(), QStringLiteral("189"));
        QCOMPARE(w->StaticTextPausePairNonTv()->text(), QStringLiteral("030"));
        QCOMPARE(w->SliderVol()->value(), 55);
        QCOMPARE(w->PopupTailleTextCartes()->currentText(), QStringLiteral("12"));

        for (int k = 0; k < 3; ++k)
            QCOMPARE(textes(w->PopupSon(k)).size(), 6);
        QCOMPARE(w->PopupSon(0)->currentText(), QStringLiteral("Gong.aif"));
        QCOMPARE(w->PopupSon(1)->currentIndex(), 0);
        // The stored file is missing, so the slot shows the default row, with no beep to report
        // it.
        QCOMPARE(w->PopupSon(2)->currentIndex(), 0);

        // Only the first four group titles are bold.
        QVERIFY(w->GroupBox1()->font().bold() && w->GroupBox4()->font().bold());
        QVERIFY(!w->GroupBox5()->font().bold());
        const QList<const QWidget*> dansLesGroupes { w->CheckBoxTas(4), w->StaticTextAnimDistrib(), w->PopupSon(0),
                                                     w->StaticTextVol() };
        for (const QWidget* control : dansLesGroupes)
            QVERIFY(!control->font().bold());

        // Filling the controls changes sliders and lists, which would normally trigger previews
        // and beeps; the checks below show that none of it was taken for a user's action.
        QVERIFY(w->InitPrefs);
        QCOMPARE(m_beeper.count.load(), 0);
        QVERIFY(joues().isEmpty());
        QVERIFY(w->PushButtOk()->isDefault());
    }

    void opening_withASizeNotOfferedSelectsTheLastRow()
    {
        // The offered sizes end at 19, so 25 has no row of its own and the last one stands in.
        m_host.reglages.DefTailleTextCartes = 25;
        // Slot 0 still refers to Gong.aif, but without a folder that reference can only lead to
        // the default row.
        m_host.sons = QFileInfo();
        WinPrefs* w = ouvrir();
        QCOMPARE(w->PopupTailleTextCartes()->currentText(), QStringLiteral("19"));
        // No sounds folder: the built-in sound alone.
        QCOMPARE(textes(w->PopupSon(0)), QStringList { QStringLiteral("Par défaut") });
        QCOMPARE(w->PopupSon(0)->currentIndex(), 0);
    }

    void placement_keepsTheDialogOnTheScreen_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QPoint>("place");
        // 100 + (832 - 658) / 2 = 187 across, and 50 + 30 = 80 down.
        QTest::newRow("centred") << QRect(100, 50, 832, 600) << QPoint(187, 80);
        // (659 - 658) / 2 is 0 in whole numbers, so the dialog starts at the owner's own edge.
        QTest::newRow("odd difference truncated") << QRect(0, 0, 659, 600) << QPoint(0, 30);
        // Centring alone would give -400 + 87 = -313, which is brought back to 0.
        QTest::newRow("past the left edge") << QRect(-400, 50, 832, 600) << QPoint(0, 80);
        // Centring gives 1500 + 87 = 1587, and 1587 + 658 = 2245 passes the screen's 1920, so the
        // dialog is moved left to 1920 - 658 = 1262.
        QTest::newRow("past the right edge") << QRect(1500, 10, 832, 600) << QPoint(1920 - 658, 40);
    }
    void placement_keepsTheDialogOnTheScreen()
    {
        QFETCH(QRect, owner);
        QFETCH(QPoint, place);
        // The arguments are the owner's rectangle, the dialog's width and the screen's width;
        // height plays no part in the result.
        QCOMPARE(placeOver(owner, 658, 1920), place);
    }

    void boxGroups_keepTheirOrderAndNeverLoseTheLastBox()
    {
        WinPrefs* w = ouvrir();
        w->CheckBoxTas(8)->click();
        w->CheckBoxTas(1)->click();
        // Starting from 0, 4, a newly ticked box goes to the end whatever its number. The order of
        // the clicks is therefore part of the setting.
        QCOMPARE(w->TempPosTasCartes, QList<qint16>({ 0, 4, 8, 1 }));
        w->CheckBoxTas(0)->click();
        QCOMPARE(w->TempPosTasCartes, QList<qint16>({ 4, 8, 1 }));
        w->CheckBoxTas(0)->click();
        // Unticking and ticking again moves box 0 from the front to the back.
        QCOMPARE(w->TempPosTasCartes, QList<qint16>({ 4, 8, 1, 0 }));
        QCOMPARE(m_beeper.count.load(), 0);

        w->CheckBoxDistrib(0)->click();
        QCOMPARE(w->TempModeDistrib, QList<qint16>({ 2 }));
        // Box 2 is the last one ticked in its group, so the click is refused: one beep, the tick
        // comes back and the list stays as it was.
        w->CheckBoxDistrib(2)->click();
        QCOMPARE(m_beeper.count.load(), 1);
        QVERIFY(w->CheckBoxDistrib(2)->isChecked());
        QCOMPARE(w->TempModeDistrib, QList<qint16>({ 2 }));

        w->PushButtOk()->click();
        // Ok passes the click order on unsorted.
        QCOMPARE(m_host.reglages.PosTasCartes, QList<qint16>({ 4, 8, 1, 0 }));
        QCOMPARE(m_host.reglages.ModeDistrib, QList<qint16>({ 2 }));
    }

    void sliderLabels_showTheValueInThreeDigits_data()
    {
        QTest::addColumn<int>("slider"); // 0 dealing, 1 flip, 2 pair found, 3 pair not found
        QTest::addColumn<int>("valeur");
        QTest::addColumn<QString>("texte");
        QTest::newRow("dealing at 6") << 0 << 6 << "006";
        // QSlider brings a value outside its range back to the nearest end, so 1 becomes 3 here.
        // The next rows test the other limits in the same way: 99 gives 40, 0 gives 10 and 500
        // gives 189.
        QTest::newRow("dealing at its lowest") << 0 << 1 << "003";
        QTest::newRow("flip at its highest") << 1 << 99 << "040";
        QTest::newRow("pair found at its lowest") << 2 << 0 << "010";
        QTest::newRow("pair not found at its highest") << 3 << 500 << "189";
        QTest::newRow("pair not found at 100") << 3 << 100 << "100";
    }
    void sliderLabels_showTheValueInThreeDigits()
    {
        QFETCH(int, slider);
        QFETCH(int, valeur);
        QFETCH(QString, texte);
        WinPrefs* w = ouvrir();
        // The order must match the numbers in the "slider" column, which index this array.
        const std::array<std::pair<QSlider*, QLabel*>, 4> blocs {
            std::pair { w->SliderAnimDistrib(), w->StaticTextAnimDistrib() },
            std::pair { w->SliderAnimCartes(), w->StaticTextAnimCartes() },
            std::pair { w->SliderPausePairTrouv(), w->StaticTextPausePairTrouv() },
            std::pair { w->SliderPausePairNonTv(), w->StaticTextPausePairNonTv() },
        };
        blocs[size_t(slider)].first->setValue(valeur);
        QCOMPARE(blocs[size_t(slider)].second->text(), texte);
    }

    void startOption_enablesTheCollectionsOptionAndKeepsItsTick()
    {
        WinPrefs* w = ouvrir();
        // The start option goes on, which frees the second box; it is then unticked, and locked
        // again when the option goes off.
        w->CheckBoxChJeuDem()->click();
        QVERIFY(w->CheckBoxGroupDem()->isEnabled());
        w->CheckBoxGroupDem()->click();
        w->CheckBoxChJeuDem()->click();
        QVERIFY(!w->CheckBoxGroupDem()->isEnabled());
        QVERIFY(!w->CheckBoxGroupDem()->isChecked());
        // Return presses OK.
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(!w->isVisible());
        QVERIFY(!m_host.reglages.ChJeuDemar);
        // The tick is saved even though its box was disabled when the window closed.
        QVERIFY(!m_host.reglages.GroupDemar);
    }

    // In the window as the game opens it, with keys as the platform gives
    // them: Space ticks the focused check box, then unticks it.
    void space_ticksAndUnticksTheFocusedCheckBox()
    {
        QList<bool> ticks;
        testsupport::UserSteps user;
        // Each step pairs a condition to wait for with the action to take once it holds.
        user.then([this] { return aLeClavier(); }, [&] {
            QCheckBox* box = m_window->CheckBoxDistribRecto();
            box->setFocus();
            for (int i = 0; i < 2; ++i) {
                testsupport::platformClick(Qt::Key_Space);
                // Read after each press and release, so a key handled twice, or not at all, would
                // show in the list.
                ticks << box->isChecked();
            }
            // A plain close is refused by this window, and ouvrirModale gives true only if the
            // window has gone, so the steps must end by closing it this way.
            testsupport::closeUnanswered(m_window);
        });
        QVERIFY(ouvrirModale(user));
        QCOMPARE(ticks, QList<bool>({ true, false }));
    }

    // A row of a drop-down list chosen by Return, then Return held: the list
    // takes the press; its repeats and its release never press the window's
    // default "Ok". A fresh Return then does, with the row chosen.
    void returnHeldAfterAListChoice_leavesTheWindowOpen_data()
    {
        QTest::addColumn<int>("liste"); // -1 the text size, else a sound's slot
        QTest::addColumn<bool>("unmarked");
        QTest::addColumn<QString>("choisi"); // the setting after "Ok"
        // From the size 12 set in init(), one step down gives 13. For the sounds, slot 1 starts on
        // the default row and one step down gives cloche.
        QTest::newRow("text size") << -1 << false << "13";
        QTest::newRow("text size, repeats unmarked") << -1 << true << "13";
        QTest::newRow("sound") << 1 << false << "\\Sons\\cloche.mp3";
        QTest::newRow("sound, repeats unmarked") << 1 << true << "\\Sons\\cloche.mp3";
    }
    void returnHeldAfterAListChoice_leavesTheWindowOpen()
    {
        QFETCH(int, liste);
        QFETCH(bool, unmarked);
        QFETCH(QString, choisi);
        QPointer<QComboBox> popup;
        // If the steps never run, both stay at -1 and the check for avant + 1 fails, as it should.
        int avant = -1;
        int apres = -1;
        bool ouverteApresMaintien = false;
        testsupport::UserSteps user;
        user.then([this] { return aLeClavier(); }, [&] {
                // The window and its lists exist only once it is open, so the list is looked up
                // inside the step.
                popup = liste < 0 ? m_window->PopupTailleTextCartes() : m_window->PopupSon(liste);
                avant = popup->currentIndex();
                popup->setFocus();
                popup->showPopup();
            })
            .then([&] { return popup->view()->isVisible(); }, [&] {
                testsupport::platformClick(Qt::Key_Down);
                // A press without its release: the key stays down while the list closes, which is
                // the situation under test.
                testsupport::platformKey(QEvent::KeyPress, Qt::Key_Return);
            })
            .then([&] {
                if (m_window.isNull() || !m_window->isVisible())
                    return true; // closed by the press
                if (popup->view()->isVisible())
                    return false;
                // The list closed: the focus is the window's again, as on a
                // desktop, where the list never takes it.
                if (!aLeClavier())
                    m_window->activateWindow();
                return aLeClavier();
            }, [&] {
                // The list may have been deleted with the window if the press closed it, hence the
                // test on the guarded pointer.
                apres = popup ? popup->currentIndex() : -1;
                if (unmarked)
                    testsupport::unmarkedRepeats(Qt::Key_Return, 3);
                else
                    testsupport::platformRepeats(Qt::Key_Return, 3);
                testsupport::platformKey(QEvent::KeyRelease, Qt::Key_Return);
                // Recorded before the fresh Return below, which is meant to close the window.
                ouverteApresMaintien = m_window && m_window->isVisible();
                // If the held key has already closed the window there is nothing left to press,
                // and the recorded value makes the test fail.
                if (ouverteApresMaintien)
                    testsupport::platformClick(Qt::Key_Return);
                testsupport::closeUnanswered(m_window);
            });
        QVERIFY(ouvrirModale(user));
        QVERIFY(ouverteApresMaintien);
        QCOMPARE(apres, avant + 1);
        // One "set" and one "vol" show that Ok acted exactly once, through the fresh Return.
        QCOMPARE(m_host.appels, QStringList({ QStringLiteral("set"), QStringLiteral("vol") }));
        QCOMPARE(liste < 0 ? QString::number(m_host.reglages.DefTailleTextCartes) : m_host.reglages.SonPath[size_t(liste)],
                 choisi);
    }

    void preview_playsTheChosenSoundOrFallsBackToTheBuiltIn()
    {
        WinPrefs* w = ouvrir();
        QComboBox* popup = w->PopupSon(1);

        popup->setCurrentIndex(4); // Gong.wav, not its twin
        QCOMPARE(joues(), QStringList { QStringLiteral("play ") + son(QStringLiteral("Gong.wav")) });

        // A second change within 5 ticks is not heard.
        popup->setCurrentIndex(5);
        // The row changes but no second sound is logged. Tests that expect two previews therefore
        // let the guard run out in between.
        QCOMPARE(joues().size(), 1);

        apresGarde();
        popup->setCurrentIndex(0);
        // The default row plays the built-in sound of its own slot, here the second.
        QCOMPARE(joues().last(), QStringLiteral("play ") + ChuToyDG()->filePath());
        QCOMPARE(m_beeper.count.load(), 0);

        // Not a sound: one beep, the default row, the built-in sound once.
        apresGarde();
        const int avant = joues().size();
        // Row 2 is Faux, the file the player refuses. The fallback itself moves the list to row 0,
        // a further change that must not play the built-in sound a second time.
        popup->setCurrentIndex(2);
        QCOMPARE(m_beeper.count.load(), 1);
        QCOMPARE(popup->currentIndex(), 0);
        QCOMPARE(joues().size(), avant + 1);
        QCOMPARE(joues().last(), QStringLiteral("play ") + ChuToyDG()->filePath());
    }

    void preview_ofAFileDeletedMeanwhileFallsBack()
    {
        // Written before the window opens, as the rows are read then, and removed before the test
        // ends so the folder is as the other tests expect.
        testsupport::writeFile(son(QStringLiteral("Bref.wav")), testsupport::wavBytes(20));
        WinPrefs* w = ouvrir();
        const int ligne = w->PopupSon(2)->findText(QStringLiteral("Bref"));
        QVERIFY(ligne > 0);
        // The row stays in the open list although its file is gone; the failure appears only when
        // the row is chosen.
        QVERIFY(QFile::remove(son(QStringLiteral("Bref.wav"))));
        w->PopupSon(2)->setCurrentIndex(ligne);
        QCOMPARE(m_beeper.count.load(), 1);
        QCOMPARE(w->PopupSon(2)->currentIndex(), 0);
        QCOMPARE(joues(), QStringList { QStringLiteral("play ") + ErreurDG()->filePath() });
    }

    void ok_appliesEverySettingThenTheVolume()
    {
        WinPrefs* w = ouvrir();
        // Box 4 joins 0 and 2 in this group, while in the next one the click unticks 4 and leaves
        // 0 alone.
        w->CheckBoxDistrib(4)->click();
        w->CheckBoxTas(4)->click();
        w->CheckBoxChJeuDem()->click();
        w->CheckBoxDistribAuto()->click();
        w->CheckBoxDistribRecto()->click();
        w->CheckBoxAutoUpdt()->click();
        // The four values below are the ends of their sliders' ranges, so neither limit may be
        // altered on the way to the settings.
        w->SliderAnimDistrib()->setValue(3);
        w->SliderAnimCartes()->setValue(40);
        w->SliderPausePairTrouv()->setValue(10);
        w->SliderPausePairNonTv()->setValue(189);
        w->SliderVol()->setValue(0);
        w->PopupTailleTextCartes()->setCurrentIndex(10);
        // No ticks pass between these three changes, so the preview guard can silence some of
        // them; the chosen rows count all the same.
        w->PopupSon(0)->setCurrentIndex(0);
        w->PopupSon(1)->setCurrentIndex(5); // the link
        w->PopupSon(2)->setCurrentIndex(1);
        w->PushButtOk()->click();

        // The order matters: DefVolSon sets the volume on the clips the host holds, so the new
        // clips and the new volume must have arrived first.
        QCOMPARE(m_host.appels, QStringList({ QStringLiteral("set"), QStringLiteral("vol") }));
        const ReglagesPrefs& r = m_host.reglages;
        QCOMPARE(r.ModeDistrib, QList<qint16>({ 0, 2, 4 }));
        QCOMPARE(r.PosTasCartes, QList<qint16>({ 0 }));
        QVERIFY(r.ChJeuDemar);
        // Not clicked here: it was ticked from the start and keeps its tick when the option above
        // it goes on.
        QVERIFY(r.GroupDemar);
        QVERIFY(!r.DistribAuto);
        QVERIFY(r.DistribRecto);
        QVERIFY(!r.AutoCheckUpdt);
        QCOMPARE(r.NbPasAnimDistrib, qint16(3));
        QCOMPARE(r.NbPasAnimCartes, qint16(40));
        QCOMPARE(r.PausePairTrouv, qint16(10));
        QCOMPARE(r.PausePairNonTv, qint16(189));
        QCOMPARE(r.VolSon, qint16(0));
        QCOMPARE(r.DefTailleTextCartes, qint16(19));
        QCOMPARE(r.SonPath[0], QStringLiteral("Par défaut"));
        QCOMPARE(r.Son[0], Impatient());
        QCOMPARE(r.SonPath[1], QStringLiteral("\\Sons\\Lien.wav"));
        // The setting keeps the link's own name, while the clip is opened from the file it leads
        // to.
        QCOMPARE(r.Son[1]->filePath(), son(QStringLiteral("Gong.wav")));
        QCOMPARE(r.SonPath[2], QStringLiteral("\\Sons\\cloche.mp3"));
        QCOMPARE(r.Son[2]->filePath(), son(QStringLiteral("cloche.mp3")));
        for (const auto& clip : r.Son)
            QCOMPARE(clip->volume(), 0);

        QVERIFY(!w->isVisible());
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(m_host.listeCartes && m_host.boutonReset);
        // The window hides at once but is deleted later, from the event loop, so the check has to
        // wait.
        QTRY_VERIFY(m_window.isNull());
    }

    void ok_withAnUnusableFileGivesTheBuiltInSoundSilently()
    {
        testsupport::writeFile(son(QStringLiteral("Bref.wav")), testsupport::wavBytes(20));
        WinPrefs* w = ouvrir();
        const int ligne = w->PopupSon(0)->findText(QStringLiteral("Bref"));
        // The file is still there and the preview works; it disappears only afterwards, so Ok is
        // the first to meet the problem.
        w->PopupSon(0)->setCurrentIndex(ligne);
        apresGarde();
        QVERIFY(QFile::remove(son(QStringLiteral("Bref.wav"))));
        const int beepsAvant = m_beeper.count;
        const int jouesAvant = joues().size();
        w->PushButtOk()->click();
        // The reference falls back along with the clip, so the missing file is not stored again.
        QCOMPARE(m_host.reglages.SonPath[0], QStringLiteral("Par défaut"));
        QCOMPARE(m_host.reglages.Son[0], Impatient());
        QCOMPARE(m_beeper.count.load(), beepsAvant);
        QCOMPARE(joues().size(), jouesAvant);
    }

    void ok_withNoRowChosenKeepsTheSlotsSound()
    {
        // Opened directly, because no row offers this extension.
        const platform::SoundRef vieux = platform::sounds().open(son(QStringLiteral("Vieux.ogg")));
        m_host.reglages.SonPath[1] = QStringLiteral("\\Sons\\Vieux.ogg");
        m_host.reglages.Son[1] = vieux;
        WinPrefs* w = ouvrir();
        // No row is selected, which is how Ok can tell "leave this slot alone" from the default
        // row 0.
        QCOMPARE(w->PopupSon(1)->currentIndex(), -1);
        w->PushButtOk()->click();
        QCOMPARE(m_host.reglages.SonPath[1], QStringLiteral("\\Sons\\Vieux.ogg"));
        // The very same clip must remain, not a new one opened from the same file.
        QCOMPARE(m_host.reglages.Son[1], vieux);
    }

    void cancel_changesNothing()
    {
        const ReglagesPrefs avant = m_host.reglages;
        // Kept as a number, since a clip is reached through a handle and a change of volume could
        // show through the copied settings too.
        const int volumeAvant = avant.Son[0]->volume();
        WinPrefs* w = ouvrir();
        w->CheckBoxTas(8)->click();
        w->CheckBoxChJeuDem()->click();
        w->SliderVol()->setValue(3);
        w->SliderAnimCartes()->setValue(30);
        w->PopupSon(0)->setCurrentIndex(4);

        // A close that is not an answer is refused with a beep.
        QVERIFY(!w->close());
        // The refusal must not count as Cancel: the window stays open with its edits, and the real
        // answer follows.
        QCOMPARE(m_beeper.count.load(), 1);
        QVERIFY(w->isVisible());

        w->PushButtAnnuler()->click();
        // Neither call was made, so the slider moved to 3 did not touch the volume of the clips.
        QVERIFY(m_host.appels.isEmpty());
        QCOMPARE(m_host.reglages.PosTasCartes, avant.PosTasCartes);
        QCOMPARE(m_host.reglages.SonPath, avant.SonPath);
        QCOMPARE(m_host.reglages.Son[0]->volume(), volumeAvant);
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(m_host.listeCartes && m_host.boutonReset);
        QTRY_VERIFY(m_window.isNull());

        // The next opening starts afresh from the settings.
        WinPrefs* w2 = ouvrir();
        // Box 8 was ticked in the first window's working copy only; the host still has the
        // original settings.
        QCOMPARE(w2->TempPosTasCartes, QList<qint16>({ 0, 4 }));
        QVERIFY(!w2->CheckBoxTas(8)->isChecked());
    }

    void escape_cancels()
    {
        WinPrefs* w = ouvrir();
        w->SliderVol()->setValue(3);
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QVERIFY(m_host.appels.isEmpty());
    }

    void roundTrip_changesComeBackAtTheNextStart()
    {
        QTemporaryDir dossierPref;
        const QString programme = QCoreApplication::applicationDirPath();
        PrefsJeu prefs;
        // Date and letters are filled in before reading, here and again for the second start.
        prefs.DateDuJour = QDateTime::currentDateTime();
        prefs.CharTouches = InitCharTouches(QStringLiteral("fr"));
        PrefsLire(prefs, dossierPref.path(), programme);
        m_host.reglages = reglagesDe(prefs, m_sons);

        WinPrefs* w = ouvrir();
        // Clicks toggle, so this test counts on boxes 3 and 8 and the face-up option being
        // unticked in the settings just read.
        w->CheckBoxDistrib(3)->click();
        w->CheckBoxTas(8)->click();
        w->CheckBoxDistribRecto()->click();
        w->SliderPausePairNonTv()->setValue(77);
        w->SliderVol()->setValue(12);
        w->PopupTailleTextCartes()->setCurrentIndex(5);
        w->PopupSon(2)->setCurrentIndex(3); // Gong.aif
        w->PushButtOk()->click();

        // Quit: the settings go into the preferences file.
        versPrefs(m_host.reglages, prefs);
        // The write must report success; otherwise the second start would be reading something
        // else than these changes.
        QCOMPARE(PrefsSauver(prefs, dossierPref.path(), programme), EcriturePrefs::Ecrite);
        QTRY_VERIFY(m_window.isNull());

        // Start again from the file alone.
        PrefsJeu relu;
        relu.DateDuJour = QDateTime::currentDateTime();
        relu.CharTouches = InitCharTouches(QStringLiteral("fr"));
        PrefsLire(relu, dossierPref.path(), programme);
        // A new host drops all that was held in memory, so the second window can show only what
        // came through the file.
        m_host = HostDouble();
        m_host.sons = QFileInfo(m_sons);
        m_host.reglages = reglagesDe(relu, m_sons);
        // The file holds the reference alone, so this clip was found and opened again from it, and
        // it is the aif, not its twin.
        QCOMPARE(m_host.reglages.Son[2]->filePath(), son(QStringLiteral("Gong.aif")));

        WinPrefs* w2 = ouvrir();
        QVERIFY(w2->CheckBoxDistrib(3)->isChecked());
        QVERIFY(w2->CheckBoxTas(8)->isChecked());
        QVERIFY(w2->CheckBoxDistribRecto()->isChecked());
        QCOMPARE(w2->StaticTextPausePairNonTv()->text(), QStringLiteral("077"));
        QCOMPARE(w2->SliderVol()->value(), 12);
        QCOMPARE(w2->PopupTailleTextCartes()->currentText(), QStringLiteral("14"));
        QCOMPARE(w2->PopupSon(2)->currentText(), QStringLiteral("Gong.aif"));
    }

    void fullRoundTrip_startChangeQuitStartAgain()
    {
        testsupport::FakeScreen ecran;
        QTemporaryDir racine;
        QVERIFY(QDir().mkpath(racine.filePath(QStringLiteral("config"))));
        QVERIFY(QDir().mkpath(racine.filePath(QStringLiteral("BrindlexSupp/DurazEdezi/Classic"))));
        QVERIFY(QDir().mkpath(racine.filePath(QStringLiteral("BrindlexSupp/Sons"))));
        // Gives the lists a row after the default one, which the choice of row 1 below depends on.
        testsupport::writeFile(racine.filePath(QStringLiteral("BrindlexSupp/Sons/Cor.wav")), testsupport::wavBytes(40));
        App* a = app();
        QVERIFY(a != nullptr);

        QStringList journal;
        auto w = std::make_unique<WinMain>();
        demarrer(*w, racine.path(), journal);
        // The deal comes only after the posted end of loading, so the event loop has to run before
        // it appears.
        QTRY_VERIFY(journal.contains(QStringLiteral("deal")));
        Fncts::DrapMenu = true; // the deal is over

        // From here on the window talks to the real main window through this adapter, not to the
        // double.
        WinMainPrefsHost hote(w.get());
        setPrefsHost(&hote);
        WinPrefs* prefs = ouvrir();
        prefs->CheckBoxDistrib(4)->click();
        prefs->CheckBoxTas(2)->click();
        // The starting values of this option and of the update check are not fixed by the test, so
        // they are noted and later compared with their opposites.
        const bool autoAvant = w->DistribAuto;
        prefs->CheckBoxDistribAuto()->click();
        prefs->SliderAnimDistrib()->setValue(33);
        prefs->SliderPausePairTrouv()->setValue(150);
        prefs->SliderVol()->setValue(25);
        prefs->PopupTailleTextCartes()->setCurrentIndex(8);
        const bool majAvant = a->AutoCheckUpdt;
        prefs->CheckBoxAutoUpdt()->click();
        QVERIFY(prefs->PopupSon(1)->count() > 1);
        prefs->PopupSon(1)->setCurrentIndex(1);
        // The row's text may lack the extension, so the file name is asked of the window and not
        // read from the list.
        const QString fichier = prefs->FichierLigneSon(1, 1);
        const QString chemin = QDir(a->DossierSons.absoluteFilePath()).filePath(fichier);

        // The letters, confirmed in their own dialog.
        QTimer::singleShot(0, this, [] {
            WinClavier* clavier = winClavier();
            // Set up before the checks: a failing QVERIFY returns from this function at once, and
            // the dialog must not be left open then.
            const testsupport::ModalCloser closer(clavier);
            QVERIFY(clavier != nullptr);
            clavier->ChampTouche(0)->setText(QStringLiteral("0"));
            // QLineEdit reports textEdited for typing but not for setText, so the handler is
            // called by hand.
            clavier->ChampTouche_TextEdited(0, QStringLiteral("0"));
            clavier->PushButtOk()->click();
        });
        // The timer above had to be set first, because it answers the dialog this click opens.
        prefs->PushButtClavier()->click();
        prefs->PushButtOk()->click();

        // Applied to the game at once.
        QVERIFY(w->ModeDistrib.contains(4));
        QVERIFY(w->PosTasCartes.contains(2));
        // The casts give both sides the same type, which QCOMPARE requires.
        QCOMPARE(qint16(w->NbPasAnimDistrib), qint16(33));
        QCOMPARE(qint16(w->VolSon), qint16(25));
        QCOMPARE(w->SonPath[1], QStringLiteral("\\Sons\\") + fichier);
        QCOMPARE(w->Son[1]->filePath(), chemin);
        QCOMPARE(w->Son[1]->volume(), 25);
        QCOMPARE(a->CharTouches.value(0), QStringLiteral("0"));
        QCOMPARE(a->AutoCheckUpdt, !majAvant);
        // The adapter refers to the main window about to be closed, so the double takes its place
        // again first.
        setPrefsHost(&m_host);

        // Quit: the preferences are written.
        QVERIFY(Fncts::DrapMenu);
        testsupport::closeAndQuit(*w);
        QVERIFY(journal.contains(QStringLiteral("exit")));
        QTRY_VERIFY(m_window.isNull());
        // The first window is destroyed before the second is built, so the two do not share the
        // application.
        w.reset();

        // Start again: everything comes back from the file.
        a->CharTouches.clear();
        // The application object outlives the restart. Its letters are emptied and this option is
        // put back to its old value, so the new ones can come only from the file.
        a->AutoCheckUpdt = majAvant;
        // Flags left over from the first run are lowered by hand for the same reason: a real
        // second start would begin with a new application.
        a->DrapOkQuit = false;
        a->InitProg = false;
        QStringList journal2;
        auto w2 = std::make_unique<WinMain>();
        demarrer(*w2, racine.path(), journal2);
        QVERIFY(!journal2.contains(QStringLiteral("about"))); // not a first start
        // Checked without waiting for the deal: the settings must be there as soon as the start-up
        // call returns.
        QVERIFY(w2->ModeDistrib.contains(4));
        QVERIFY(w2->PosTasCartes.contains(2));
        QCOMPARE(bool(w2->DistribAuto), !autoAvant);
        QCOMPARE(qint16(w2->NbPasAnimDistrib), qint16(33));
        QCOMPARE(qint16(w2->PausePairTrouv), qint16(150));
        // The row chosen was index 8, which is size 17.
        QCOMPARE(qint16(w2->DefTailleTextCartes), qint16(17));
        QCOMPARE(qint16(w2->VolSon), qint16(25));
        QCOMPARE(w2->SonPath[1], QStringLiteral("\\Sons\\") + fichier);
        QCOMPARE(w2->Son[1]->filePath(), chemin);
        QCOMPARE(a->CharTouches.value(0), QStringLiteral("0"));
        QCOMPARE(a->AutoCheckUpdt, !majAvant);
    }
};

int main(int argc, char** argv)
{
    // Comes before the application object is built, so that what it sets up is in place when Qt
    // starts.
    testsupport::prepareEnvironment();
    // The game's own application object: the round trip runs the real
    // start-up and quit of the main window.
    TestApp application(argc, argv);
    g_app = &application;
    // Created after the application and so destroyed before it, which matters for a fixture that
    // can hold a window.
    TestWinPrefs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_winprefs.moc"
