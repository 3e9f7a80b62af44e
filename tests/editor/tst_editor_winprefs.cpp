// The editor's preferences dialog: its opening from the settings, the choice
// of a games root, Cancel and Escape, and what OK applies.

#include "app/App.h"
#include "app/PrefsWindow.h"
#include "app/WinPrefs.h"
#include "CardGameFormat.h"
#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "PlatformDoubles.h"
#include "TextCardRenderer.h"
#include "TextCardWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace bdxcreator;

namespace {

// The main window's side: a plain widget for its place, the card settings,
// and the text-card writer and renderer as the window uses them.
class FenetreFactice final : public WindowHost, public PrefsWindow, public PrefsDialogWindow
{
public:
    // Never shown; it lends the dialog a position and a size to be placed against.
    QWidget widget;
    // The default text size. A card whose own size is 0 is drawn at this one.
    qint16 defTaille = 10;
    QString typ1;
    QString typ2;
    CarteTexte carte1;
    CarteTexte carte2;
    QImage img1;
    QImage img2;
    // Names of the calls the tests ask about, in the order they came. Most overrides record
    // nothing.
    QStringList appels;
    // Stays at -1 until armerTimerAct() is called, so a test can tell a timer that was not armed
    // from one armed with any real period.
    int timerAct = -1;

    QWidget* hostWidget() override { return &widget; }
    QString NomJeuCour() const override { return {}; }
    QString TypCart1() const override { return typ1; }
    int PopupCartesIndex() const override { return -1; }
    bool DrapSauverCart1() const override { return false; }
    bool DrapSauverCart2() const override { return false; }
    bool ChBoxImgC1PropValue() const override { return false; }
    bool BevButtEditTxtValue() const override { return false; }
    // Logged under another name than the method's own; ok_appliesANewRoot looks for this string.
    void applyControlStates(const std::vector<ControlState>&) override { appels << QStringLiteral("EnableMenuBoutons"); }
    bool PushButtOuvFichEnabled() const override { return false; }
    bool PushButtSauvFichEnabled() const override { return false; }
    bool VrifCartesSauvees() override { return true; }
    void ActOuvrF() override {}
    void ActSauvF() override {}
    void EnvoyerVerMaJ() override {}
    void closeWindow() override {}

    QPoint placeFenetre() const override { return widget.pos(); }
    QSize tailleFenetre() const override { return widget.size(); }
    void deplacerFenetre(const QPoint& p) override { widget.move(p); }
    qint16 DefTailleTextCartes() const override { return defTaille; }
    void setDefTailleTextCartes(qint16 t) override { defTaille = t; }
    void setNomJeuCour(const QString&) override {}
    QColor CoulFondCanv() const override { return Qt::white; }
    void setCouleurFondLue(const QString&) override {}
    QString TypCart2() const override { return typ2; }
    CarteTexte Carte1() const override { return carte1; }
    CarteTexte Carte2() const override { return carte2; }
    void MisEnFormTxtAreaC1() override { appels << QStringLiteral("MisEnFormTxtAreaC1"); }
    // Writes the card's size, centring and title line into the header of the text-card format, so
    // that rendu() can read them back out of the text alone. A size of 0 is passed on unchanged,
    // which leaves the choice to the default.
    QString FaireFtext(const CarteTexte& c) override
    {
        common::TextCardHeader entete;
        entete.size = c.Taille;
        entete.centred = c.Centre;
        entete.titleLine = c.Titre;
        return common::textCardFileText(c.Texte, entete, true, true);
    }
    // Draws with the default size in force at the time of the call, so the dialog must have stored
    // the new default before it asks for a drawing.
    QImage FaireCtext(const QString& texte) override
    {
        appels << QStringLiteral("FaireCtext");
        return rendu(texte, defTaille);
    }
    void setImgCarte1(const QImage& image) override { img1 = image; }
    void setImgCarte2(const QImage& image) override { img2 = image; }
    void armerTimerAct(int periode) override { timerAct = periode; }

