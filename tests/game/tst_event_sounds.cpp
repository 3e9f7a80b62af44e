/*
 * Checks how a stored sound reference becomes a clip, and how far a volume change reaches. One
 * sample folder is built before the first test, and the reference rows look their names up in it
 * through m_sons. Each row is tried on the three slots, which share the file lookup but differ in
 * the built-in sound they fall back to. The volume test then mixes resolved clips, built-in sounds
 * and a grid of cells, and reads the volumes back.
 */
#include "app/EventSounds.h"
#include "app/Ressources.h"
#include "FolderFixtures.h"
#include "Localisation.h"
#include "PlatformDoubles.h"
#include "SoundFixtures.h"

#include <QtTest>

using namespace brindlex;

namespace {

} // namespace

class TestEventSounds : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_support;
    QString m_sons;
    testsupport::FakeSounds m_sonsDouble;

private slots:
    void initTestCase()
    {
        // Sons/ holds: Gong.wav, :Gong.wav, Texte.wav (not a sound), Lien.wav -> Gong.wav,
        // Lien2.wav -> Lien.wav, Dossier.wav/ (a folder), Sous/Gong.wav.
        m_sons = m_support.filePath(QStringLiteral("Sons"));
        // mkpath makes the missing parents too, so this also creates Sons itself before the files
        // are written.
        QVERIFY(QDir().mkpath(m_sons + QStringLiteral("/Sous")));
        QVERIFY(QDir().mkpath(m_sons + QStringLiteral("/Dossier.wav")));
        testsupport::writeFile(m_sons + QStringLiteral("/Gong.wav"), testsupport::wavBytes(50));
        testsupport::writeFile(m_sons + QStringLiteral("/:Gong.wav"), testsupport::wavBytes(50));
        // A real sound, so the sub-folder row falls back because of where the file lies and not
        // because of its content.
        testsupport::writeFile(m_sons + QStringLiteral("/Sous/Gong.wav"), testsupport::wavBytes(50));
        testsupport::writeFile(m_sons + QStringLiteral("/Texte.wav"), "pas un son");
        // The double is told to refuse this path, which is what the "not a sound" row rests on.
        m_sonsDouble.refused.insert(m_sons + QStringLiteral("/Texte.wav"));
        QVERIFY(QFile::link(m_sons + QStringLiteral("/Gong.wav"), m_sons + QStringLiteral("/Lien.wav")));
        // The target is itself a link: one step is accepted by the rows below, two steps are not.
        QVERIFY(QFile::link(m_sons + QStringLiteral("/Lien.wav"), m_sons + QStringLiteral("/Lien2.wav")));
        // Written beside Sons, not in it, so the two rows that climb out with ".." aim at a sound
        // that exists.
        testsupport::writeFile(m_support.filePath(QStringLiteral("Dehors.wav")), testsupport::wavBytes(50));
    }

    void prefSon_resolvesTheStoredReference_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("fichier"); // below Sons/; empty for the built-in sound
        // The reference handed back with the clip: the tidied input when the file is used, else
        // the default's name.
        QTest::addColumn<QString>("referenceGardee");
        const QString parDefaut = QStringLiteral("Par défaut");
        QTest::newRow("empty") << "" << "" << parDefaut;
        QTest::newRow("default") << parDefaut << "" << parDefaut;
        QTest::newRow("file of Sons") << "\\Sons\\Gong.wav" << "Gong.wav" << "\\Sons\\Gong.wav";
        // ":" begins a resource path to Qt; here it begins a name of Sons.
        QTest::newRow("name beginning with a colon") << "\\Sons\\:Gong.wav" << ":Gong.wav" << "\\Sons\\:Gong.wav";
        // Once the C++ escapes are read, each separator is doubled and one pair trails; the kept
        // reference has single separators and no final one.
        QTest::newRow("doubled backslashes and a final one")
            << "\\\\Sons\\\\Gong.wav\\\\" << "Gong.wav" << "\\Sons\\Gong.wav";
        QTest::newRow("missing file") << "\\Sons\\Absent.wav" << "" << parDefaut;
        QTest::newRow("file in a sub-folder") << "\\Sons\\Sous\\Gong.wav" << "" << parDefaut;
        // The field before the name does not choose the folder: the file is still found in Sons,
        // and the reference keeps "Autre".
        QTest::newRow("other second field") << "\\Autre\\Gong.wav" << "Gong.wav" << "\\Autre\\Gong.wav";
        QTest::newRow("not a sound") << "\\Sons\\Texte.wav" << "" << parDefaut;
        QTest::newRow("a folder") << "\\Sons\\Dossier.wav" << "" << parDefaut;
        QTest::newRow("file URL") << "file:///tmp/Gong.wav\tGong.wav" << "" << parDefaut;
        // The kept reference names the link, not the file it leads to.
        QTest::newRow("link to a sound") << "\\Sons\\Lien.wav" << "Gong.wav" << "\\Sons\\Lien.wav";
        QTest::newRow("link to a link") << "\\Sons\\Lien2.wav" << "" << parDefaut;
        QTest::newRow("name leaving Sons") << "\\Sons\\..\\Dehors.wav" << "" << parDefaut;
        // Here ".." and the file name form one field, since only a slash parts them; in the row
        // above they are two fields.
        QTest::newRow("name with a slash") << "\\Sons\\../Dehors.wav" << "" << parDefaut;
    }
    void prefSon_resolvesTheStoredReference()
    {
        QFETCH(QString, reference);
        QFETCH(QString, fichier);
        QFETCH(QString, referenceGardee);
        for (int slot = 0; slot < 3; ++slot) {
            const SonEvenement son = PrefSon(slot, reference, m_sons);
            QVERIFY(son.clip);
            QCOMPARE(son.reference, referenceGardee);
            if (fichier.isEmpty()) {
                // Compares the clip itself with the slot's own, so a fallback to another slot's
                // sound fails.
                QCOMPARE(son.clip, SonIntegre(slot));
            } else {
                // Canonical paths follow links, so a clip opened as Lien.wav matches Gong.wav.
                QCOMPARE(QFileInfo(son.clip->filePath()).canonicalFilePath(),
                         QFileInfo(m_sons + QLatin1Char('/') + fichier).canonicalFilePath());
            }
        }
    }

    void prefSon_builtInSoundsFollowTheSlots()
    {
        // Checked first because two null clips would compare equal below.
        QVERIFY(SonIntegre(0) && SonIntegre(1) && SonIntegre(2));
        QCOMPARE(SonIntegre(0), Impatient());
        QCOMPARE(SonIntegre(1), ChuToyDG());
        QCOMPARE(SonIntegre(2), ErreurDG());
    }

    void defVolSon_setsEveryListedSoundButTheTicking()
    {
        // Slot 0 takes a file, which leaves its built-in sound, Impatient, out of the list; the
        // check for 100 below depends on that.
        std::array<platform::SoundRef, 3> son { PrefSon(0, QStringLiteral("\\Sons\\Gong.wav"), m_sons).clip,
                                               SonIntegre(1), SonIntegre(2) };
        SonsCellules cellules;
        // Gives each cell a clip before one of them is replaced.
        for (auto& colonne : cellules)
            colonne.fill(Silence());
        cellules[3][2] = PrefSon(0, QStringLiteral("\\Sons\\Lien.wav"), m_sons).clip;
        QVERIFY(TicTac());
        // 55 is neither 0 nor 80, so a change made by the first call would show.
        TicTac()->setVolume(55);

        DefVolSon(0, son, cellules);

        for (const auto& clip : son)
            QCOMPARE(clip->volume(), 0);
        QCOMPARE(cellules[3][2]->volume(), 0);
        // Apart from Silence, which also fills the cells, these are in neither argument: the call
        // has to reach them by itself.
        for (const auto& clip : { Aaah_de_justesse(), Aaah_decuC(), Applause(), Bravo(), Bravo2(), Buzzer(),
                                  Hourra(), Silence(), SonCarte1(), SonCarte2(), SonCarte3() }) {
            QVERIFY(clip);
            QCOMPARE(clip->volume(), 0);
        }
        QCOMPARE(TicTac()->volume(), 55);
        QCOMPARE(Impatient()->volume(), 100);

        // A second value shows that sounds brought down to 0 come back up.
        DefVolSon(80, son, cellules);
        QCOMPARE(son[0]->volume(), 80);
        QCOMPARE(Silence()->volume(), 80);
    }
};

QTEST_MAIN(TestEventSounds)
#include "tst_event_sounds.moc"
