/*
 * Checks the key-mapping dialog, in which 32 one-character fields are edited over the open
 * preferences window. A host double holds the stored letters: the dialog fills its fields from
 * them when it opens, checks each edit against the other cells, and writes the whole set back only
 * on OK. Most tests call ouvrir() to show both windows, change a field, then compare the fields,
 * the beep count and the host's list. The menus flag must stay off until the preferences window
 * itself has closed.
 */
#include "windows/WinClavier.h"
#include "windows/WinPrefs.h"

#include "app/KeyboardLetters.h"

#include "Fncts/Flags.h"
#include "ModalCloser.h"
#include "PlatformDoubles.h"
#include "platform/Ticks.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace brindlex;

namespace {

// The game's state as the dialogs see it; only the letters matter here.
class HostDouble final : public PrefsHost
{
public:
    QStringList touches = InitCharTouches(QStringLiteral("fr"));
    // Counts writes of the other settings. It must stay at 0 when only letters are confirmed.
    int reglagesEcrits = 0;

    QWidget* mainWindow() const override { return nullptr; }
    ReglagesPrefs Reglages() const override
    {
        ReglagesPrefs r;
        r.ModeDistrib = { 0 };
        r.PosTasCartes = { 0 };
        return r;
    }
    void setReglages(const ReglagesPrefs&) override { ++reglagesEcrits; }
    void DefVolSon() override {}
    QFileInfo DossierSons() const override { return {}; }
    QStringList CharTouches() const override { return touches; }
    void setCharTouches(const QStringList& t) override { touches = t; }
    void setListeCartesEnabled(bool) override {}
    void setBoutonResetEnabled(bool) override {}
};

// Reads the 32 fields in cell order, so the result can be compared directly with the host's list.
QStringList champs(const WinClavier* w)
{
    QStringList t;
    for (int i = 0; i < 32; ++i)
        t << w->ChampTouche(i)->text();
    return t;
}

} // namespace

class TestWinClavier : public QObject
{
    Q_OBJECT
private:
    platform::ScopedSpeed m_speed { 0.0 };
    testsupport::FakeSounds m_sounds;
    testsupport::CountingBeeper m_beeper;
    HostDouble m_host;
    // QPointers, because the windows can be destroyed during a test; a plain pointer would then
    // dangle in cleanup().
    QPointer<WinPrefs> m_prefs;
    QPointer<WinClavier> m_clavier;

    // The preferences window open, and the key-mapping dialog shown over it.
    WinClavier* ouvrir()
    {
        m_prefs = winPrefs();
        // The dialog takes its place from this geometry, so it is fixed before the dialog is
        // created.
        m_prefs->setGeometry(200, 100, WinPrefs::kWidth, WinPrefs::kHeight);
        m_prefs->show();
        m_clavier = winClavier();
        m_clavier->show();
        return m_clavier;
    }

private slots:
    // The address is registered once for all tests. init() assigns a new value to the same object,
    // so it stays valid.
    void initTestCase() { setPrefsHost(&m_host); }
    void cleanupTestCase() { setPrefsHost(nullptr); }
    void init()
    {
        Fncts::DrapMenu = true;
        m_host = HostDouble();
        m_beeper.count = 0;
    }
    void cleanup()
    {
        // Either pointer may already be null, and deleting null does nothing. The dialog goes
        // before the window it lies over.
        delete m_clavier;
        delete m_prefs;
    }

    void opening_showsTheLettersOverThePreferencesWindow()
    {
        WinClavier* w = ouvrir();
        QCOMPARE(w->windowTitle(), QStringLiteral("Clavier"));
        QCOMPARE(w->PushButtTouchDef()->text(), QStringLiteral("Touches par défaut"));
        // Centred horizontally over the preferences window, with its top 30 below that window's
        // top: 100 + 30 = 130.
        QCOMPARE(w->geometry().topLeft(),
                 QPoint(200 + (WinPrefs::kWidth - WinClavier::kWidth) / 2, 130));
        QCOMPARE(champs(w), m_host.touches);
        // Row by row: cell 8 starts the second row, under cell 0.
        QCOMPARE(w->ChampTouche(8)->x(), w->ChampTouche(0)->x());
        QVERIFY(w->ChampTouche(8)->y() > w->ChampTouche(7)->y());
        QVERIFY(w->PushButtOk()->isDefault());
        QVERIFY(w->DrapMovableModal);
        QVERIFY(!Fncts::DrapMenu);
    }

