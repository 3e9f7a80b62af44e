/*
 * Drives a real WinMain through its save command and its games popup over a temporary games
 * folder, then checks the bytes written, the unsaved flags, the messages shown and the reads that
 * follow. The fixture builds the folder and the window, and replaces the FairePopCartes hook with
 * one that records its arguments, so a re-read appears as a string. DossJeux and initProg live in
 * the App built by main, not in the fixture, so a fixture needs that App to exist and sets both
 * again for itself.
 */
#include "app/App.h"
#include "window/WinMain.h"

#include "FolderFixtures.h"
#include "PlatformDoubles.h"
#include "platform/Ticks.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using bdxcreator::WinMain;

namespace {

// A window on the pair row "Lion" of the game "Jeu", its reads recorded.
struct Fixture
{
    platform::ScopedSpeed speed{0.0};
    testsupport::ScriptedDialogs dialogs;
    testsupport::CountingBeeper beeper;
    QTemporaryDir root;
    WinMain w;
    QStringList reads;

    Fixture()
    {
        QDir().mkpath(root.filePath(QStringLiteral("Jeu/Cartes")));
        bdxcreator::app()->DossJeux = QFileInfo(root.path());
        WinMain::Hooks hooks;
        hooks.FairePopCartes = [this](bool usable, bool alerts, const QString& row) {
            reads << QStringLiteral("%1 %2 %3").arg(usable).arg(alerts).arg(row);
        };
        hooks.EnableMenuBoutons = [] {};
        w.setHooks(hooks);
        w.NomJeuCour = QStringLiteral("Jeu");
        // Rows are added and selected with initProg off so that this setup does not count as the
        // user choosing a card. It goes back on before the tests act.
        bdxcreator::app()->initProg = false;
        w.PopupCartes()->DeleteAllRows();
        for (const char* row : {"Copyright jeu", "Fond jeu", "Dos carte", "Lion"})
            w.PopupCartes()->AddRow(QString::fromUtf8(row));
        w.PopupCartes()->setListIndex(3);
        w.TxtFieldNomC()->setText(QStringLiteral("Lion"));
        w.RdButtOrdo(0)->setChecked(true);
        w.PopMenuTypFichC1()->DeleteAllRows();
        w.PopMenuTypFichC1()->AddRow(QStringLiteral("Text"));
        w.PopMenuTypFichC1()->setListIndex(0);
        w.PopMenuTypFichC2()->DeleteAllRows();
        w.PopMenuTypFichC2()->AddRow(QStringLiteral("Text"));
        w.PopMenuTypFichC2()->setListIndex(0);
        bdxcreator::app()->initProg = true;
        w.TypCart1 = QStringLiteral("CarteTypeTxt");
        w.TxtAreaC1()->setPlainText(QStringLiteral("Bonjour\nà tous"));
        // Alpha 0 stands for no colour, and the saved file then has no colour line, unlike card 2
        // below.
        w.CoulTextCart1 = QColor(0, 0, 0, 0); // no colour, as the opening sets it
        w.DrapSauverCart1 = true;
        w.TypCart2 = QStringLiteral("CarteTypeTxt");
        w.TexteC2 = QStringLiteral("Hello");
        w.CoulTextCart2 = QColor(200, 0, 0);
        w.DrapSauverCart2 = true;
    }

    QString card(const QString& name) const { return root.filePath(QStringLiteral("Jeu/Cartes/") + name); }
};

} // namespace

