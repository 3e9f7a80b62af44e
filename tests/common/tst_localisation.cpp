/*
 * Tests the program's French texts and the functions that cut, fill and join them. The text table
 * is checked first as a whole (unique names, line breaks, counts by family) and then word for word
 * on chosen entries. The later tests take such entries as input for FracTexte and fillMarks, or
 * compare them with composed titles, status lines and messages. Tests of failing cuts replace the
 * program's dialog service with a recorder, so error boxes become strings to compare. Times are
 * checked in three formats, one of which must also sort correctly as text.
 */
#include "Fncts/FracTexte.h"
#include "Localisation.h"
#include "MessageTexts.h"
#include "TimeText.h"
#include "platform/DialogService.h"

#include <QtTest>

#include <map>
#include <memory>
#include <set>

namespace {

// The two characters that stand for a value in a text. FracTexte cuts at them and fillMarks puts
// values in their place.
const QString mark = QStringLiteral("¿%");

// Records the plain error boxes instead of showing them, while it lives.
class PlainBoxRecorder : public platform::DialogService
{
public:
    // Registers this very object, so it must exist before the call whose boxes are to be caught.
    PlainBoxRecorder() { platform::setDialogs(this); }
    // Leaves no dialogs registered rather than those set before, so two recorders must not
    // overlap: the end of one would unregister the other.
    ~PlainBoxRecorder() override { platform::setDialogs(nullptr); }
    // A copy's destructor would clear the registration while the original still records.
    PlainBoxRecorder(const PlainBoxRecorder&) = delete;
    PlainBoxRecorder& operator=(const PlainBoxRecorder&) = delete;

    // Answers 0 and records nothing: shown holds plain messages only.
    qint16 messageBox(const platform::MessageBoxRequest&, QWidget*) override { return 0; }
    void plainMessage(const QString& text, QWidget*) override { shown << text; }
    std::optional<QString> fileDialog(const platform::FileDialogRequest&, QWidget*) override
    {
        return std::nullopt;
    }

    QStringList shown;
};

// Sorts an entry name into the family under which it is counted. Prefixes are tried first, then
// three names that have none; whatever is left counts as "window". So "Menu_32Cartes" gives
// "Menu_" and "Pref_StTxtRapid" gives "window", as would a name with a new prefix.
QString familyOf(const QString& name)
{
    for (const char* prefix : {"Menu_", "Btn_", "Txt_"})
        if (name.startsWith(QLatin1String(prefix)))
            return QLatin1String(prefix);
    if (name == u"A_LangLoc" || name == u"NameFichReadMe" || name == u"NameFichPersoBdx")
        return QStringLiteral("other");
    return QStringLiteral("window");
}

// Looks an entry up by its exact name, case included. An unknown name gives a text that quotes it,
// so the comparison that follows fails and shows which name was missing.
QString textOf(const QString& name)
{
    for (const auto& entry : Localisation::allEntries())
        if (name == QLatin1String(entry.name))
            return entry.text();
    return QStringLiteral("<no entry %1>").arg(name);
}

} // namespace

// QtTest runs the private slots in the order declared here. A slot whose name ends in _data fills
// the table for the slot of the same name without that ending, which then runs once for each row;
// renaming one of a pair means renaming both.
class TestLocalisation : public QObject
{
    Q_OBJECT
private slots:
    void table_everyFamilyCompleteAndWellFormed();
    void table_exactTexts_data();
    void table_exactTexts();
    void table_namesThisPlatformsKeysAndFileManager();

    void fracTexte_pieces_data();
    void fracTexte_pieces();
    void fracTexte_rebuildsTextWithValues();
    void fracTexte_outOfRangeFromWorker_reportsOnMainThread();

    void timeTexts_data();
    void timeTexts();
    void scoreText_ordersTimesAsText();

    void placeMessage_byPlace_data();
    void placeMessage_byPlace();
    void titlesAndStatus_composeThePieces();
    void joinedMessages_separateByBlankLine();
};

