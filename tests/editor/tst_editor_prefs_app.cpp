// The application object's preferences: App.PrefsCharger and App.PrefsSauver
// over a stand-in main window, from one run to the next.

#include "app/App.h"
#include "app/EditorPrefs.h"
#include "app/PrefsWindow.h"
#include "FakeWindowHost.h"
#include "Fncts/Paths.h"
#include "FolderFixtures.h"
#include "PlatformDoubles.h"

#include <QtTest>

using namespace bdxcreator;

namespace {

// The main window's side: its place and the settings it holds.
class FenetreFactice final : public FakeWindowHost, public PrefsWindow
{
public:
    // Differs from the 20,60 that a first start sets, so a test can tell a placed window from an
    // untouched one.
    QPoint place { 5, 5 };
    QSize taille { 940, 758 };
    qint16 taille_texte = 0;
    QString nom;
    // The marker separates a setter that was never called from one called with an empty string,
    // which is what a first start passes.
    QString couleurLue = QStringLiteral("<none>");
    QColor couleur = Qt::white;
    int deplacements = 0;

    QString NomJeuCour() const override { return nom; }

    QPoint placeFenetre() const override { return place; }
    QSize tailleFenetre() const override { return taille; }
    void deplacerFenetre(const QPoint& p) override
    {
        place = p;
        ++deplacements;
    }
    qint16 DefTailleTextCartes() const override { return taille_texte; }
    void setDefTailleTextCartes(qint16 t) override { taille_texte = t; }
    void setNomJeuCour(const QString& n) override { nom = n; }
    QColor CoulFondCanv() const override { return couleur; }
    // Keeps the text as received and leaves couleur alone, so a colour that was read never reaches
    // the value CoulFondCanv gives back.
    void setCouleurFondLue(const QString& texte) override { couleurLue = texte; }
};

} // namespace

// All the tests share one App; init gives it a fresh window, doubles and preferences folder, and
// cleanup detaches them.
class TestEditorPrefsApp : public QObject
{
    Q_OBJECT

    App* m_app = nullptr;
    FenetreFactice m_fenetre;
    std::unique_ptr<testsupport::FakeScreen> m_ecran;
    std::unique_ptr<testsupport::ScriptedDialogs> m_dialogs;
    std::unique_ptr<testsupport::CountingBeeper> m_beeper;
    std::unique_ptr<QTemporaryDir> m_pref;

