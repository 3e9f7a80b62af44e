// The application object as start-up leaves it, the game's file type, and a
// run whose lock sound cannot be opened.

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/MenuItems.h"
#include "app/Ressources.h"

#include "Fncts/Flags.h"
#include "PlatformDoubles.h"
#include "platform/Ticks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace brindlex;

// Checks the one App object that main builds, first untouched and then after the opening event and
// the preferences lock have acted on it. Qt Test runs the slots in the order they are declared,
// and nothing resets the App or the Fncts flags between them. The initial values must therefore be
// read first, and the lock test, which leaves VerrouPref set, comes last.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void appObject_startsWithItsInitialValues()
    {
        App* application = app();
        QVERIFY(application);
        QCOMPARE(app(), application);
        QCOMPARE(QCoreApplication::instance(), application);
        // One entry for each board cell, numbered 0 to 31; the letter that turns a card is looked
        // up here by cell number.
        QCOMPARE(application->CharTouches, QStringList(32, QString()));
        QCOMPARE(application->WcopRgPair, (std::array<qint64, 4> { 0, 0, 0, 0 }));
        QVERIFY(application->TabGrpJeux.isEmpty());
        QVERIFY(!application->InitProg);
        QVERIFY(!application->VerrouPref);
        QVERIFY(!application->DrapOkQuit);
        QCOMPARE(application->NbJeux, qint16(0));
        QCOMPARE(application->NbSepGrp, qint16(0));
        for (const QFileInfo* item : { &application->DossierPref, &application->DossJeuCourant,
                                       &application->DossierJeux, &application->DossierBdxSupp,
                                       &application->FichWinCopRight, &application->DossierSons,
                                       &application->BdxCreat })
            QVERIFY(item->filePath().isEmpty());
        QVERIFY(application->DateDuJour.isNull());
        QVERIFY(application->PathJeuCourant.isEmpty());
    }

    void appObject_carriesTheBuildsVersion()
    {
        const App::VersionData& version = app()->Version();
        QCOMPARE(version.shortVersion, QStringLiteral("2.7.4"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("2.7.4"));
        // The numeric parts must agree with the text: 2.7.4 gives 2, 7 and 4, so a version change
        // touches all these literals together.
        QCOMPARE(version.major, 2);
        QCOMPARE(version.minor, 7);
        QCOMPARE(version.revision, 4);
        QCOMPARE(version.stageCode, 3);
        QVERIFY(!version.longVersion.isEmpty());
    }

    void appObject_installsItsMenuBar()
    {
        QVERIFY(menu1());
        QCOMPARE(menu1(), app()->MenuBar());
        QVERIFY(FichierNouvellePartie());
    }

    void openingEvent_setsUtf8BeforeAnyFileIsRead()
    {
        // Without this check the next comparison could pass on a value set earlier; it also means
        // no slot above may call Event_Open.
        QVERIFY(!Fncts::DefAppEncod.isSet());
        app()->Event_Open();
        QCOMPARE(Fncts::DefAppEncod.value(), std::optional(QStringConverter::Utf8));
    }

    void fileType_appliIsAnExecutableRegularFile()
    {
        const FileTypes::FileType& type = FileTypes::QueApp();
        // Same address on both calls: the type is one shared object, so the reference stays good
        // for the rest of the test.
        QCOMPARE(&FileTypes::QueApp(), &type);
        QCOMPARE(type.toString(), QStringLiteral("appli"));

        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("BdxCreator"));
        const QString text = dir.filePath(QStringLiteral("notes.app"));
        // Both files get the same bytes, so the content cannot decide the match: one will have the
        // execute permission and no extension, the other the reverse.
        for (const QString& path : { program, text }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
        }
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::link(program, dir.filePath(QStringLiteral("lien"))));
        // Directories normally carry the execute permission too, as the right to enter them, so a
        // test of that permission alone would accept this one.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dossier.app")));

        // No name filter: the dialog lists every file, the program included,
        // which has no extension.
        QVERIFY(type.dialogFilter().isEmpty());

        QVERIFY(type.matches(QFileInfo(program)));
        // QFileInfo follows the link, so the permission and kind it reports are those of the
        // program.
        QVERIFY(type.matches(QFileInfo(dir.filePath(QStringLiteral("lien")))));
        QVERIFY(!type.matches(QFileInfo(text)));
        QVERIFY(!type.matches(QFileInfo(dir.filePath(QStringLiteral("dossier.app")))));
        QVERIFY(!type.matches(QFileInfo(dir.filePath(QStringLiteral("absent")))));
    }

    // The shipped sounds are opened once per run: this run never gets the
    // lock sound.
    void lock_missingSoundStillLocks()
    {
        testsupport::ScriptedDialogs dialogs;
        testsupport::FakeSounds sounds;
        platform::ScopedSpeed speed(0.0);
        // The refusal has to be in place before the action first asks for the sound, and under the
        // same full path.
        sounds.refused.insert(QDir(ressources().folder()).filePath(QStringLiteral("Cadenas_Lock_1.wav")));
        Fncts::DrapMenu = true;
        app()->EnableMenuBoutons();
        // Queued before the action runs, because its question takes the answer from this list.
        dialogs.answers = { 1 };
        QVERIFY(app()->_AideVerrPref_Action());
        QVERIFY(!Cadenas_Lock_1());
        QVERIFY(app()->VerrouPref);
        QVERIFY(!ApplePrefs()->isEnabled());
        QVERIFY(!AideVerrPref()->isEnabled());
        // The lock goes on in silence: no other sound is played in place of the refused one.
        QVERIFY(sounds.log().isEmpty());
    }
};

int main(int argc, char** argv)
{
    FileTypes::_Initialize();
    // Built by hand because QTEST_MAIN would create a plain Qt application, while the tests need
    // app() and the Qt instance to be this object.
    App application(argc, argv);
    application._ApplicationAddMenuHandlers();
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