void TestLocalisation::table_everyFamilyCompleteAndWellFormed()
{
    std::map<QString, int> counts;
    std::set<QString> names;
    for (const auto& entry : Localisation::allEntries()) {
        const QString name = QLatin1String(entry.name);
        // The set refuses a name it already holds, so a duplicate fails here. textOf would
        // otherwise return the first of the two and hide the second.
        QVERIFY2(names.insert(name).second, qPrintable(name));
        ++counts[familyOf(name)];

        const QString text = entry.text();
        QVERIFY2(!text.isEmpty(), qPrintable(name));
        QVERIFY2(!text.contains(QStringLiteral("‡")), qPrintable(name));
        QVERIFY2(!text.contains(QStringLiteral("\r\n")), qPrintable(name));
        // A text may break its lines with LF or with CR, but one entry never mixes them. Texts
        // composed from several entries may.
        QVERIFY2(!(text.contains(u'\r') && text.contains(u'\n')), qPrintable(name));
        // A break between two messages is added when they are joined, so one at the end of an
        // entry would give a line too many.
        QVERIFY2(!text.endsWith(u'\n') && !text.endsWith(u'\r'), qPrintable(name));
    }
    // The family counts add up to the total below: 35 + 25 + 59 + 55 + 3 = 177. Adding or removing
    // an entry changes its family's number and the total.
    QCOMPARE(counts[QStringLiteral("Menu_")], 35);
    QCOMPARE(counts[QStringLiteral("Btn_")], 25);
    QCOMPARE(counts[QStringLiteral("Txt_")], 59);
    QCOMPARE(counts[QStringLiteral("window")], 55);
    QCOMPARE(counts[QStringLiteral("other")], 3);
    QCOMPARE(Localisation::allEntries().size(), std::size_t{177});
}

void TestLocalisation::table_exactTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("language code") << "A_LangLoc" << "fr";
    QTest::newRow("read-me file") << "NameFichReadMe" << "Lisez-moi !.html";
    QTest::newRow("customising file") << "NameFichPersoBdx" << "Personnaliser Brindlex.html";
    // The mark is the last thing in this text, which the FracTexte rows use for an empty last
    // piece.
    QTest::newRow("about the game has its gap at the end")
        << "Menu_AppleApropos2" << "À propos du jeu ¿%";
    QTest::newRow("close tag of card list is two LF lines")
        << "Btn_FermWctrl_HT"
        << "Alt clic sur le bouton pour révéler ce dossier dans le gestionnaire de fichiers\n"
           "(Ctrl et Alt clic pour remettre les largeurs de colonnes par défaut)";
    QTest::newRow("column headings are tab fields")
        << "Controle_Liste_TitreColonne" << "Carte\tTexte\t2\t3\t4";
    // The line between the two sentences holds one blank; it is not empty. The joined messages are
    // separated in the same way.
    QTest::newRow("help available breaks with LF")
        << "Txt_AideDispo"
        << "L'aide est disponible pour ¿%.\n \nCette version a été compilée pour ¿%.";
    QTest::newRow("help missing breaks with CR")
        << "Txt_AideNonDispo"
        << "L'aide n'est pas disponible pour ¿%.\rVeuillez lire “¿%”.\r \r"
           "Cette version a été compilée pour ¿%.";
    // Three marks, the first at the very start: the cutting and rebuilding tests depend on this
    // shape.
    QTest::newRow("files recognised breaks with CR")
        << "Txt_FichReconnus" << "¿% fichiers dont ¿% sont reconnus\r¿% cartes distribuées";
    QTest::newRow("card name error keeps its spelling")
        << "Txt_ErreurNomCarte"
        << "Les noms des fichiers cartes doivents se terminer par “-1”, “-2”, “-A” ou “-B” "
           "(voir l'Aide).";
    QTest::newRow("ellipsis after the words") << "Pref_StTxtRapid" << "plus rapide…";
    QTest::newRow("ellipsis before the words") << "Pref_StTxtLent" << "…plus lent";
    QTest::newRow("placeholder is one ellipsis") << "Txt_Attente" << "…";
    QTest::newRow("number sign ends with degree") << "Scores_StaticText1_Text" << "N°";
    // The blanks at the edges of these pieces are part of the texts, since the titles are expected
    // with one blank at each joint: "Jeu de cartes : " then "Classic" then " (ordonné)".
    QTest::newRow("title piece ends with a blank") << "Txt_JeuDeCarte" << "Jeu de cartes : ";
    QTest::newRow("ordered begins with a blank") << "Txt_Ordoned" << " (ordonné)";
    QTest::newRow("unordered begins with a blank") << "Txt_NotOrdoned" << " (non ordonné)";
    QTest::newRow("time title piece ends with a blank")
        << "Txt_ClassTps" << "Classement ¿% cartes. Temps : ";
    // Two entries may share the same words, as this one and the next do; only their names must
    // differ.
    QTest::newRow("undo") << "Menu_EditUndo" << "Annuler";
    QTest::newRow("cancel button") << "Btn_Annuler" << "Annuler";
    QTest::newRow("help item") << "Menu_AideAide" << "Aide Brindlex";
    QTest::newRow("rights words begin with the full stop")
        << "Infos_StTextCopRight" << ". Tous droits réservés.";
    QTest::newRow("dealing mode 4") << "Pref_ChBoxDistrib_4_Caption" << "Aléatoire";
    QTest::newRow("board size 32") << "Menu_32Cartes" << "32 cartes";
}