    // Static and without a log entry, so a test can draw its expected image without adding to
    // appels. The values parsed from the text go into locals that are dropped; just the picture
    // drawn on the white card is returned.
    static QImage rendu(const QString& texte, int taileDefaut)
    {
        qint16 taille = 0;
        bool centre = false;
        bool titre = false;
        QColor couleur;
        QString ligneTitre;
        QString corps;
        QImage blanche(100, 142, QImage::Format_ARGB32);
        blanche.fill(Qt::white);
        return common::FaireCtext(taille, centre, titre, couleur, ligneTitre, corps, texte, blanche, taileDefaut);
    }
};

} // namespace

// Drives the real dialog against doubles of the screen, the dialogs, the beeper, the keyboard and
// the launcher. App is shared by all tests, so init() puts back each of its settings that a test
// here changes.
class TestWinPrefs : public QObject
{
    Q_OBJECT

    App* m_app = nullptr;
    // Held by pointer so that init() can build a fresh set for each test and cleanup() can take it
    // down in a chosen order.
    std::unique_ptr<FenetreFactice> m_fenetre;
    std::unique_ptr<testsupport::FakeScreen> m_ecran;
    std::unique_ptr<testsupport::ScriptedDialogs> m_dialogs;
    std::unique_ptr<testsupport::CountingBeeper> m_beeper;
    std::unique_ptr<testsupport::FakeKeys> m_touches;
    std::unique_ptr<testsupport::RecordingLauncher> m_lanceur;
    std::unique_ptr<QTemporaryDir> m_dossiers;
    // A QPointer turns null when the dialog is deleted elsewhere, which keeps cleanup() from
    // deleting it a second time.
    QPointer<WinPrefs> m_dialogue;

    // Creates the folder under the temporary one, or accepts it if it exists, and returns the
    // cleaned path so that it can be compared as a string with absoluteFilePath().
    QString dossier(const QString& nom) const
    {
        QDir(m_dossiers->path()).mkpath(nom);
        return QDir::cleanPath(m_dossiers->filePath(nom));
    }

    // The dialog shown (not modally: its buttons are pressed by the test).
    WinPrefs* ouvrir()
    {
        // Remembered in the member so that cleanup() deletes the dialog even when a check fails
        // and leaves the test early.
        m_dialogue = winPrefs();
        m_dialogue->show();
        return m_dialogue;
    }

private slots:
    // Sets a known start: an existing games root, no export folder, the program initialised,
    // nothing posted in ThrPt1, and the menus flag on. Tests that need something else change it
    // before they open the dialog.
    void init()
    {
        m_app = app();
        m_fenetre = std::make_unique<FenetreFactice>();
        // The expected positions of the opening test are worked out from this width of 940.
        m_fenetre->widget.setGeometry(20, 60, 940, 758);
        m_app->setWindowHost(m_fenetre.get());
        m_ecran = std::make_unique<testsupport::FakeScreen>();
        m_dialogs = std::make_unique<testsupport::ScriptedDialogs>();
        m_beeper = std::make_unique<testsupport::CountingBeeper>();
        m_touches = std::make_unique<testsupport::FakeKeys>();
        m_lanceur = std::make_unique<testsupport::RecordingLauncher>();
        m_dossiers = std::make_unique<QTemporaryDir>();
        m_app->DossJeux = QFileInfo(dossier(QStringLiteral("Jeux")));
        m_app->DossImpExp = QFileInfo();
        m_app->initProg = true;
        m_app->ThrPt1 = QString();
        m_app->AutoCreDossJ = true;
        m_app->AutoCheckUpdt = false;
        // Starts as true so that both its clearing on opening and its return on closing can be
        // seen.
        Fncts::DrapMenu = true;
    }