    void fieldChange_isCheckedAtOnce_data()
    {
        QTest::addColumn<QString>("saisie"); // the field's text after the edit, over "A" of cell 8
        QTest::addColumn<QString>("affiche");
        QTest::addColumn<int>("beeps");
        QTest::newRow("lower case made upper") << "p" << "P" << 0;
        // The old A is still in the field, so the other character is taken as the new letter.
        QTest::newRow("typed beside the letter") << "Am" << "M" << 0;
        // Accented letters are kept as typed, unlike p, which becomes P.
        QTest::newRow("accented letter kept") << "à" << "à" << 0;
        QTest::newRow("sign") << "@" << "@" << 0;
        // A cell's own letter is not a duplicate of itself.
        QTest::newRow("same letter") << "A" << "A" << 0;
        // Another cell already uses this letter whatever its case, so the field returns to A with
        // a beep.
        QTest::newRow("letter of another cell") << "z" << "A" << 1;
        QTest::newRow("letter of another cell, upper case") << "S" << "A" << 1;
        QTest::newRow("blank") << " " << "A" << 1;
        QTest::newRow("emptied") << "" << "A" << 1;
        // Neither character is the old A, so there is no single new letter to pick and the edit is
        // refused.
        QTest::newRow("two letters") << "MN" << "A" << 1;
    }
    void fieldChange_isCheckedAtOnce()
    {
        QFETCH(QString, saisie);
        QFETCH(QString, affiche);
        QFETCH(int, beeps);
        WinClavier* w = ouvrir();
        QCOMPARE(w->ChampTouche(8)->text(), QStringLiteral("A"));
        w->ChampTouche(8)->setText(saisie);
        // setText() does not emit textEdited, so the handler is called by hand.
        w->ChampTouche_TextEdited(8, saisie);
        QCOMPARE(w->ChampTouche(8)->text(), affiche);
        QCOMPARE(m_beeper.count.load(), beeps);
        // Whether the edit was accepted or refused, the full set must still be valid.
        QVERIFY(VerifCharTouche(w->TouchesJointes()));
        // Nothing is stored before OK.
        QCOMPARE(m_host.touches.at(8), QStringLiteral("A"));
    }

    void typing_replacesTheLetterOrIsRefused()
    {
        WinClavier* w = ouvrir();
        QLineEdit* champ = w->ChampTouche(12);
        // The selection makes the typed letter replace the old one. Real key clicks also exercise
        // the signal connection that other tests bypass.
        champ->selectAll();
        QTest::keyClicks(champ, QStringLiteral("m"));
        QCOMPARE(champ->text(), QStringLiteral("M"));
        champ->selectAll();
        QTest::keyClicks(champ, QStringLiteral("q"));
        QCOMPARE(m_beeper.count.load(), 1);
        // The field falls back to M, the last accepted letter, and not to the one it held on
        // opening.
        QCOMPARE(champ->text(), QStringLiteral("M"));
    }

    void ok_storesTheLettersAndCloses()
    {
        WinClavier* w = ouvrir();
        w->ChampTouche(8)->setText(QStringLiteral("p"));
        w->ChampTouche_TextEdited(8, QStringLiteral("p"));
        w->PushButtOk()->click();
        QStringList attendu = InitCharTouches(QStringLiteral("fr"));
        // Only cell 8 may differ from the starting letters.
        attendu[8] = QStringLiteral("P");
        QCOMPARE(m_host.touches, attendu);
        QVERIFY(!w->isVisible());
        // The dialog is hidden at once but destroyed later, from the event loop.
        QTRY_VERIFY(m_clavier.isNull());
        // The preferences window stays open, its menus flag untouched.
        QVERIFY(m_prefs->isVisible());
        QVERIFY(!Fncts::DrapMenu);
        QCOMPARE(m_host.reglagesEcrits, 0);
    }