void TestLocalisation::table_exactTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(textOf(name), expected);
}

void TestLocalisation::table_namesThisPlatformsKeysAndFileManager()
{
    for (const auto& entry : Localisation::allEntries()) {
        const QString text = entry.text();
        // The signs of the macOS Command, Option, Shift and Tab keys, and the name of its file
        // manager. The texts tested here must name Ctrl, Alt and Tab in words instead.
        for (const QString& foreign : {QStringLiteral("⌘"), QStringLiteral("⌥"),
                                       QStringLiteral("⇧"), QStringLiteral("⇥"),
                                       QStringLiteral("Finder")})
            QVERIFY2(!text.contains(foreign), entry.name);
    }

    // The about text: eight LF lines, the seventh one blank, with the keys named.
    const QStringList lines = Localisation::Infos_Texte().split(u'\n');
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.at(6), QStringLiteral(" "));
    // Without any CR, the split at LF above has found every line.
    QVERIFY(!Localisation::Infos_Texte().contains(u'\r'));
    QVERIFY(lines.at(2).contains(QStringLiteral("les touches Alt et Ctrl")));
    QVERIFY(lines.at(4).endsWith(QStringLiteral("La touche Tab l'accélère.")));
    QVERIFY(lines.at(7).contains(QStringLiteral("“Brindlex Prefs.txt”")));
    QVERIFY(Localisation::Pref_ChBoxChJeuDem().endsWith(QStringLiteral("Brindlex")));
    QVERIFY(Localisation::Pref_ChBoxGroupDem().endsWith(QStringLiteral("Brindlex")));
}