    // Each double puts the Qt service back when it goes.
    void cleanup()
    {
        // Deleting null does nothing, so tests whose dialog is already gone need no special case.
        // The dialog goes first, while the host and the doubles it may use are still there.
        delete m_dialogue.data();
        // Has to come before m_fenetre is destroyed, or App would be left holding a pointer to a
        // dead host.
        m_app->setWindowHost(nullptr);
        // The doubles go in the reverse of the order in which init() made them, so that what each
        // one put aside is restored as in nested scopes.
        m_lanceur.reset();
        m_touches.reset();
        m_beeper.reset();
        m_dialogs.reset();
        m_ecran.reset();
        m_fenetre.reset();
        m_dossiers.reset();
    }

    // The dialog is 400 wide and is centred on the 940 of the main window, 30 below its top: 20 +
    // (940 - 400) / 2 = 290 and 60 + 30 = 90. From x 1500 the result 1770 is held to 1920 - 400 =
    // 1520, and from -600 the result -330 is held to 0. On a screen 300 wide the right-hand limit,
    // 300 - 400 = -100, wins over 0.
    void opening_placesTheDialogOverTheMainWindow_data()
    {
        QTest::addColumn<QPoint>("principale");
        QTest::addColumn<int>("ecran");
        QTest::addColumn<QPoint>("attendue");
        QTest::newRow("20,60") << QPoint(20, 60) << 1920 << QPoint(290, 90);
        QTest::newRow("past the right edge") << QPoint(1500, 60) << 1920 << QPoint(1520, 90);
        QTest::newRow("left of the screen") << QPoint(-600, 200) << 1920 << QPoint(0, 230);
        QTest::newRow("screen narrower than the dialog") << QPoint(0, 0) << 300 << QPoint(-100, 30);
    }

    // Besides the place, opening must mark the dialog as the movable modal one and clear the menus
    // flag, which the closing tests then expect back.
    void opening_placesTheDialogOverTheMainWindow()
    {
        QFETCH(QPoint, principale);
        QFETCH(int, ecran);
        QFETCH(QPoint, attendue);
        m_ecran->screenSize = QSize(ecran, 1080);
        m_fenetre->widget.move(principale);
        QCOMPARE(ouvrir()->pos(), attendue);
        QVERIFY(m_dialogue->DrapMovableModal);
        QVERIFY(!Fncts::DrapMenu);
        QCOMPARE(m_dialogue->size(), QSize(400, 256));
    }

    // The size list starts at 9, so size 12 is found as a row of its own. No row matches 25, and
    // the list must then show 19. A root that is set but does not exist gives the same label as no
    // root at all.
    void opening_showsTheSettings_data()
    {
        QTest::addColumn<QString>("racine"); // "ok", "none", "missing"
        QTest::addColumn<int>("taille");
        QTest::addColumn<QString>("rang");
        QTest::newRow("root, size 12") << "ok" << 12 << "12";
        QTest::newRow("no root") << "none" << 10 << "10";
        QTest::newRow("missing root, no row matches") << "missing" << 25 << "19";
    }

    // Opens the dialog on settings that differ from those of init() and reads them back from its
    // controls.
    void opening_showsTheSettings()
    {
        QFETCH(QString, racine);
        QFETCH(int, taille);
        QFETCH(QString, rang);
        if (racine == QLatin1String("none"))
            m_app->DossJeux = QFileInfo();
        else if (racine == QLatin1String("missing"))
            m_app->DossJeux = QFileInfo(m_dossiers->filePath(QStringLiteral("absent")));
        m_fenetre->defTaille = qint16(taille);
        // Both switches are the reverse of what init() sets, so the check boxes can match only by
        // reading the settings.
        m_app->AutoCreDossJ = false;
        m_app->AutoCheckUpdt = true;

        WinPrefs* d = ouvrir();
        // The path as the system writes it, not as the preferences file
        // stores it.
        const QString attendu = racine == QLatin1String("ok") ? dossier(QStringLiteral("Jeux")) + u'/' : QStringLiteral("…");
        QCOMPARE(d->StTextDossJeuxPath()->text(), attendu);
        QVERIFY(attendu == QStringLiteral("…") || (attendu.startsWith(u'/') && !attendu.contains(u'\\')));
        // The label shows "…" both for no root and for one that does not exist, but the working
        // copy must tell them apart: it is none just in the first case and keeps the path in the
        // second.
        QCOMPARE(Fncts::IsNone(d->TampDossJ), racine == QLatin1String("none"));
        QCOMPARE(d->PopupTailleTextCartes()->currentText(), rang);
        QVERIFY(!d->CheckBoxCreDossJ()->isChecked());
        QVERIFY(d->CheckBoxAutoUpdt()->isChecked());
        // A root that cannot be found is shown quietly; opening the dialog must not beep about it.
        QCOMPARE(m_beeper->count.load(), 0);
    }