    // Valid only between init and cleanup, while m_pref holds a folder.
    QString fichier() const { return m_pref->filePath(QLatin1String(kNomFichierPrefsEditeur)); }

private slots:
    void init()
    {
        m_app = app();
        QVERIFY(m_app);
        // Assigning over the member resets its fields but keeps its address, which is what the
        // application is given next.
        m_fenetre = FenetreFactice();
        m_app->setWindowHost(&m_fenetre);
        m_ecran = std::make_unique<testsupport::FakeScreen>();
        m_dialogs = std::make_unique<testsupport::ScriptedDialogs>();
        m_beeper = std::make_unique<testsupport::CountingBeeper>();
        m_pref = std::make_unique<QTemporaryDir>();
        m_app->DossierPref = QFileInfo(m_pref->path());
        // A fixed date with no milliseconds lets the written line be compared as exact text, and
        // survives being read back.
        m_app->DateDuJour = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 2));
    }

    // Each double puts the Qt service back when it goes: they go before the
    // next test installs its own.
    void cleanup()
    {
        m_app->setWindowHost(nullptr);
        m_beeper.reset();
        m_dialogs.reset();
        m_ecran.reset();
        m_pref.reset();
    }

    void firstStart_defaultsThenElevenLinesAtQuit()
    {
        // True here, with no file present, and for the unreadable one below; false once a file has
        // been read, even one full of junk.
        QVERIFY(m_app->PrefsCharger());
        QCOMPARE(m_fenetre.place, QPoint(20, 60));
        QCOMPARE(m_fenetre.taille_texte, qint16(10));
        QCOMPARE(m_fenetre.couleurLue, QString());
        QVERIFY(m_app->AutoCreDossJ);
        QVERIFY(!m_app->AutoCheckUpdt);
        QCOMPARE(m_app->DateDerLaunch, m_app->DateDuJour);
        // Loading alone creates no file; only PrefsSauver writes it.
        QVERIFY(!QFileInfo::exists(fichier()));

        m_fenetre.place = QPoint(130, 90);
        m_app->PrefsSauver();
        const QByteArray ecrit = testsupport::fileBytes(fichier());
        QCOMPARE(ecrit.count('\n'), 11);
        QVERIFY(ecrit.startsWith("Date Launch :@: 2026-03-07 09:05:02\n"));
        QVERIFY(ecrit.contains("\nFenetre WinMain :@: 130,90\n"));
        // The double's own white, not the empty text passed at loading.
        QVERIFY(ecrit.contains("\nCouleur Fond :@: &cFFFFFF00\n"));
        QCOMPARE(m_beeper->count.load(), 0);
    }

    void randomBytesAndValidLines_keptAndRewritten()
    {
        QByteArray contenu;
        // A fixed seed gives the same bytes on each run. The product wraps at 32 bits and the top
        // byte is kept: the first step gives 1178692198, whose top byte is 70.
        quint32 graine = 99;
        for (int i = 0; i < 3000; ++i) {
            graine = graine * 1664525u + 1013904223u;
            contenu += char(graine >> 24);
        }
        // The leading newline closes the random run, so the window line starts on a line of its
        // own.
        contenu += "\nFenetre WinMain :@: 300,200\nCouleur Fond :@: &cFF000080\nAuto Check Update :@: True\n";
        QVERIFY(testsupport::writeFile(fichier(), contenu));

        QVERIFY(!m_app->PrefsCharger());
        QCOMPARE(m_fenetre.place, QPoint(300, 200));
        QCOMPARE(m_fenetre.couleurLue, QStringLiteral("&cFF000080"));
        QVERIFY(m_app->AutoCheckUpdt);
        m_app->PrefsSauver();
        const QByteArray ecrit = testsupport::fileBytes(fichier());
        // Still eleven lines: the random bytes are not carried into the rewritten file.
        QCOMPARE(ecrit.count('\n'), 11);
        QVERIFY(ecrit.contains("\nAuto Check Update :@: True\n"));
        QVERIFY(ecrit.contains("\nFenetre WinMain :@: 300,200\n"));
    }

    void changedRootAndSize_keptForTheNextRun()
    {
        QTemporaryDir racine;
        QVERIFY(m_app->PrefsCharger());
        m_app->DossJeux = QFileInfo(racine.path());
        m_fenetre.taille_texte = 14;
        m_fenetre.nom = QStringLiteral("Fleurs");
        m_app->PrefsSauver();

        // The next run.
        m_app->DossJeux = QFileInfo();
        // Back to size 0 and an empty name, so the 14 and "Fleurs" checked below can only come
        // from the file.
        m_fenetre = FenetreFactice();
        QVERIFY(!m_app->PrefsCharger());
        QCOMPARE(m_app->DossJeux.absoluteFilePath(), QDir::cleanPath(racine.path()));
        QCOMPARE(m_fenetre.taille_texte, qint16(14));
        QCOMPARE(m_fenetre.nom, QStringLiteral("Fleurs"));
        QCOMPARE(m_app->DateDerLaunch, m_app->DateDuJour);
    }

    void unreadableFile_failurePathAndTheWindowStays()
    {
        // A folder bearing the file's name exists but cannot be opened as a file, whatever the
        // user's rights.
        QVERIFY(QDir(m_pref->path()).mkdir(QLatin1String(kNomFichierPrefsEditeur)));
        QVERIFY(m_app->PrefsCharger());
        // Unlike a first start, this path never moves the window, though the text size still gets
        // its default of 10.
        QCOMPARE(m_fenetre.deplacements, 0);
        QCOMPARE(m_fenetre.taille_texte, qint16(10));
        QCOMPARE(m_beeper->count.load(), 3);
        QCOMPARE(m_dialogs->plainMessages.size(), 1);
    }

    void withoutTheWindow_theApplicationsSettingsStillLoad()
    {
        m_app->setWindowHost(nullptr);
        QVERIFY(testsupport::writeFile(fichier(), "Auto CreeDossierJeu :@: False\n"));
        QVERIFY(!m_app->PrefsCharger());
        // A first start sets this to true, so false shows that the single line was read with no
        // window attached.
        QVERIFY(!m_app->AutoCreDossJ);
        m_app->PrefsSauver();
        QCOMPARE(testsupport::fileBytes(fichier()).count('\n'), 11);
    }
};

int main(int argc, char** argv)
{
    // Must exist before the tests run, since init fetches it through app().
    App application(argc, argv);
    TestEditorPrefsApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_prefs_app.moc"