// A text with k marks has k + 1 pieces, numbered from 1. An empty result alone does not tell a
// failure, since a piece may be empty: the rows therefore also say whether an error box is
// expected.
void TestLocalisation::fracTexte_pieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("errorLine"); // second line of the error box, empty: no box

    const QString noMark = QStringLiteral("Les cartes doivent aller par paire.");
    const QString folder = Localisation::Txt_DossNotFound();
    const QString apropos = Localisation::Menu_AppleApropos2();
    const QString three = Localisation::Txt_FichReconnus();

    const QString noBox;
    // Builds the expected line with the number as it was asked, 0 and negative ones included.
    auto box = [](int n) { return QStringLiteral("FracTexte. Partie = %1").arg(n); };

    QTest::newRow("no mark: one piece") << noMark << 1 << noMark << noBox;
    QTest::newRow("no mark: piece 2 is out of range") << noMark << 2 << QString() << box(2);
    QTest::newRow("piece 0 is out of range") << folder << 0 << QString() << box(0);
    QTest::newRow("negative piece is out of range") << folder << -1 << QString() << box(-1);
    QTest::newRow("first piece") << folder << 1 << QStringLiteral("Le dossier “") << noBox;
    QTest::newRow("last piece") << folder << 2 << QStringLiteral("” n'a pas pu être trouvé.")
                                << noBox;
    // This text has one mark, hence pieces 1 and 2; 3 is the first number too high.
    QTest::newRow("past the last piece") << folder << 3 << QString() << box(3);
    // "À propos du jeu ¿%" gives "À propos du jeu " and an empty piece 2. That piece exists, so no
    // box is expected.
    QTest::newRow("mark at the end: empty last piece") << apropos << 2 << QString() << noBox;
    QTest::newRow("mark at the start: empty first piece") << three << 1 << QString() << noBox;
    QTest::newRow("middle piece") << three << 2 << QStringLiteral(" fichiers dont ") << noBox;
    // "a¿%¿%b" gives "a", an empty piece and "b": marks side by side are not merged.
    QTest::newRow("adjacent marks: empty middle piece")
        << QStringLiteral("a¿%¿%b") << 2 << QString() << noBox;
    // Only the two characters together make a mark. "¿ %¿%x" is cut once, into "¿ %" and "x".
    QTest::newRow("lone inverted question mark is no mark")
        << QStringLiteral("¿ %¿%x") << 1 << QStringLiteral("¿ %") << noBox;
}

void TestLocalisation::fracTexte_pieces()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QFETCH(QString, errorLine);

    // Made before the call, so that the box of a failing row lands in the list.
    PlainBoxRecorder boxes;
    QCOMPARE(Fncts::FracTexte(text, static_cast<qint16>(n)), expected);
    if (errorLine.isEmpty()) {
        // A valid piece must report nothing, even when it is empty.
        QVERIFY(boxes.shown.isEmpty());
    } else {
        // The box: the error line, the piece number, a line of one blank, then
        // the whole text with its marks.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first(), QStringLiteral("Error ! Please contact the authors.\n")
                                          + errorLine + QStringLiteral("\n \n") + text);
    }
}

void TestLocalisation::fracTexte_rebuildsTextWithValues()
{
    const QString text = Localisation::Txt_FichReconnus();
    const QStringList values{QStringLiteral("33"), QStringLiteral("32"), QStringLiteral("24")};
    QString rebuilt;
    // Puts each value after the piece of the same number: "" and "33", " fichiers dont " and "32",
    // " sont reconnus\r" and "24", then " cartes distribuées" alone. Three values fill the gaps
    // between four pieces, so the test on n keeps values.at() from reading a fourth value.
    for (qint16 n = 1; n <= 4; ++n)
        rebuilt += Fncts::FracTexte(text, n) + (n <= 3 ? values.at(n - 1) : QString());
    QCOMPARE(rebuilt, QStringLiteral("33 fichiers dont 32 sont reconnus\r24 cartes distribuées"));
    // Filling all marks in one call must give the same text as joining the pieces by hand.
    QCOMPARE(common::fillMarks(text, values), rebuilt);

    QCOMPARE(common::fillMarks(Localisation::Menu_AppleApropos2(), {QStringLiteral("Classic")}),
             QStringLiteral("À propos du jeu Classic"));
    // A value that itself holds a mark is inserted unchanged.
    QCOMPARE(common::fillMarks(Localisation::Txt_DossNotFound(), {mark}),
             QStringLiteral("Le dossier “¿%” n'a pas pu être trouvé."));
}

