// The shown pair saved through the main window, as the user combines its
// commands (swap, clear, open or drop, rename, reordering, file type),
// checked against the card game's folder afterwards; and a pair whose card
// files could not be read or decoded, which no save may lose.

#include "EditorWindowFixture.h"

#include "app/EditorTexts.h"

#include "FolderFixtures.h"
#include "ReadFile.h"
#include "PlatformDoubles.h"
#include "SmallCardGame.h"
#include "platform/Ticks.h"

#include <QDropEvent>
#include <QMimeData>
#include <QRadioButton>
#include <QtTest>

using bdxcreator::WinMain;
namespace Loc = bdxcreator::Localisation;

namespace {

const QSize kCard(100, 142);

void writePicture(const QString& path, const QColor& colour)
{
    QImage picture(kCard, QImage::Format_RGB32);
    picture.fill(colour);
    QVERIFY(picture.save(path));
}

// "red", "blue" or "?" for a card picture, from its middle.
QString colourOf(const QImage& picture)
{
    if (picture.isNull())
        return QStringLiteral("?");
    const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    if (c.red() > 200 && c.blue() < 60)
        return QStringLiteral("red");
    if (c.blue() > 200 && c.red() < 60)
        return QStringLiteral("blue");
    return QStringLiteral("?");
}

// The colour of a card picture's file; "text" for a text card.
QString contentOf(const QString& path)
{
    if (path.endsWith(QStringLiteral(".txt")))
        return QStringLiteral("text");
    return colourOf(QImage(path));
}

// The window opened on the card game "Jeu" (the small game, its first pair
// replaced by files of the test's own, the first card of its second pair
// "P01" a red picture), showing the pair pairName.
struct PairWindow
{
    platform::ScopedSpeed speed{0.0};
    testsupport::ScriptedDialogs dialogs;
    testsupport::CountingBeeper beeper;
    testsupport::EditorWindowFixture f;
    WinMain w;
    QString cartes;

    // files: name and content of each file of the shown pair; saveOps: the
    // file operations of the window's saves.
    PairWindow(const QString& pairName, const QList<std::pair<QString, QByteArray>>& files,
               common::SwapOps saveOps = {})
    {
        f.saveOps = std::move(saveOps);
        testsupport::writeSmallCardGame(f.jeux, QStringLiteral("Jeu"));
        cartes = f.jeux + QStringLiteral("/Jeu/Cartes");
        QFile::remove(card(QStringLiteral("P00-1.txt")));
        QFile::remove(card(QStringLiteral("P00-2.txt")));
        QFile::remove(card(QStringLiteral("P01-1.txt")));
        writePicture(card(QStringLiteral("P01-1.png")), Qt::red);
        for (const auto& [name, content] : files) {
            if (content == "red" || content == "blue")
                writePicture(card(name), content == "red" ? Qt::red : Qt::blue);
            else
                QVERIFY(testsupport::writeFile(card(name), content));
        }
        f.realLayout = true;
        f.attach(w, true);
        w.Event_Open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Jeu"));
        dialogs.boxes.clear();
        beeper.count = 0;
        show(pairName);
    }

    QString card(const QString& name) const { return cartes + u'/' + name; }

    void show(const QString& pairName)
    {
        for (int row = 0; row < w.PopupCartes()->ListCount(); ++row) {
            if (w.PopupCartes()->List(row) == pairName) {
                w.PopupCartes()->setListIndex(row);
                return;
            }
        }
        QFAIL("no such pair row");
    }