class TestWinMainSaving : public QObject
{
    Q_OBJECT

private slots:
    void save_writesTheShownPairEndsEditingAndReadsAgain()
    {
        Fixture f;
        // A Qt button ignores setChecked unless it is checkable, so without this the later check
        // would pass for nothing.
        f.w.BevButtEditTxt()->setCheckable(true);
        f.w.BevButtEditTxt()->setChecked(true);
        f.w.ActSauvF();
        QVERIFY(!f.w.BevButtEditTxt()->isChecked());
        QVERIFY2(f.dialogs.plainMessages.isEmpty(), qPrintable(f.dialogs.plainMessages.join(u'|')));
        QVERIFY(!f.w.DrapSauverCart1 && !f.w.DrapSauverCart2);
        // Usable, without alerts, and with the row "Lion" kept as the one to show again.
        QCOMPARE(f.reads, QStringList{QStringLiteral("1 0 Lion")});
        // Line ends are written as a carriage return, the last line included, and the text is
        // UTF-8: \xc3\xa0 is "à".
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Lion-1.txt"))), QByteArray("Bonjour\r\xc3\xa0 tous\r"));
        // The colour goes on a line of its own before the text: QColor(200, 0, 0) gives C80000,
        // since 200 is C8 in hexadecimal.
        QCOMPARE(testsupport::fileBytes(f.card(QStringLiteral("Lion-2.txt"))), QByteArray("#\xc2\xa7n&cC80000\rHello\r"));
        QVERIFY(f.dialogs.boxes.empty() && f.dialogs.plainMessages.isEmpty());
    }

    void save_defaultGameRefused_flagsKept()
    {
        Fixture f;
        QDir().mkpath(f.root.filePath(QStringLiteral("V o Dudozer/Cartes")));
        f.w.NomJeuCour = QStringLiteral("V o Dudozer");
        f.w.ActSauvF();
        // Both flags stay set after a refusal, so the edits still count as unsaved.
        QVERIFY(f.w.DrapSauverCart1 && f.w.DrapSauverCart2);
        QVERIFY(f.reads.isEmpty());
        QCOMPARE(f.dialogs.boxes.size(), size_t(1));
        QCOMPARE(f.dialogs.boxes[0].request.message,
                 QStringLiteral("Vous ne devez pas supprimer ou modifier le jeu de cartes “V o Dudozer”."));
    }

    void gamesPopup_opensAGameAndRefusesToDeleteClassic()
    {
        Fixture f;
        f.w.DrapSauverCart1 = f.w.DrapSauverCart2 = false;
        QDir().mkpath(f.root.filePath(QStringLiteral("Classic/Cartes")));
        // Separators count as rows: 0 is "Classic", 1 is "Jeu", 2 is "-", and "Supprimer Jeu de
        // cartes…" is 6.
        bdxcreator::app()->initProg = false;
        f.w.PopupJeux()->DeleteAllRows();
        for (const char* row : {"Classic", "Jeu", "-", "Nouveau Jeu de cartes…", "Dupliquer Jeu de cartes…",
                                "Renommer Jeu de cartes…", "Supprimer Jeu de cartes…", "-",
                                "Rafraîchir popupmenu Jeu"})
            f.w.PopupJeux()->AddRow(QString::fromUtf8(row));
        f.w.PopupJeux()->setListIndex(1);
        bdxcreator::app()->initProg = true;

        f.w.PopupJeux()->setListIndex(0);
        QCOMPARE(f.w.NomJeuCour, QStringLiteral("Classic"));
        // The trailing space is followed by an empty row name: a newly opened game has no card row
        // to return to.
        QCOMPARE(f.reads, QStringList{QStringLiteral("1 1 ")});

        f.w.PopupJeux()->setListIndex(6);
        QCOMPARE(f.dialogs.boxes.size(), size_t(1));
        QCOMPARE(f.dialogs.boxes[0].request.message,
                 QStringLiteral("Vous ne devez pas supprimer ou modifier le jeu de cartes “Classic”."));
        QCOMPARE(f.w.NomJeuCour, QStringLiteral("Classic"));
        // The popup goes back to the open game instead of staying on the command row.
        QCOMPARE(f.w.PopupJeux()->ListIndex(), 0);
        QVERIFY(QFileInfo::exists(f.root.filePath(QStringLiteral("Classic"))));
    }
};

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is built, so the variable must be
    // set before that. A value given by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bdxcreator::App app(argc, argv);
    TestWinMainSaving test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_winmain_saving.moc"
