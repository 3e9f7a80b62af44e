#include "EditorWindowFixture.h"

#include "app/EditorTexts.h"
#include "window/Controls.h"

#include "CardGameFormat.h"
#include "FolderFixtures.h"
#include "PlatformDoubles.h"
#include "TestSupport.h"

#include <QAbstractItemView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include <functional>

using bdxcreator::WinMain;
using testsupport::EditorWindowFixture;
using testsupport::rowsOf;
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

// A picture of one-pixel black and white squares: shrunk four times with
// smoothing it is an even grey, without it black and white again.
void writeChequer(const QString& path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    QVERIFY(picture.save(path));
}

// Whether every pixel of the picture's middle is an even grey.
bool evenGrey(const QImage& picture)
{
    const QRect middle = picture.rect().adjusted(4, 4, -4, -4);
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            for (int channel : { qRed(pixel), qGreen(pixel), qBlue(pixel) }) {
                if (channel < 96 || channel > 160)
                    return false;
            }
        }
    }
    return true;
}

// The fonts the characters of a text area are shown in, in order, each once
// ("14 px, plain").
QStringList shownFonts(const QTextEdit* area)
{
    const QTextDocument* document = area->document();
    QStringList fonts;
    QTextCursor cursor(const_cast<QTextDocument*>(document));
    for (int position = 1; position < document->characterCount(); ++position) {
        cursor.setPosition(position);
        if (document->characterAt(position - 1) == QChar::ParagraphSeparator)
            continue;
        const QFont font = cursor.charFormat().font().resolve(document->defaultFont());
        const QString text = QStringLiteral("%1 px, %2")
                                 .arg(font.pixelSize())
                                 .arg(font.bold() ? QStringLiteral("bold") : QStringLiteral("plain"));
        if (fonts.isEmpty() || fonts.last() != text)
            fonts << text;
    }
    return fonts;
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
        // more: what else the root holds before the window opens.
        explicit Opened(const std::function<void(const QString& jeux)>& more = {}, bool realLayout = false)
        {
            f.realLayout = realLayout;
            makeGame(f.jeux, QStringLiteral("Classic"));
            makeGame(f.jeux, QStringLiteral("Zoo"), QSize(200, 284));
            testsupport::writeFile(f.jeux + QStringLiteral("/notes.txt"), "x");
            if (more)
                more(f.jeux);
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

    // A card game named "-" is a game row like any other: the user reaches it
    // with the arrow keys and it opens. Only the two separators of the
    // closing rows cannot be chosen.
    void gamesList_aGameNamedDashCanBeChosen()
    {
        Opened o([](const QString& jeux) { makeGame(jeux, QStringLiteral("-")); });
        WinMain& w = o.w;
        const QStringList rows = rowsOf(w.PopupJeux());
        QCOMPARE(rows.size(), 10);
        const int dash = int(rows.indexOf(QStringLiteral("-")));
        QVERIFY(dash >= 0 && dash < 3);
        const auto* model = qobject_cast<QStandardItemModel*>(w.PopupJeux()->model());
        QVERIFY(model);
        for (int row = 0; row < rows.size(); ++row) {
            const bool separator = row == 3 || row == 8;
            QCOMPARE(!(model->item(row)->flags() & Qt::ItemIsEnabled), separator);
            QCOMPARE(!(model->item(row)->flags() & Qt::ItemIsSelectable), separator);
        }

        // From the game row next to it, one arrow key.
        const int from = dash > 0 ? dash - 1 : dash + 1;
        w.PopupJeux()->setListIndex(from);
        QCOMPARE(w.NomJeuCour, rows.at(from));
        QTest::keyClick(w.PopupJeux(), dash > from ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(w.PopupJeux()->ListIndex(), dash);
        QCOMPARE(w.NomJeuCour, QStringLiteral("-"));
        QCOMPARE(w.PopupCartes()->ListCount(), 19);
        QCOMPARE(w.PopupCartes()->List(3), QStringLiteral("P00"));
    }

    // In the open list the row under the mouse is highlighted as it moves,
    // and a separator is skipped. A click on a separator then chooses
    // nothing: neither the row last passed over nor the separator.
    void gamesList_aClickOnASeparatorChoosesNothing_data()
    {
        QTest::addColumn<int>("passedOver");
        QTest::addColumn<int>("separator");
        QTest::newRow("second, after Supprimer") << 6 << 7;
        QTest::newRow("second, after Rafraîchir") << 8 << 7;
        QTest::newRow("first, after Nouveau") << 3 << 2;
        QTest::newRow("first, after Zoo") << 1 << 2;
    }
    void gamesList_aClickOnASeparatorChoosesNothing()
    {
        QFETCH(int, passedOver);
        QFETCH(int, separator);
        Opened o;
        WinMain& w = o.w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.DrapSauverCart1 = true;
        bdxcreator::PopupMenu* popup = w.PopupJeux();
        popup->showPopup();
        QAbstractItemView* list = popup->view();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        QWidget* viewport = list->viewport();
        const QPoint over = list->visualRect(list->model()->index(passedOver, 0)).center();
        const QPoint onSeparator = list->visualRect(list->model()->index(separator, 0)).center();
        QTest::mouseMove(viewport, over);
        QTRY_COMPARE_WITH_TIMEOUT(list->currentIndex().row(), passedOver, 10000);
        QTest::mouseMove(viewport, onSeparator);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, onSeparator);
        QCoreApplication::processEvents();

        QVERIFY(list->isVisible());
        QVERIFY(o.dialogs.boxes.empty());
        QVERIFY(o.dialogs.plainMessages.isEmpty());
        QCOMPARE(popup->ListIndex(), 0);
        QCOMPARE(w.NomJeuCour, QStringLiteral("Classic"));
        QVERIFY(w.DrapSauverCart1);
        popup->hidePopup();
    }

    // The games list's message is shown once the old rows are gone.
    void gamesList_messageComesAfterTheOldRowsAreRemoved_data()
    {
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("message");
        QTest::newRow("no card game") << true << Loc::Txt_CreerUnJeuC();
        QTest::newRow("no usable games folder") << false << Loc::Txt_DabSelDossCG();
    }
    void gamesList_messageComesAfterTheOldRowsAreRemoved()
    {
        QFETCH(bool, usable);
        QFETCH(QString, message);
        Opened o;
        WinMain& w = o.w;
        QCOMPARE(w.PopupJeux()->ListCount(), 9);
        for (const char* game : { "Classic", "Zoo" })
            QVERIFY(QDir(o.f.jeux + u'/' + QLatin1String(game)).removeRecursively());
        int rowsDuringMessage = -1;
        o.dialogs.duringNextBox = [&] { rowsDuringMessage = w.PopupJeux()->ListCount(); };

        w.FairePopJeux(usable);

        QVERIFY(!o.dialogs.boxes.empty());
        QCOMPARE(o.dialogs.boxes.front().request.message, message);
        QCOMPARE(rowsDuringMessage, 0);
        QCOMPARE(w.PopupJeux()->ListCount(), 8);
    }

    // A refused card file whose name holds a "\" or a control character is
    // deleted when the user asks for it: the very entry the folder listed.
    void deletionOffer_deletesTheListedEntry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("backslash") << QStringLiteral("Li\\on-1.png");
        QTest::newRow("line feed") << QStringLiteral("Li\non-1.png");
        QTest::newRow("tab") << QStringLiteral("Li\ton-1.png");
        QTest::newRow("escape character") << QStringLiteral("Li\x1bon-1.png");
    }
    void deletionOffer_deletesTheListedEntry()
    {
        QFETCH(QString, name);
        // Not in "Classic", whose files are never offered for deletion.
        Opened o([](const QString& jeux) { makeGame(jeux, QStringLiteral("Mer")); });
        WinMain& w = o.w;
        const QString cartes = o.f.jeux + QStringLiteral("/Mer/Cartes");
        QVERIFY(testsupport::writeFile(cartes + u'/' + name, "x"));
        w.NomJeuCour = QStringLiteral("Mer");
        const size_t before = o.dialogs.boxes.size();
        // The name's alert: "Ne plus alerter"; the offer: "Supprimer".
        o.dialogs.answers = { 2, 2 };

        bdxcreator::TestAccess::read(w, true);

        QStringList messages;
        for (size_t i = before; i < o.dialogs.boxes.size(); ++i)
            messages << o.dialogs.boxes[i].request.message;
        QVERIFY2(messages.size() == 2, qPrintable(messages.join(u'|')));
        QCOMPARE(messages.at(0), name + u'\n' + Loc::Txt_ErreurNomCarte());
        QVERIFY(messages.at(1).endsWith(Loc::Txt_FichNonConform()));
        QVERIFY(!QFileInfo(cartes + u'/' + name).exists());
        QCOMPARE(QDir(cartes).entryList(QDir::Files).size(), 32);
    }

    // A photo shrunk to the card is smoothed, on the card and in the file
    // saved from it.
    void fittedPicture_isSmoothedAndSavedSo()
    {
        Opened o([](const QString& jeux) { writeChequer(jeux + QStringLiteral("/Classic/Cartes/P00-1.png"), 400, 568); });
        WinMain& w = o.w;
        QCOMPARE(w.TxtFieldNomC()->text(), QStringLiteral("P00"));
        w.PushButtAdjWImgC1_Action();
        w.PushButtAdjHImgC1_Action();
        QCOMPARE(w.ImgCarte1.size(), QSize(100, 142));
        QVERIFY(evenGrey(w.ImgCarte1));

        o.dialogs.answers = { 1 }; // replace P00-1.png
        w.ActSauvF();
        QVERIFY(o.dialogs.plainMessages.isEmpty());
        const QImage saved(o.f.jeux + QStringLiteral("/Classic/Cartes/P00-1.png"));
        QCOMPARE(saved.size(), QSize(100, 142));
        QVERIFY(evenGrey(saved));
    }

    // A picture card that was encoded but cannot be written (a full disk):
    // one beep and the writer's write message; the old file stays.
    void pictureSave_writeFailureSaysSo()
    {
        Opened o([](const QString& jeux) { writeChequer(jeux + QStringLiteral("/Classic/Cartes/P00-1.png"), 400, 568); });
        WinMain& w = o.w;
        const QString card = o.f.jeux + QStringLiteral("/Classic/Cartes/P00-1.png");
        const QByteArray old = testsupport::fileBytes(card);
        w.PushButtAdjWImgC1_Action();
        const int beeps = o.beeper.count.load();
        o.dialogs.answers = { 1 }; // replace P00-1.png

        testsupport::ScopedFileSizeLimit limit(64);
        QVERIFY(limit.isSet());
        w.ActSauvF();
        QVERIFY(limit.restore());

        QCOMPARE(o.dialogs.plainMessages,
                 QStringList { QStringLiteral("Error ! Please contact the authors, SauvImg\nProblem while writing file!") });
        QCOMPARE(o.beeper.count.load() - beeps, 2); // the replace question's and the failure's
        QCOMPARE(testsupport::fileBytes(card), old);
        QVERIFY(w.DrapSauverCart1);
    }

    // The notice shows at its own size, plain, after a text card was styled
    // in the same text area.
    void notice_keepsItsSizeAfterATextCard()
    {
        Opened o([](const QString& jeux) {
            const QString cartes = jeux + QStringLiteral("/Classic/Cartes/");
            QVERIFY(QFile::remove(cartes + QStringLiteral("P00-1.png")));
            const QString header = common::textCardHeaderLine({ 25, false, true, QColor() });
            QVERIFY(testsupport::writeFile(cartes + QStringLiteral("P00-1.txt"),
                                           (header + QStringLiteral("\rNotice\rline 2\r")).toUtf8()));
        }, true);
        WinMain& w = o.w;
        w.PopupCartes()->setListIndex(0);
        QCOMPARE(shownFonts(w.TxtAreaC1()), QStringList { QStringLiteral("14 px, plain") });

        w.PopupCartes()->setListIndex(3);
        QCOMPARE(w.TypCart1, QStringLiteral("CarteTypeTxt"));
        w.BevButtEditTxt()->click(); // the text area takes the card's style
        QVERIFY(w.BevButtEditTxt()->isChecked());
        QCOMPARE(shownFonts(w.TxtAreaC1()),
                 (QStringList { QStringLiteral("25 px, bold"), QStringLiteral("25 px, plain") }));
        o.dialogs.answers = { 2 }; // leave the card unsaved
        w.PopupCartes()->setListIndex(0);

        QCOMPARE(w.PopupCartes()->ListIndex(), 0);
        QCOMPARE(w.TxtAreaC1()->toPlainText(), QStringLiteral("Notice\nline 2\n"));
        QCOMPARE(shownFonts(w.TxtAreaC1()), QStringList { QStringLiteral("14 px, plain") });
    }

    // A disabled text field shows the style's disabled colours, not the
    // black on white of an enabled one.
    void disabledTextFields_lookDisabled_data()
    {
        QTest::addColumn<bool>("pairNameField");
        QTest::newRow("size field under a picture card") << false;
        QTest::newRow("pair name without a card game") << true;
    }
    void disabledTextFields_lookDisabled()
    {
        QFETCH(bool, pairNameField);
        Opened o;
        WinMain& w = o.w;
        if (pairNameField)
            w.NomJeuCour.clear();
        Fncts::DrapMenu = true;
        bdxcreator::app()->EnableMenuBoutons();
        bdxcreator::TextField* field = pairNameField ? w.TxtFieldNomC() : w.EdFieldTaillTxtC1();
        field->setText(QStringLiteral("12"));
        QVERIFY(!field->isEnabled());

        const QLineEdit plain;
        for (const QPalette::ColorRole role : { QPalette::Base, QPalette::Text })
            QCOMPARE(field->palette().color(QPalette::Disabled, role), plain.palette().color(QPalette::Disabled, role));
        QVERIFY(plain.palette().color(QPalette::Disabled, QPalette::Text) != QColor(Qt::black));
        // Enabled, it is black on white again.
        field->setEnabled(true);
        QCOMPARE(field->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
        QCOMPARE(field->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
        const QImage enabled = field->grab().toImage();
        field->setEnabled(false);
        QVERIFY(field->grab().toImage() != enabled);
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
