#include "EditorWindowFixture.h"

#include "app/EditorTexts.h"

#include "FolderFixtures.h"
#include "PlatformDoubles.h"

#include <QImage>
#include <QLabel>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QtTest>

using bdxcreator::WinMain;
using testsupport::EditorWindowFixture;
namespace Loc = bdxcreator::Localisation;

namespace bdxcreator {
// The window's private reading, as the saving and the games popup call it.
class TestAccess
{
public:
    static void read(WinMain& w, bool alerts, const QString& row = QString())
    {
        w.FairePopCartes(true, alerts, row);
    }
    static QFileInfo card1File(const WinMain& w) { return w.C1_Elt; }
    static QFileInfo card2File(const WinMain& w) { return w.C2_Elt; }
};
} // namespace bdxcreator

namespace {

void writePicture(const QString& path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(path));
}

// A complete game: notice, background, back and 16 pairs of pictures; the
// pair "P00" may get a card 2 of another size.
void makeGame(const QString& root, const QString& name, QSize misfit = QSize(100, 142))
{
    const QDir game(root + u'/' + name);
    QVERIFY(game.mkpath(QStringLiteral("Cartes")));
    testsupport::writeFile(game.filePath(QStringLiteral("Copyright.txt")), "Notice\r\nline 2\r\n\r\n\r\n");
    writePicture(game.filePath(QStringLiteral("Fond.png")), 832, 600);
    writePicture(game.filePath(QStringLiteral("Dos.png")), 100, 142);
    for (int i = 0; i < 16; ++i) {
        const QString pair = game.filePath(QStringLiteral("Cartes/P%1").arg(i, 2, 10, QLatin1Char('0')));
        writePicture(pair + QStringLiteral("-1.png"), 100, 142);
        const QSize second = i == 0 ? misfit : QSize(100, 142);
        writePicture(pair + QStringLiteral("-2.png"), second.width(), second.height());
    }
}

QStringList rowsOf(const bdxcreator::PopupMenu* popup)
{
    QStringList rows;
    for (int i = 0; i < popup->ListCount(); ++i)
        rows << popup->List(i);
    return rows;
}

} // namespace

// The main window over a games root: the games popup, the reading of a card
// game into the cards popup, showing a row, and the unsaved-cards question.
class TestEditorCardGame : public QObject
{
    Q_OBJECT
    testsupport::FakeScreen m_screen;
    testsupport::CannedHttp m_http;

    // Opens the window over a root holding "Classic" (clean) and "Zoo"
    // (pair P00's card 2 is 200 x 284) and a stray file.
    struct Opened
    {
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        EditorWindowFixture f;
        WinMain w;
        Opened()
        {
            makeGame(f.jeux, QStringLiteral("Classic"));
            makeGame(f.jeux, QStringLiteral("Zoo"), QSize(200, 284));
            testsupport::writeFile(f.jeux + QStringLiteral("/notes.txt"), "x");
            f.attach(w, true);
            w.Event_Open();
        }
    };

private slots:
    void opening_listsTheGamesAndReadsTheFirst()
    {
        Opened o;
        WinMain& w = o.w;
        QCOMPARE(rowsOf(w.PopupJeux()),
                 QStringList({ "Classic", "Zoo", "-", Loc::Btn_NouvJeuC(), Loc::Btn_DupliqJeuC(),
                               Loc::Btn_RenomJeuC(), Loc::Btn_SuppJeuC(), "-", Loc::Btn_RefaireMenuJ() }));
        QCOMPARE(w.PopupJeux()->ListIndex(), 0);
        // The separators are shown but cannot be chosen.
        const auto* model = qobject_cast<QStandardItemModel*>(w.PopupJeux()->model());
        QVERIFY(model);
        for (int row : { 2, 7 })
            QVERIFY(!(model->item(row)->flags() & (Qt::ItemIsEnabled | Qt::ItemIsSelectable)));
        QVERIFY(model->item(3)->flags() & Qt::ItemIsEnabled);

        QCOMPARE(w.NomJeuCour, QStringLiteral("Classic"));
        const QStringList rows = rowsOf(w.PopupCartes());
        QCOMPARE(rows.size(), 19);
        QCOMPARE(rows.mid(0, 4), QStringList({ Loc::Txt_Copyright(), Loc::Txt_Fond(), Loc::Txt_Dos(), "P00" }));
        QCOMPARE(rows.last(), QStringLiteral("P15"));
        QCOMPARE(w.LabNbCartes()->text(), QStringLiteral(" 1 copyright, 1 fond, 1 dos, 32 cartes - 16 paires"));
        QVERIFY(w.LabScore()->text().startsWith(Loc::StTextScore()));
        QVERIFY(w.LabScore()->text().endsWith(QStringLiteral(".txt")));

        // Row 3 shows, nothing to warn about.
        QCOMPARE(w.PopupCartes()->ListIndex(), 3);
        QCOMPARE(w.TxtFieldNomC()->text(), QStringLiteral("P00"));
        QCOMPARE(w.TypCart1, QStringLiteral("CarteTypeImg"));
        QCOMPARE(w.ImgCarte2.size(), QSize(100, 142));
        QVERIFY(!w.DrapSauverCart1 && !w.DrapSauverCart2);
        QVERIFY(o.dialogs.boxes.empty());
    }