void TestLocalisation::fracTexte_outOfRangeFromWorker_reportsOnMainThread()
{
    PlainBoxRecorder boxes;
    // A start value that differs from the expected empty piece, so the comparison below proves
    // that the worker stored its result.
    QString piece = QStringLiteral("not yet");
    const std::unique_ptr<QThread> worker(
        QThread::create([&piece] { piece = Fncts::FracTexte(QStringLiteral("a"), 2); }));
    worker->start();
    // This wait blocks the main thread without running its event loop. The worker can end only if
    // FracTexte does not wait for the box to be shown. Once it has ended, piece can be read here
    // without a race.
    QVERIFY(worker->wait(5000));
    QCOMPARE(piece, QString());
    // The box waits for the main thread's event loop.
    QVERIFY(boxes.shown.isEmpty());
    // Runs the event loop until the posted report arrives. The recorder must still live at that
    // moment.
    QTRY_COMPARE(boxes.shown.size(), 1);
    QVERIFY(boxes.shown.first().contains(QStringLiteral("FracTexte. Partie = 2")));
}

// Expected texts of one duration in three formats. The time has hours, minutes, seconds and
// hundredths, the last cut and not rounded; the chrono text leaves the hundredths out; the score
// has the seconds rounded to two decimals and filled with zeros to seven integer digits.
void TestLocalisation::timeTexts_data()
{
    // QtTest wants the streamed value to have the column's type, so the seconds below are written
    // as doubles: 0.0 and 503.0 / 60, not 0 and 503 / 60.
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("chrono");
    QTest::addColumn<QString>("score");

    // 83.456 s is 1 min 23 s and 0.456 s: the time cuts to 45 hundredths while the score rounds to
    // 83.46.
    QTest::newRow("83.456 s") << 83.456 << "00:01:23'45" << "00:01:23" << "0000083.46";
    QTest::newRow("3725.5 s") << 3725.5 << "01:02:05'50" << "01:02:05" << "0003725.50";
    QTest::newRow("3725.678 s: cut in time, rounded in score")
        << 3725.678 << "01:02:05'67" << "01:02:05" << "0003725.68";
    // In doubles 0.29 * 100 comes out just below 29, so plain truncation would show 28 hundredths.
    QTest::newRow("0.29 s without floating error")
        << 0.29 << "00:00:00'29" << "00:00:00" << "0000000.29";
    QTest::newRow("0 s") << 0.0 << "00:00:00'00" << "00:00:00" << "0000000.00";
    QTest::newRow("0.5 s") << 0.5 << "00:00:00'50" << "00:00:00" << "0000000.50";
    QTest::newRow("503 ticks") << 503.0 / 60 << "00:00:08'38" << "00:00:08" << "0000008.38";
    // A tick is 1/60 s, about 0.0167 s: cut it gives 01, rounded 02.
    QTest::newRow("1 tick") << 1.0 / 60 << "00:00:00'01" << "00:00:00" << "0000000.02";
    QTest::newRow("901 ticks") << 901.0 / 60 << "00:00:15'01" << "00:00:15" << "0000015.02";
    // Rounding carries in the score only: the time still shows 59 seconds where the score reads
    // 60.00.
    QTest::newRow("59.999 s rounds the score up a second")
        << 59.999 << "00:00:59'99" << "00:00:59" << "0000060.00";
    // Hours are not wrapped at 24 or 100; the field grows to three digits.
    QTest::newRow("100 hours and 1 s")
        << 360001.0 << "100:00:01'00" << "100:00:01" << "0360001.00";
    // 12345678 s is 3429 hours (12344400 s) and 1278 s, or 21 min 18 s. The score grows by a digit
    // rather than losing one, and at that length it no longer sorts as text: "12345678.25" comes
    // before "9999999.99".
    QTest::newRow("more than seven integer digits")
        << 12345678.25 << "3429:21:18'25" << "3429:21:18" << "12345678.25";
    QTest::newRow("negative counts as 0") << -3.5 << "00:00:00'00" << "00:00:00" << "0000000.00";
    QTest::newRow("not a number counts as 0")
        << std::numeric_limits<double>::quiet_NaN() << "00:00:00'00" << "00:00:00"
        << "0000000.00";
}