    // Both ways of giving up must end alike, so the rows differ just in how the dialog is closed.
    void choosing_thenCancelOrEscape_changesNothing_data()
    {
        QTest::addColumn<bool>("echap");
        QTest::newRow("Annuler") << false;
        QTest::newRow("Escape") << true;
    }

    // Chooses folders, changes the size and a check box, then gives up. The choices may live in
    // the dialog's TampDossJ alone until OK is pressed.
    void choosing_thenCancelOrEscape_changesNothing()
    {
        QFETCH(bool, echap);
        const QFileInfo avant = m_app->DossJeux;
        const QString autre = dossier(QStringLiteral("Autre"));
        const QString troisieme = dossier(QStringLiteral("Troisième"));
        // The scripted answers are used up in order, one for each folder dialog; nullopt stands
        // for a dialog the user cancelled.
        m_dialogs->files = { autre, std::nullopt, troisieme };
        WinPrefs* d = ouvrir();

        d->PushButt_ChoiDossJeux()->click();
        QCOMPARE(d->StTextDossJeuxPath()->text(), autre + u'/');
        // A cancelled folder dialog keeps the first choice; it opened there.
        d->PushButt_ChoiDossJeux()->click();
        QCOMPARE(d->TampDossJ.absoluteFilePath(), autre);
        QCOMPARE(m_dialogs->fileDialogs.at(1).request.title,
                 QStringLiteral("Sélectionner le dossier qui contiendra les jeux de cartes :"));
        d->PushButt_ChoiDossJeux()->click();
        QCOMPARE(d->TampDossJ.absoluteFilePath(), troisieme);
        // The choice has been made and shown by now, yet App must still hold the old root.
        QCOMPARE(m_app->DossJeux.absoluteFilePath(), avant.absoluteFilePath());

        // Row 5 is size 14, which differs from the current 10, so a size applied by mistake would
        // show in defTaille below.
        d->PopupTailleTextCartes()->setCurrentIndex(5);
        d->CheckBoxAutoUpdt()->setChecked(true);
        if (echap)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            d->PushButtAnnuler()->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(m_app->DossJeux.absoluteFilePath(), avant.absoluteFilePath());
        QCOMPARE(m_fenetre->defTaille, qint16(10));
        QVERIFY(!m_app->AutoCheckUpdt);
        // The flag was true before opening and false while the dialog was open, so this shows that
        // leaving without OK puts it back too.
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(m_app->ThrPt1.isEmpty());
    }

    // A folder that the preferences file cannot store is refused with a beep
    // and a box naming it; a cancelled dialog says nothing. The working root
    // and its label stay as they were.
    void choosing_aFolderThatCannotBeKept_saysSo_data()
    {
        QTest::addColumn<QString>("nom"); // made in the temporary folder; "/" the root; empty: cancelled
        QTest::newRow("the root") << "/";
        QTest::newRow("backslash in the name") << "Jeux\\Anciens";
        QTest::newRow("control character in the name") << "Jeux\tAnciens";
        QTest::newRow("cancelled") << "";
    }