    // The user's steps, comma-separated: "swap", "clear", "rename NAME",
    // "order" (the ordered pair), "type NAME" (card 1's file type), "open
    // PATH" (a file opened into card 1), "drop PATH" (a file dropped onto
    // card 1); a PATH is relative to the fixture's folder.
    void run(const QString& steps)
    {
        for (const QString& raw : steps.split(u',', Qt::SkipEmptyParts)) {
            const QString step = raw.trimmed();
            const QString argument = step.section(u' ', 1);
            if (step == QLatin1String("swap")) {
                w.PushButtInvCart_Action();
            } else if (step == QLatin1String("clear")) {
                dialogs.answers.push_front(2); // the clear button
                w.PushButtEffCarte_Action();
            } else if (step.startsWith(QLatin1String("rename "))) {
                w.TxtFieldNomC()->setText(argument);
            } else if (step == QLatin1String("order")) {
                w.RdButtOrdo(1)->setChecked(true);
                w.RdButtOrdo_Action(w.RdButtOrdo(1));
            } else if (step.startsWith(QLatin1String("type "))) {
                bdxcreator::PopupMenu* popup = w.PopMenuTypFichC1();
                int row = 0;
                while (row < popup->ListCount() && popup->List(row) != argument)
                    ++row;
                QVERIFY(row < popup->ListCount());
                popup->setListIndex(row);
            } else if (step.startsWith(QLatin1String("open "))) {
                w.ActOuvrF(QFileInfo(f.dir.filePath(argument)));
            } else if (step.startsWith(QLatin1String("drop "))) {
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(f.dir.filePath(argument))});
                QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w.CanvC1(), &enter);
                QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w.CanvC1(), &drop);
                QVERIFY(drop.isAccepted());
                // The file is opened once the drop event is over.
                QCoreApplication::sendPostedEvents(&w, QEvent::MetaCall);
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
    }

    // Every entry of "Cartes" but the small game's other pairs, with what
    // it holds.
    QStringList pairFiles() const
    {
        QStringList out;
        const QStringList entries =
            QDir(cartes).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : entries) {
            if (!name.startsWith(QLatin1String("P")))
                out << name + u' ' + contentOf(card(name));
        }
        return out;
    }

    // How many entries of "Cartes" belong to the small game's other pairs.
    int otherPairFiles() const
    {
        const QDir folder(cartes);
        return int(folder.entryList({QStringLiteral("P*")}, QDir::AllEntries | QDir::Hidden | QDir::System).size());
    }

    QString boxesText() const
    {
        QStringList out;
        for (const auto& box : dialogs.boxes)
            out << box.request.message;
        return out.join(QStringLiteral(" | "));
    }
};

} // namespace

class TestEditorPairSave : public QObject
{
    Q_OBJECT
    testsupport::FakeScreen m_screen;
    testsupport::CannedHttp m_http;
    testsupport::FakeKeys m_keys;

private slots:
    // The pair "Bateau" of a card 1 (a red PNG picture unless the row says
    // otherwise) and a blue PNG card 2. The answers, in order: the delete
    // question of a cleared card (2 deletes), the replace question of a file
    // of the card's name (1 replaces), the question on a file left under a
    // former name (1 keeps, 2 deletes). No file of another pair is ever
    // offered or touched.
    void save_combinationsLeaveTheCardsTheyShow_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<qint16>>("answers");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("card1"); // card 1's file and content, as files lists them
        using Answers = QList<qint16>;
        const QString png = QStringLiteral("Bateau-1.png red");

        QTest::newRow("swap") << "swap" << Answers{1, 1}
                              << QStringList{"Bateau-1.png blue", "Bateau-2.png red"} << png;
        QTest::newRow("clear card 1") << "clear" << Answers{2} << QStringList{"Bateau-2.png blue"} << png;
        QTest::newRow("swap, clear: the new card 2 stays")
            << "swap, clear" << Answers{2, 1, 1} << QStringList{"Bateau-1.png red", "Bateau-2.png red"} << png;
        QTest::newRow("swap, clear, former file deleted")
            << "swap, clear" << Answers{2, 1, 2} << QStringList{"Bateau-2.png red"} << png;
        QTest::newRow("swap, clear, swap: card 2 cleared")
            << "swap, clear, swap" << Answers{1, 2} << QStringList{"Bateau-1.png red"} << png;
        QTest::newRow("rename") << "rename Navire" << Answers{2, 2}
                                << QStringList{"Navire-1.png red", "Navire-2.png blue"} << png;
        QTest::newRow("rename in other letter case")
            << "rename bateau" << Answers{1, 1} << QStringList{"bateau-1.png red", "bateau-2.png blue"} << png;
        QTest::newRow("rename, swap, clear")
            << "rename Navire, swap, clear" << Answers{2, 2} << QStringList{"Navire-2.png red"} << png;
        QTest::newRow("rename in other letter case, swap, clear")
            << "rename bateau, swap, clear" << Answers{2, 1, 2} << QStringList{"bateau-2.png red"} << png;
        QTest::newRow("rename, swap, clear, swap")
            << "rename Navire, swap, clear, swap" << Answers{2, 2} << QStringList{"Navire-1.png red"} << png;
        QTest::newRow("ordered") << "order" << Answers{2, 2}
                                 << QStringList{"Bateau-A.png red", "Bateau-B.png blue"} << png;
        QTest::newRow("swap, clear, ordered")
            << "swap, clear, order" << Answers{2, 2} << QStringList{"Bateau-B.png red"} << png;
        QTest::newRow("swap, type") << "swap, type Jpeg" << Answers{1, 1}
                                    << QStringList{"Bateau-1.jpg blue", "Bateau-2.png red"} << png;
        QTest::newRow("swap, clear, swap, type")
            << "swap, clear, swap, type Jpeg" << Answers{1, 2} << QStringList{"Bateau-1.jpg red"} << png;
        QTest::newRow("swap, type, rename")
            << "swap, type Bmp, rename Navire" << Answers{2, 2}
            << QStringList{"Navire-1.bmp blue", "Navire-2.png red"} << png;