void TestLocalisation::timeTexts()
{
    QFETCH(double, seconds);
    QFETCH(QString, time);
    QFETCH(QString, chrono);
    QFETCH(QString, score);
    QCOMPARE(common::timeText(seconds), time);
    QCOMPARE(common::chronoText(seconds), chrono);
    QCOMPARE(common::scoreText(seconds), score);
}

void TestLocalisation::scoreText_ordersTimesAsText()
{
    // Every whole-tick time of the first ten minutes: the score texts sort as
    // the times do, and the empty slot's score comes after all of them.
    QString previous = common::scoreText(0);
    // 36000 ticks are 600 s. Dividing by 60.0 keeps the fraction of a second; an integer division
    // would test whole seconds only.
    for (int ticks = 1; ticks <= 36000; ++ticks) {
        const QString score = common::scoreText(ticks / 60.0);
        QVERIFY2(previous <= score, qPrintable(score));
        previous = score;
    }
    // The last score is "0000600.00"; its leading zeros place it before the empty slot's text.
    QVERIFY(previous < QStringLiteral("9999999.99"));
}

// rang counts from 0, so the place shown is rang + 1, and -1 stands for no place. The rows take
// values from each range of places, as sound and text do not change at the same ones.
void TestLocalisation::placeMessage_byPlace_data()
{
    QTest::addColumn<bool>("triche");
    QTest::addColumn<int>("rang");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QString>("text");

    // The end shared by the texts of places 4 and beyond that are tested here, written out so that
    // the filled-in place number is checked within the whole sentence.
    const QString tail = QStringLiteral(" position dans ce classement. Vous pouvez entrer votre nom "
                                        "ci-dessous pour que votre performance soit enregistrée.");
    QTest::newRow("place 1") << false << 0 << "Hourra" << Localisation::Txt_Class01er();
    QTest::newRow("place 2") << false << 1 << "Applause" << Localisation::Txt_Class02e();
    QTest::newRow("place 3") << false << 2 << "Applause" << Localisation::Txt_Class03e();
    QTest::newRow("place 5") << false << 4 << "Applause"
                             << QStringLiteral("Bravo ! Vous vous placez en 5e") + tail;
    QTest::newRow("place 10") << false << 9 << "Bravo"
                              << QStringLiteral("Bien ! Vous vous placez en 10e") + tail;
    // Between places 10 and 11 the sound changes from "Bravo" to "Bravo2", but the wording stays.
    QTest::newRow("place 11 keeps the text of 6 to 10")
        << false << 10 << "Bravo2" << QStringLiteral("Bien ! Vous vous placez en 11e") + tail;
    QTest::newRow("place 15") << false << 14 << "Bravo2"
                              << QStringLiteral("Bien ! Vous vous placez en 15e") + tail;
    QTest::newRow("place 20") << false << 19 << "Aaah_de_justesse"
                              << QStringLiteral("Ce n'est pas mal… Vous vous placez en 20e") + tail;
    QTest::newRow("no place") << false << -1 << "Aaah_decuC" << Localisation::Txt_ClassPas();
    // A rang of 0 would give "Hourra"; the cheat flag must be looked at before the place.
    QTest::newRow("cheat beats a first place")
        << true << 0 << "Buzzer" << Localisation::Txt_ClassTriche();
}

void TestLocalisation::placeMessage_byPlace()
{
    QFETCH(bool, triche);
    QFETCH(int, rang);
    QFETCH(QString, sound);
    QFETCH(QString, text);
    const common::PlaceMessage message = common::placeMessage(triche, rang);
    QCOMPARE(message.sound, sound);
    QCOMPARE(message.text, text);
    // The place number must have replaced the mark, also in the rows that take their expected text
    // straight from the table.
    QVERIFY(!message.text.contains(mark));
}