    // Tries one folder and follows the refusal through: the dialog's copy, the label, the beep,
    // the message box, and lastly OK, which must find nothing to apply.
    void choosing_aFolderThatCannotBeKept_saysSo()
    {
        QFETCH(QString, nom);
        const QString avant = m_app->DossJeux.absoluteFilePath();
        QString choisi;
        if (nom == QLatin1String("/"))
            choisi = QStringLiteral("/");
        else if (!nom.isEmpty())
            choisi = dossier(nom);
        // Makes sure that the oddly named folder really exists, so that its refusal comes from its
        // name and not from its absence.
        QVERIFY(choisi.isEmpty() || QFileInfo(choisi).isDir());
        m_dialogs->files = { choisi.isEmpty() ? std::nullopt : std::optional<QString>(choisi) };
        WinPrefs* d = ouvrir();
        // Read before the click so that the label can be compared with its own earlier text,
        // whatever form the path takes there.
        const QString etiquette = d->StTextDossJeuxPath()->text();

        d->PushButt_ChoiDossJeux()->click();
        QCOMPARE(m_dialogs->fileDialogs.size(), std::size_t { 1 });
        QCOMPARE(d->TampDossJ.absoluteFilePath(), avant);
        QCOMPARE(d->StTextDossJeuxPath()->text(), etiquette);
        if (choisi.isEmpty()) {
            // Cancelling is the user's own decision, so it must bring neither a box nor a beep,
            // unlike a refused folder.
            QVERIFY(m_dialogs->boxes.empty());
            QCOMPARE(m_beeper->count.load(), 0);
        } else {
            QCOMPARE(m_beeper->count.load(), 1);
            QCOMPARE(m_dialogs->boxes.size(), std::size_t { 1 });
            const platform::MessageBoxRequest& boite = m_dialogs->boxes.front().request;
            QCOMPARE(boite.message,
                     QStringLiteral("Le chemin de ce dossier ne peut pas être enregistré dans les préférences.\n")
                         + choisi);
            QCOMPARE(boite.icon, qint16(1));
            QCOMPARE(boite.actionCaption, QStringLiteral("Ok"));
            QVERIFY(boite.cancelCaption.isEmpty() && boite.alternateCaption.isEmpty());
        }

        // After a refusal OK still closes over the old root. Nothing may be posted, since the root
        // has not changed.
        d->PushButtOk()->click();
        QCOMPARE(m_app->DossJeux.absoluteFilePath(), avant);
        QVERIFY(m_app->ThrPt1.isEmpty());
    }

    // With Alt held, the same button shows the current root in the file manager instead of opening
    // the folder dialog.
    void altClick_revealsOrBeeps()
    {
        m_touches->setModifiers(Qt::AltModifier);
        WinPrefs* d = ouvrir();
        d->PushButt_ChoiDossJeux()->click();
        // The root is "Jeux" in the temporary folder. The folder handed to the launcher is the one
        // holding it, so that the root appears as an item there.
        QCOMPARE(m_lanceur->folders, QStringList { m_dossiers->path() });
        QVERIFY(m_dialogs->fileDialogs.empty());

        // With no root there is nothing to reveal: the press must beep, and the launcher's list
        // must stay at the single entry from before.
        d->TampDossJ = QFileInfo();
        d->PushButt_ChoiDossJeux()->click();
        QCOMPARE(m_beeper->count.load(), 1);
        QCOMPARE(m_lanceur->folders.size(), 1);
    }

    // close() returns false when the dialog ignores the close event. The dialog is to be left
    // through its buttons or Escape, so a close request must leave it open.
    void closeRequest_whileOpen_isRefusedWithABeep()
    {
        WinPrefs* d = ouvrir();
        QVERIFY(!d->close());
        QVERIFY(d->isVisible());
        QCOMPARE(m_beeper->count.load(), 1);
    }

    // The rows vary three things: whether the program is past its start-up, whether an export
    // folder is set already, and whether the chosen root is the current one.
    void ok_appliesANewRoot_data()
    {
        QTest::addColumn<bool>("initProg");
        QTest::addColumn<bool>("impExpDeja");
        QTest::addColumn<bool>("memeRacine");
        QTest::newRow("from the menu") << true << false << false;
        QTest::newRow("from the menu, export folder set") << true << true << false;
        QTest::newRow("at start-up") << false << false << false;
        QTest::newRow("the same root") << true << false << true;
    }