        // A card the user cleared stays cleared whatever follows, and the file
        // it showed is offered for deletion, never another pair's file.
        QTest::newRow("clear, rename")
            << "clear, rename Navire" << Answers{2, 2} << QStringList{"Navire-2.png blue"} << png;
        QTest::newRow("clear, ordered") << "clear, order" << Answers{2, 2} << QStringList{"Bateau-B.png blue"} << png;
        QTest::newRow("clear, swap, rename")
            << "clear, swap, rename Navire" << Answers{2, 2} << QStringList{"Navire-1.png blue"} << png;
        QTest::newRow("clear, open, rename")
            << "clear, open chat.png, rename Navire" << Answers{2, 2}
            << QStringList{"Navire-1.bmp red", "Navire-2.png blue"} << png;
        QTest::newRow("clear, open, ordered")
            << "clear, open chat.png, order" << Answers{2, 2}
            << QStringList{"Bateau-A.bmp red", "Bateau-B.png blue"} << png;
        // The text card's file is replaced by the picture of the same name;
        // the opened file is another pair's card.
        QTest::newRow("clear, open a picture of another pair over a text card")
            << "clear, open Jeux/Jeu/Cartes/P01-1.png" << Answers{1}
            << QStringList{"Bateau-1.bmp red", "Bateau-2.png blue"} << "Bateau-1.txt text";
        QTest::newRow("clear, drop, rename")
            << "clear, drop chat.png, rename Navire" << Answers{2, 2}
            << QStringList{"Navire-1.bmp red", "Navire-2.png blue"} << png;
    }
    void save_combinationsLeaveTheCardsTheyShow()
    {
        QFETCH(QString, steps);
        QFETCH(QList<qint16>, answers);
        QFETCH(QStringList, files);
        QFETCH(QString, card1);
        const QString card1Name = card1.section(u' ', 0, 0);
        const QByteArray card1Content = card1.endsWith(QLatin1String(" text")) ? QByteArray("Bateau\r")
                                                                                : QByteArray("red");
        PairWindow p(QStringLiteral("Bateau"), {{card1Name, card1Content}, {"Bateau-2.png", "blue"}});
        writePicture(p.f.dir.filePath(QStringLiteral("chat.png")), Qt::red);
        QCOMPARE(p.pairFiles(), (QStringList{card1, "Bateau-2.png blue"}));
        QVERIFY2(p.dialogs.boxes.empty(), qPrintable(p.boxesText()));

        p.run(steps);
        p.dialogs.boxes.clear();
        p.dialogs.answers = {answers.cbegin(), answers.cend()};
        p.w.ActSauvF();

        QVERIFY2(p.dialogs.answers.empty(), qPrintable(p.boxesText()));
        QCOMPARE(int(p.dialogs.boxes.size()), int(answers.size()));
        QVERIFY(p.dialogs.plainMessages.isEmpty());
        QCOMPARE(p.pairFiles(), files);
        QCOMPARE(p.otherPairFiles(), 30);
        // The save succeeded and the pair was read again.
        QVERIFY(!p.w.DrapSauverCart1 && !p.w.DrapSauverCart2);
    }

    // A save of a swapped pair whose second rename fails is one failed save:
    // card 1's file is put back, one message, and the window keeps the
    // swapped cards, not read again, to be saved again.
    void save_aFailedCommitChangesNoCard()
    {
        int renames = 0;
        common::SwapOps ops;
        ops.renameOver = [&renames](const QString& from, const QString& to) {
            return ++renames != 2 && common::defaultSwapOps().renameOver(from, to);
        };
        PairWindow p(QStringLiteral("Bateau"), {{"Bateau-1.png", "red"}, {"Bateau-2.png", "blue"}}, ops);
        p.run(QStringLiteral("swap"));
        p.dialogs.answers = {1, 1};
        p.w.ActSauvF();

        QCOMPARE(p.pairFiles(), (QStringList{"Bateau-1.png red", "Bateau-2.png blue"}));
        QVERIFY2(p.dialogs.answers.empty(), qPrintable(p.boxesText()));
        QCOMPARE(int(p.dialogs.boxes.size()), 2); // the two replace questions
        QCOMPARE(p.dialogs.plainMessages.size(), 1);
        QVERIFY(p.w.DrapSauverCart1 && p.w.DrapSauverCart2);
        QCOMPARE(colourOf(p.w.ImgCarte1), QStringLiteral("blue"));
        QCOMPARE(colourOf(p.w.ImgCarte2), QStringLiteral("red"));
    }

    // A card whose file cannot be read or decoded is shown empty, with one
    // beep and one box naming the file.
    void show_unreadFilesAreReported_data()
    {
        QTest::addColumn<QString>("file1");
        QTest::addColumn<QByteArray>("content1");
        QTest::addColumn<QString>("file2");
        QTest::addColumn<QByteArray>("content2");
        QTest::addColumn<QStringList>("named");
        const QByteArray large(int(common::kMaxTextCardBytes) + 1, 'a');
        const QByteArray garbage("not a picture at all");
        QTest::newRow("text card above the cap")
            << "tux-1.png" << QByteArray("red") << "tux-2.txt" << large << QStringList{"tux-2.txt"};
        QTest::newRow("undecodable picture")
            << "tux-1.png" << garbage << "tux-2.txt" << QByteArray("Tux\r") << QStringList{"tux-1.png"};
        QTest::newRow("both") << "tux-1.png" << garbage << "tux-2.txt" << large
                              << QStringList{"tux-1.png", "tux-2.txt"};
        QTest::newRow("both read") << "tux-1.png" << QByteArray("red") << "tux-2.txt" << QByteArray("Tux\r")
                                   << QStringList();
        // Text cards are UTF-8: other bytes would be changed by a rewrite.
        QTest::newRow("text card in Latin-1")
            << "tux-1.png" << QByteArray("red") << "tux-2.txt" << QByteArray("caf\xE9 cr\xE8me\r")
            << QStringList{"tux-2.txt"};
        QTest::newRow("text card ending inside a character")
            << "tux-1.png" << QByteArray("red") << "tux-2.txt" << QByteArray("Tux \xC3") << QStringList{"tux-2.txt"};
        // A damaged sound is still a sound card: it is not read when shown.
        QTest::newRow("sound card") << "tux-1.png" << QByteArray("red") << "tux-2.wav" << garbage << QStringList();
    }
    void show_unreadFilesAreReported()
    {
        QFETCH(QString, file1);
        QFETCH(QByteArray, content1);
        QFETCH(QString, file2);
        QFETCH(QByteArray, content2);
        QFETCH(QStringList, named);
        PairWindow p(QStringLiteral("tux"), {{file1, content1}, {file2, content2}});

        QCOMPARE(p.beeper.count.load(), named.isEmpty() ? 0 : 1);
        QCOMPARE(int(p.dialogs.boxes.size()), named.isEmpty() ? 0 : 1);
        if (!named.isEmpty()) {
            const platform::MessageBoxRequest& box = p.dialogs.boxes[0].request;
            QCOMPARE(box.message, named.join(u'\n') + u'\n' + Loc::Txt_FichNonConform());
            QCOMPARE(box.icon, qint16(1));
            QCOMPARE(box.actionCaption, Loc::Btn_Ok());
            QVERIFY(box.cancelCaption.isEmpty() && box.alternateCaption.isEmpty());
        }
        QVERIFY(!p.w.DrapSauverCart1 && !p.w.DrapSauverCart2);
    }

    // While a shown card's file could not be read, a save that would write
    // that card from what was not read, or move the pair away from its file,
    // is refused with the same message and changes nothing; clearing the card
    // or opening another file into it replaces it on purpose.
    void save_withAnUnreadFile_data()
    {
        QTest::addColumn<QByteArray>("unreadBytes"); // what the text card's file holds
        QTest::addColumn<bool>("unreadCard1");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<qint16>>("answers");
        QTest::addColumn<QString>("outcome"); // "refused", "saved" (the pair is shown again) or "declined"
        QTest::addColumn<QStringList>("files");
        using Answers = QList<qint16>;
        const QStringList kept{"tux-1.png red", "tux-2.txt text"};
        const QStringList keptText1{"tux-1.txt text", "tux-2.png blue"};
        const QByteArray large(int(common::kMaxTextCardBytes) + 1, 'a');
        const QByteArray latin1("caf\xE9 cr\xE8me\r");

        QTest::newRow("unchanged") << large << false << "" << Answers{} << "saved" << kept;
        QTest::newRow("renamed") << large << false << "rename tuy" << Answers{} << "refused" << kept;
        QTest::newRow("renamed in other letter case")
            << large << false << "rename Tux" << Answers{} << "refused" << kept;
        QTest::newRow("ordered") << large << false << "order" << Answers{} << "refused" << kept;
        QTest::newRow("swapped") << large << false << "swap" << Answers{} << "refused" << kept;
        QTest::newRow("swapped twice") << large << false << "swap, swap" << Answers{} << "refused" << kept;
        QTest::newRow("card 1 unread, renamed")
            << large << true << "rename tuy" << Answers{} << "refused" << keptText1;
        QTest::newRow("card 1 unread, swapped") << large << true << "swap" << Answers{} << "refused" << keptText1;
        QTest::newRow("card 1 unread, cleared and deleted")
            << large << true << "clear" << Answers{2} << "saved" << QStringList{"tux-2.png blue"};
        QTest::newRow("card 1 unread, cleared, file kept")
            << large << true << "clear" << Answers{1} << "declined" << keptText1;
        // The opened picture takes the first file type of its list.
        QTest::newRow("card 1 unread, another file opened and replacing it")
            << large << true << "open chat.png" << Answers{1} << "saved"
            << QStringList{"tux-1.bmp red", "tux-2.png blue"};
        QTest::newRow("card 1 unread, another file opened, not replacing it")
            << large << true << "open chat.png" << Answers{2} << "declined" << keptText1;
        QTest::newRow("card 2 unread, swapped, cleared and deleted")
            << large << false << "swap, clear" << Answers{2, 1, 2} << "saved" << QStringList{"tux-2.png red"};
        QTest::newRow("not UTF-8, unchanged") << latin1 << false << "" << Answers{} << "saved" << kept;
        QTest::newRow("not UTF-8, renamed") << latin1 << false << "rename tuy" << Answers{} << "refused" << kept;
        QTest::newRow("not UTF-8, ordered") << latin1 << false << "order" << Answers{} << "refused" << kept;
        QTest::newRow("not UTF-8, swapped") << latin1 << false << "swap" << Answers{} << "refused" << kept;
        QTest::newRow("not UTF-8, card 1 cleared and deleted")
            << latin1 << true << "clear" << Answers{2} << "saved" << QStringList{"tux-2.png blue"};
    }
    void save_withAnUnreadFile()
    {
        QFETCH(QByteArray, unreadBytes);
        QFETCH(bool, unreadCard1);
        QFETCH(QString, steps);
        QFETCH(QList<qint16>, answers);
        QFETCH(QString, outcome);
        QFETCH(QStringList, files);
        const QString unreadName = unreadCard1 ? QStringLiteral("tux-1.txt") : QStringLiteral("tux-2.txt");
        const QList<std::pair<QString, QByteArray>> pair = unreadCard1
            ? QList<std::pair<QString, QByteArray>>{{"tux-1.txt", unreadBytes}, {"tux-2.png", "blue"}}
            : QList<std::pair<QString, QByteArray>>{{"tux-1.png", "red"}, {"tux-2.txt", unreadBytes}};
        PairWindow p(QStringLiteral("tux"), pair);
        writePicture(p.f.dir.filePath(QStringLiteral("chat.png")), Qt::red);
        QCOMPARE(int(p.dialogs.boxes.size()), 1);

        p.run(steps);
        p.dialogs.boxes.clear();
        p.beeper.count = 0;
        p.dialogs.answers = {answers.cbegin(), answers.cend()};
        p.w.ActSauvF();

        QVERIFY2(p.dialogs.answers.empty(), qPrintable(p.boxesText()));
        QCOMPARE(p.pairFiles(), files);
        const bool unreadKept = files.contains(unreadName + QStringLiteral(" text"));
        if (unreadKept)
            QCOMPARE(testsupport::fileBytes(p.card(unreadName)), unreadBytes);
        // The refusal, or the pair shown again with its unread file, is the
        // one box that names it.
        const QString report = unreadName + u'\n' + Loc::Txt_FichNonConform();
        const bool reported = outcome == QLatin1String("refused") || (outcome == QLatin1String("saved") && unreadKept);
        QCOMPARE(int(p.dialogs.boxes.size()), int(answers.size()) + (reported ? 1 : 0));
        if (reported) {
            QCOMPARE(p.dialogs.boxes.back().request.message, report);
            QCOMPARE(p.dialogs.boxes.back().request.icon, qint16(1));
        }
        // A refused save keeps the edits, to be saved once the card is replaced.
        QCOMPARE(p.w.DrapSauverCart1 || p.w.DrapSauverCart2, outcome != QLatin1String("saved"));
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bdxcreator::App app(argc, argv);
    TestEditorPairSave test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_pairsave.moc"