    void ok_refusesADuplicateAndStaysOpen()
    {
        WinClavier* w = ouvrir();
        // Put in without the field check, as a paste that slipped by would.
        w->ChampTouche(31)->setText(QStringLiteral("a"));
        // Cell 8 already holds A. OK checks the full set again, so a duplicate that missed the
        // field check is still refused and nothing is stored.
        w->PushButtOk()->click();
        QCOMPARE(m_beeper.count.load(), 1);
        QVERIFY(w->isVisible());
        QVERIFY(w->DrapMovableModal);
        QCOMPARE(m_host.touches, InitCharTouches(QStringLiteral("fr")));
    }

    void defaultButton_putsBackTheDefaultLetters()
    {
        // Set before opening, since the fields are filled from the host at that time.
        m_host.touches = InitCharTouches(QStringLiteral("en"));
        WinClavier* w = ouvrir();
        QCOMPARE(champs(w), InitCharTouches(QStringLiteral("en")));
        w->PushButtTouchDef()->click();
        // The defaults are the French letters, whatever set the host held before.
        QCOMPARE(champs(w), InitCharTouches(QStringLiteral("fr")));
        // The defaults are the base of the next check.
        w->ChampTouche(0)->setText(QStringLiteral("1"));
        w->ChampTouche_TextEdited(0, QStringLiteral("1"));
        QCOMPARE(m_beeper.count.load(), 0);
        w->PushButtOk()->click();
        QCOMPARE(m_host.touches.at(0), QStringLiteral("1"));
        // OK stores the restored defaults along with the edited cell, not just the cell that
        // changed.
        QCOMPARE(m_host.touches.at(8), QStringLiteral("A"));
    }

    void cancel_storesNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Annuler") << false;
        QTest::newRow("Escape") << true;
    }
    void cancel_storesNothing()
    {
        QFETCH(bool, escape);
        WinClavier* w = ouvrir();
        // Two kinds of change are pending, the restored defaults and one edit; cancelling must
        // drop both.
        w->PushButtTouchDef()->click();
        w->ChampTouche(8)->setText(QStringLiteral("p"));
        w->ChampTouche_TextEdited(8, QStringLiteral("p"));
        if (escape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->PushButtAnnuler()->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(m_host.touches, InitCharTouches(QStringLiteral("fr")));
        // The preferences window is still open, so the menus must stay blocked.
        QVERIFY(!Fncts::DrapMenu);
    }

    void lettersConfirmedStayWhenThePreferencesAreCancelled()
    {
        m_prefs = winPrefs();
        m_prefs->show();
        // Starts true so that the check after the click fails if the lambda never ran.
        bool menusPendant = true;
        // Queued before the click, which blocks in the dialog's event loop. Capturing by reference
        // works because the lambda runs before this method returns.
        QTimer::singleShot(0, this, [&] {
            WinClavier* w = winClavier();
            const testsupport::ModalCloser closer(w);
            QVERIFY(w && w->isVisible());
            menusPendant = Fncts::DrapMenu;
            w->ChampTouche(31)->setText(QStringLiteral("m"));
            w->ChampTouche_TextEdited(31, QStringLiteral("m"));
            w->PushButtOk()->click();
        });
        m_prefs->PushButtClavier()->click(); // returns once the dialog has closed
        QVERIFY(!menusPendant);
        QCOMPARE(m_host.touches.at(31), QStringLiteral("M"));
        QVERIFY(m_prefs->isVisible());
        QVERIFY(!Fncts::DrapMenu);

        // Cancelling the preferences does not undo letters already confirmed in the dialog. It
        // writes no settings and turns the menus back on.
        m_prefs->PushButtAnnuler()->click();
        QCOMPARE(m_host.touches.at(31), QStringLiteral("M"));
        QCOMPARE(m_host.reglagesEcrits, 0);
        QVERIFY(Fncts::DrapMenu);
    }
};

QTEST_MAIN(TestWinClavier)
#include "tst_winclavier.moc"