void TestLocalisation::titlesAndStatus_composeThePieces()
{
    const QString classic = QStringLiteral("Classic");
    // Titles are compared whole because their blanks matter: two after the program's name, one
    // before the ellipsis.
    QCOMPARE(common::mainTitleLoading(classic),
             QStringLiteral("Brindlex  - Jeu de cartes : Classic …"));
    QCOMPARE(common::mainTitleReady(classic, false),
             QStringLiteral("Brindlex  - Jeu de cartes : Classic (non ordonné)"));
    QCOMPARE(common::mainTitleReady(classic, true),
             QStringLiteral("Brindlex  - Jeu de cartes : Classic (ordonné)"));
    QCOMPARE(common::mainTitleChoosing(), QStringLiteral("Brindlex  - …"));

    // A name with "&" shows once in the title and in the label.
    const QString amp = QStringLiteral("Pile & Face");
    QVERIFY(common::mainTitleReady(amp, false).contains(QStringLiteral("Pile & Face (")));
    // The LF after the name joins two parts, while the CR comes from inside the "Txt_FichReconnus"
    // entry; both breaks must survive side by side.
    QCOMPARE(common::statusFilesAccepted(amp, 33, 32, 24),
             QStringLiteral("Jeu de cartes : Pile & Face\n"
                            "33 fichiers dont 32 sont reconnus\r24 cartes distribuées"));
    QCOMPARE(common::statusLoadFailed(amp),
             QStringLiteral("Pile & Face\nErreur pendant le chargement."));

    // The end of game title uses the time format that cuts: 83.456 s ends in '45, where the score
    // text would say 83.46.
    QCOMPARE(common::endOfGameTitle(24, 83.456),
             QStringLiteral("Classement 24 cartes. Temps : 00:01:23'45"));
    QCOMPARE(common::endOfGameTitle(12, 3725.5),
             QStringLiteral("Classement 12 cartes. Temps : 01:02:05'50"));

    // Values go to the marks in order: the program's name first, the platform second.
    QCOMPARE(common::fillMarks(Localisation::Txt_AideDispo(),
                               {common::programName(), QStringLiteral("Linux x86_64")}),
             QStringLiteral("L'aide est disponible pour Brindlex.\n \n"
                            "Cette version a été compilée pour Linux x86_64."));
}

void TestLocalisation::joinedMessages_separateByBlankLine()
{
    QCOMPARE(common::msgScreenTooSmall(),
             QStringLiteral("Résolution minimum 800x600…\n \nL'application va quitter."));

    // Three messages and two separators make five lines, which also requires that none of the
    // three has an LF of its own.
    const QStringList games = common::msgGamesFolderMissing().split(u'\n');
    QCOMPARE(games.size(), 5);
    QCOMPARE(games.at(0), Localisation::Txt_PasSuppDossJeux());
    QCOMPARE(games.at(1), QStringLiteral(" "));
    QCOMPARE(games.at(2), Localisation::Txt_DesAntiVirus());
    QCOMPARE(games.at(3), QStringLiteral(" "));
    QCOMPARE(games.at(4), Localisation::Txt_ApplicVaQuitter());

    QCOMPARE(common::msgPrefsGameMissing(QStringLiteral("Perdu")),
             QStringLiteral("Le dossier “Perdu” n'a pas pu être trouvé.\n \n"
                            "L'application va recharger le jeu de cartes de base…"));
    // The folder's name is expected in two sentences. Single LFs keep the lines about the failure
    // together, and the line of one blank sets the advice apart.
    QCOMPARE(common::msgDefaultGameLoadFailed(QStringLiteral("Classic"), QStringLiteral("Classic")),
             QStringLiteral("Erreur pendant le chargement des cartes…\n"
                            "Vérifiez la validité du dossier “Classic”.\nVoir l'aide.\n \n"
                            "Vous ne devez pas supprimer le jeu de cartes par défaut “Classic”, "
                            "mais vous pouvez changer son nom lorsque Brindlex ne fonctionne pas."));
    QCOMPARE(common::msgReplacementFailed(),
             QStringLiteral("Impossible d'importer le dossier Jeu.\n \nRemplacement impossible !"));
}

// Supplies main() with a Qt application object, whose event loop the worker test needs. The moc
// output is included below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestLocalisation)
#include "tst_localisation.moc"