    void choosingRows_showsTheirCards()
    {
        Opened o;
        WinMain& w = o.w;
        w.PopupCartes()->setListIndex(0);
        QCOMPARE(w.TxtFieldNomC()->text(), Loc::Txt_Copyright());
        QCOMPARE(w.TxtAreaC1()->toPlainText(), QStringLiteral("Notice\nline 2\n"));
        QCOMPARE(w.TypCart1, QStringLiteral("CarteTypeTxt"));
        QVERIFY(w.ImgCarte1.isNull() && w.ImgCarte2.isNull());

        w.PopupCartes()->setListIndex(1);
        QCOMPARE(w.ImgCarte1.size(), QSize(832, 600));
        QVERIFY(!w.DrapSauverCart1);

        w.PopupCartes()->setListIndex(10);
        QCOMPARE(w.TxtFieldNomC()->text(), QStringLiteral("P07"));
        QCOMPARE(bdxcreator::TestAccess::card1File(w).fileName(), QStringLiteral("P07-1.png"));
        QCOMPARE(bdxcreator::TestAccess::card2File(w).fileName(), QStringLiteral("P07-2.png"));
        QVERIFY(o.dialogs.boxes.empty());
    }

    void misfit_warnsAndMarksTheCard()
    {
        Opened o;
        WinMain& w = o.w;
        w.NomJeuCour = QStringLiteral("Zoo");
        o.dialogs.answers = { 2 }; // "Ne plus alerter"
        bdxcreator::TestAccess::read(w, true);
        QCOMPARE(w.PopupCartes()->ListIndex(), 3);
        QCOMPARE(o.dialogs.boxes.size(), size_t(1));
        QCOMPARE(o.dialogs.boxes[0].request.message, Loc::Txt_TailleImgPasOk());
        QVERIFY(!w.DrapSauverCart1 && w.DrapSauverCart2);

        // The warning stays off until the next reading; the flag is still set.
        w.DrapSauverCart2 = false;
        w.PopupCartes()->setListIndex(4);
        w.PopupCartes()->setListIndex(3);
        QVERIFY(w.DrapSauverCart2);
        QCOMPARE(o.dialogs.boxes.size(), size_t(1));
    }

    void unsavedCards_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("Revenir") << 1 << false;
        QTest::newRow("Continuer") << 2 << true;
        QTest::newRow("Escape") << 0 << false;
    }
    void unsavedCards()
    {
        QFETCH(int, answer);
        QFETCH(bool, dropped);
        Opened o;
        WinMain& w = o.w;
        w.DrapSauverCart1 = true;
        o.dialogs.answers = { qint16(answer) };
        w.PopupCartes()->setListIndex(6);

        QCOMPARE(o.dialogs.boxes.size(), size_t(1));
        QCOMPARE(o.dialogs.boxes[0].request.message, Loc::Txt_CarteNonSauvees());
        QCOMPARE(o.beeper.count.load(), 1);
        QVERIFY(bdxcreator::app()->initProg);
        QCOMPARE(w.PopupCartes()->ListIndex(), dropped ? 6 : 3);
        QCOMPARE(w.TxtFieldNomC()->text(), dropped ? QStringLiteral("P03") : QStringLiteral("P00"));
        QCOMPARE(w.DrapSauverCart1, !dropped);

        // Going back asked once; the next choice asks again while unsaved.
        if (!dropped) {
            o.dialogs.answers = { 2 };
            w.PopupCartes()->setListIndex(6);
            QCOMPARE(o.dialogs.boxes.size(), size_t(2));
            QCOMPARE(w.PopupCartes()->ListIndex(), 6);
        }
    }

    void textEditingOn_endsAndAsks()
    {
        Opened o;
        WinMain& w = o.w;
        w.BevButtEditTxt()->setChecked(true);
        o.dialogs.answers = { 1 };
        w.PopupCartes()->setListIndex(5);
        QVERIFY(!w.BevButtEditTxt()->isChecked());
        QVERIFY(w.DrapSauverCart1);
        QCOMPARE(o.dialogs.boxes.size(), size_t(1));
        QCOMPARE(w.PopupCartes()->ListIndex(), 3);
    }
};

int main(int argc, char** argv)
{
    bdxcreator::App app(argc, argv);
    TestEditorCardGame test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_editor_cardgame.moc"