    // The new root is stored in all rows, but the menu rebuild is posted just when the program is
    // initialised and the root really changed. At start-up the root and the export folder change
    // with nothing posted.
    void ok_appliesANewRoot()
    {
        QFETCH(bool, initProg);
        QFETCH(bool, impExpDeja);
        QFETCH(bool, memeRacine);
        const QString ancien = m_app->DossJeux.absoluteFilePath();
        const QString nouveau = memeRacine ? ancien : dossier(QStringLiteral("Nouveau"));
        const QString impExp = dossier(QStringLiteral("Export"));
        m_app->initProg = initProg;
        if (impExpDeja)
            m_app->DossImpExp = QFileInfo(impExp);
        m_dialogs->files = { nouveau };

        WinPrefs* d = ouvrir();
        d->PushButt_ChoiDossJeux()->click();
        d->CheckBoxCreDossJ()->setChecked(false);
        d->PushButtOk()->click();

        QVERIFY(!d->isVisible());
        QCOMPARE(m_app->DossJeux.absoluteFilePath(), nouveau);
        // An export folder already set is kept. Otherwise the old root takes its place, except
        // when the root stays the same, where it remains unset.
        const QString impExpAttendu = impExpDeja ? impExp : (memeRacine ? QString() : ancien);
        QCOMPARE(m_app->DossImpExp.absoluteFilePath(), impExpAttendu);
        // The posted work shows in four places that must agree: the name in ThrPt1, the timer
        // armed with 10, initProg cleared, and the controls updated.
        const bool poste = initProg && !memeRacine;
        QCOMPARE(m_app->ThrPt1.value(), poste ? QStringLiteral("FairePopMjeux") : QString());
        QCOMPARE(m_fenetre->timerAct, poste ? 10 : -1);
        // A posted rebuild clears initProg. At start-up it was false already, and with the same
        // root it stays true.
        QCOMPARE(m_app->initProg, initProg && !poste);
        QCOMPARE(m_fenetre->appels.contains(QStringLiteral("EnableMenuBoutons")), poste);
        QVERIFY(!m_app->AutoCreDossJ);
        // The menus flag goes back to what it was when the dialog opened.
        QVERIFY(Fncts::DrapMenu);
    }

    // OK with no root and no choice made must leave both folders unset and post nothing, rather
    // than store an empty path as a root.
    void ok_withoutAUsableChoice_keepsTheRoot()
    {
        m_app->DossJeux = QFileInfo();
        WinPrefs* d = ouvrir();
        QCOMPARE(d->StTextDossJeuxPath()->text(), QStringLiteral("…"));
        d->PushButtOk()->click();
        QVERIFY(Fncts::IsNone(m_app->DossJeux));
        QVERIFY(Fncts::IsNone(m_app->DossImpExp));
        QVERIFY(m_app->ThrPt1.isEmpty());
    }

    // Row r of the size list means size r + 9, so row 5 is 14 and row 1 is the current 10. A card
    // without a size of its own is drawn at the new default, 14, while one with size 20 stays at
    // 20. A picture card is not redrawn, and choosing the size already in force redraws nothing.
    void ok_newSize_redrawsTheTextCards_data()
    {
        QTest::addColumn<QString>("typ1");
        QTest::addColumn<int>("taille1");
        QTest::addColumn<QString>("typ2");
        QTest::addColumn<int>("rang");
        QTest::addColumn<int>("dessin1"); // size card 1 is drawn at, 0: not drawn
        QTest::addColumn<int>("dessin2");
        QTest::newRow("card 1 text, size 0") << "CarteTypeTxt" << 0 << "" << 5 << 14 << 0;
        QTest::newRow("card 1 text, size 20") << "CarteTypeTxt" << 20 << "" << 5 << 20 << 0;
        QTest::newRow("card 1 picture, card 2 text") << "CarteTypeImg" << 0 << "CarteTypeTxt" << 5 << 0 << 14;
        QTest::newRow("size unchanged") << "CarteTypeTxt" << 0 << "CarteTypeTxt" << 1 << 0 << 0;
    }

    // The images set on the host are null until the dialog redraws a card, so a null image is the
    // proof that the card was left alone.
    void ok_newSize_redrawsTheTextCards()
    {
        QFETCH(QString, typ1);
        QFETCH(int, taille1);
        QFETCH(QString, typ2);
        QFETCH(int, rang);
        QFETCH(int, dessin1);
        QFETCH(int, dessin2);
        m_fenetre->typ1 = typ1;
        m_fenetre->typ2 = typ2;
        // The carriage return parts the title from the body. Card 1 takes its size from the row,
        // while card 2 has none and follows the default.
        m_fenetre->carte1 = { QStringLiteral("Hibou\rLe chant de la nuit"), qint16(taille1), false, true, QColor() };
        m_fenetre->carte2 = { QStringLiteral("Chouette\rBlanche"), 0, true, false, QColor() };

        WinPrefs* d = ouvrir();
        d->PopupTailleTextCartes()->setCurrentIndex(rang);
        d->PushButtOk()->click();

        QCOMPARE(m_fenetre->defTaille, qint16(rang + 9));
        // The text area shows card 1, so it is formatted again just when that card is redrawn.
        QCOMPARE(m_fenetre->appels.contains(QStringLiteral("MisEnFormTxtAreaC1")), dessin1 != 0);
        // Builds the expected picture by another route: the size is written into the card and the
        // old default of 10 is passed along. The two pictures agree only if the dialog's drawing
        // really used the size named in the row.
        const auto attendue = [this](const CarteTexte& c, int taille) {
            CarteTexte explicite = c;
            explicite.Taille = qint16(taille);
            return FenetreFactice::rendu(m_fenetre->FaireFtext(explicite), 10);
        };
        QCOMPARE(m_fenetre->img1.isNull(), dessin1 == 0);
        if (dessin1)
            QCOMPARE(m_fenetre->img1, attendue(m_fenetre->carte1, dessin1));
        QCOMPARE(m_fenetre->img2.isNull(), dessin2 == 0);
        if (dessin2)
            QCOMPARE(m_fenetre->img2, attendue(m_fenetre->carte2, dessin2));
    }

    // Runs the dialog through the menu command, which does not return until the dialog is closed.
    void menuCommand_showsTheDialogModallyAndANewOneEachTime()
    {
        const QString nouveau = dossier(QStringLiteral("Nouveau"));
        m_dialogs->files = { nouveau };
        QPointer<WinPrefs> premier;
        // showWinPrefs() blocks in its own event loop, so the presses are queued beforehand and
        // run inside that loop. The captured pointer outlives the call because it is a local of
        // this slot.
        QTimer::singleShot(0, m_app, [&premier] {
            premier = winPrefs();
            premier->PushButt_ChoiDossJeux()->click();
            premier->PushButtOk()->click();
        });
        showWinPrefs();
        QCOMPARE(m_app->DossJeux.absoluteFilePath(), nouveau);
        QCOMPARE(m_app->ThrPt1.value(), QStringLiteral("FairePopMjeux"));
        // A later request must not hand back the dialog just closed: either that one has been
        // deleted, and the QPointer is null, or the new pointer differs.
        QVERIFY(winPrefs() != premier.data() || premier.isNull());
        // Passes the new dialog to cleanup(), which would otherwise not know of it.
        m_dialogue = winPrefs();
    }
};

// App has to exist before the first init(), which fetches it through app(). As the first local it
// also outlives the test object.
int main(int argc, char** argv)
{
    App application(argc, argv);
    TestWinPrefs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_winprefs.moc"
