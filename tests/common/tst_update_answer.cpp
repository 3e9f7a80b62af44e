/*
 * Checks how the answer to an update request is told to the user. VrfVerMaJ() works on shared
 * state: TexteVerMaJ holds the answer, AlertVerAjour says whether to report every outcome or only
 * a newer version, and DrapMenu says whether the menus are on. With the menus off it returns true
 * and leaves the answer for a later call; otherwise it returns false, having dropped the answer
 * and shown at most one box. Test doubles record the boxes, beeps and opened addresses.
 */
#include "Fncts/Flags.h"
#include "Fncts/UpdateAnswer.h"
#include "PlatformDoubles.h"

#include <QtTest>

namespace {

const QString kFetched = QStringLiteral("https://example.org/v/Brindlex_V.txt");
const QString kHistory = QStringLiteral("https://example.org/v/Brindlex_AffV.html");
const QString kDownload = QStringLiteral("https://example.org/download/");

// A page answer: the fetched address, a CR and the file.
QString page(const QString& file)
{
    return kFetched + QLatin1Char('\r') + file;
}

// Builds the expected layout: a title line, the download address, the version line starting with
// "v." and then the notes. Tests vary the third line and the notes; other faults are written out
// in their rows.
QString versionFile(const QString& line3, const QString& notes = QString())
{
    return QStringLiteral("Release Notes of Brindlex\r") + kDownload + QLatin1Char('\r') + line3 + QLatin1Char('\r') + notes;
}

// The running version is 2.7.4, without the "v." of the file. The other arguments are short marks,
// so that a box shows which text went where.
bool handle()
{
    return Fncts::VrfVerMaJ(QStringLiteral("2.7.4"), QStringLiteral("UPTODATE"), QStringLiteral("NEW"),
                            QStringLiteral("CANNOT"), QStringLiteral("OK"), QStringLiteral("HIST"),
                            QStringLiteral("WEB"), QStringLiteral("CLOSE"));
}

} // namespace

class TstUpdateAnswer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void busy_leavesAnswerForLater();
    void answer_isToldAndDropped_data();
    void answer_isToldAndDropped();
};

// Runs before each test and each data row. The flags are shared by the whole program, so a value
// left by one row would change the next.
void TstUpdateAnswer::init()
{
    Fncts::DrapMenu = true;
    Fncts::AlertVerAjour = false;
    Fncts::TexteVerMaJ = QString();
}

void TstUpdateAnswer::cleanup()
{
    Fncts::DrapMenu = false;
    Fncts::AlertVerAjour = false;
    Fncts::TexteVerMaJ = QString();
}

void TstUpdateAnswer::busy_leavesAnswerForLater()
{
    testsupport::ScriptedDialogs dialogs;
    testsupport::CountingBeeper beeper;
    Fncts::DrapMenu = false;
    Fncts::TexteVerMaJ = QStringLiteral("42");
    // True means not handled yet. The caller can try again, as the answer is still there.
    QVERIFY(handle());
    QCOMPARE(Fncts::TexteVerMaJ.value(), QStringLiteral("42"));
    QVERIFY(!Fncts::AlertVerAjour);
    QVERIFY(!Fncts::DrapMenu);
    QVERIFY(dialogs.boxes.empty());
    QCOMPARE(beeper.count.load(), 0);
}

void TstUpdateAnswer::answer_isToldAndDropped_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("report");
    QTest::addColumn<int>("button");       // the button the user presses
    QTest::addColumn<QStringList>("box");  // message, explanation, 3 captions, icon; empty: no box
    QTest::addColumn<int>("beeps");
    QTest::addColumn<QStringList>("opened");

    // The entries follow the order in which the test reads the request; the last one is the icon,
    // 1 for a failure and 0 for news.
    const QStringList cannot{"CANNOT", "", "OK", "", "", "1"};
    const QStringList upToDate{"UPTODATE", "v.2.7.4", "OK", "HIST", "", "0"};
    auto newer = [](const QString& explanation) {
        // Button 1 is the web site, 2 closes and 3 is the history. In the up-to-date box above,
        // the history is button 2 instead.
        return QStringList{"NEW", explanation, "WEB", "CLOSE", "HIST", "0"};
    };

    // An answer without a line end is taken as an error code and put after "Server Error ", so an
    // empty answer leaves that text with nothing behind it.
    QTest::newRow("error code, report") << "404" << true << 1
        << QStringList{"CANNOT", "Server Error 404", "OK", "", "", "1"} << 1 << QStringList();
    QTest::newRow("error code, silent") << "404" << false << 1 << QStringList() << 0 << QStringList();
    QTest::newRow("empty answer, report") << "" << true << 1
        << QStringList{"CANNOT", "Server Error ", "OK", "", "", "1"} << 1 << QStringList();
    QTest::newRow("not a version file") << page("<html>Not found</html>") << true << 1 << cannot << 1 << QStringList();
    QTest::newRow("not a version file, silent") << page("<html>Not found</html>") << false << 1 << QStringList() << 0 << QStringList();
    QTest::newRow("download not https") << page("Release Notes\rhttp://example.org/dl\rv.2.8.0\r") << true << 1
        << cannot << 1 << QStringList();
    QTest::newRow("download not an address") << page("Release Notes\rhttps://exa mple.org/\rv.2.8.0\r") << true << 1
        << cannot << 1 << QStringList();
    QTest::newRow("third line without v.") << page(versionFile("2.8.0")) << true << 1 << cannot << 1 << QStringList();
    QTest::newRow("missing lines") << page("Release Notes") << true << 1 << cannot << 1 << QStringList();
    QTest::newRow("marker inside line 1") << page("Release Older versions\r" + kDownload + "\rv.2.8.0") << true << 1
        << cannot << 1 << QStringList();

    QTest::newRow("up to date, OK") << page(versionFile("v.2.7.4", "-- x")) << true << 1 << upToDate << 0 << QStringList();
    QTest::newRow("up to date, history") << page(versionFile("v.2.7.4")) << true << 2 << upToDate << 0
        << QStringList{kHistory};
    QTest::newRow("up to date, silent") << page(versionFile("v.2.7.4")) << false << 1 << QStringList() << 0 << QStringList();

    // Each "--" starts a bullet on its own line: "-- one -- two" after the version gives
    // "v.2.8.0", "• one" and "• two", with line feeds between.
    QTest::newRow("newer, web site") << page(versionFile("v.2.8.0", "-- one -- two -- three")) << true << 1
        << newer(QStringLiteral("v.2.8.0\n\u2022 one\n\u2022 two\n\u2022 three")) << 0 << QStringList{kDownload};
    // A newer version is told even when no report was asked for, with one beep because the user
    // did not expect a box.
    QTest::newRow("newer, silent beeps first") << page(versionFile("v.2.8.0", "-- one")) << false << 3
        << newer(QStringLiteral("v.2.8.0\n\u2022 one")) << 1 << QStringList{kHistory};
    // Versions are compared for being equal, not for order, so 2.7.3 is offered to a user of
    // 2.7.4. With no notes, the explanation still ends in the line feed after the version.
    QTest::newRow("lower number counts as newer") << page(versionFile("v.2.7.3")) << true << 2
        << newer(QStringLiteral("v.2.7.3\n")) << 0 << QStringList();
    QTest::newRow("LF and CR LF line ends, trailing ends dropped")
        << kFetched + "\nRelease Notes\r\n" + kDownload + "\nv.2.8.0\n-- a -- b\n\n\r\n" << true << 2
        << newer(QStringLiteral("v.2.8.0\n\u2022 a\n\u2022 b")) << 0 << QStringList();
    QTest::newRow("older versions cut") << page(versionFile("v.2.8.0", "-- a\rOlder versions\r-- old -- older")) << true << 2
        << newer(QStringLiteral("v.2.8.0\n\u2022 a")) << 0 << QStringList();
    // The cut leaves "v.2.7.4 " with a space at its end. That is not equal to "v.2.7.4", so the
    // same version counts as newer.
    QTest::newRow("marker inside line 3") << page(versionFile("v.2.7.4 Older versions")) << true << 2
        << newer(QStringLiteral("v.2.7.4 \n")) << 0 << QStringList();
    QTest::newRow("notes on several lines") << page(versionFile("v.3.0", "-- a\rsecond line -- b")) << true << 2
        << newer(QStringLiteral("v.3.0\n\u2022 a\nsecond line\n\u2022 b")) << 0 << QStringList();
}

void TstUpdateAnswer::answer_isToldAndDropped()
{
    QFETCH(QString, answer);
    QFETCH(bool, report);
    QFETCH(int, button);
    QFETCH(QStringList, box);
    QFETCH(int, beeps);
    QFETCH(QStringList, opened);

    testsupport::ScriptedDialogs dialogs;
    testsupport::CountingBeeper beeper;
    testsupport::RecordingLauncher launcher;
    // One answer is enough, since a row shows one box at most.
    dialogs.answers = {qint16(button)};
    Fncts::AlertVerAjour = report;
    Fncts::TexteVerMaJ = answer;

    QVERIFY(!handle());

    QCOMPARE(int(dialogs.boxes.size()), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        const platform::MessageBoxRequest& r = dialogs.boxes.front().request;
        // The inner parentheses keep the commas of the braced list from being read as further
        // arguments of the macro.
        QCOMPARE((QStringList{r.message, r.explanation, r.actionCaption, r.cancelCaption, r.alternateCaption,
                              QString::number(r.icon)}),
                 box);
        QVERIFY(!dialogs.boxes.front().drapMenu); // menus stay off while it shows
    }
    QCOMPARE(beeper.count.load(), beeps);
    QStringList urls;
    for (const QUrl& url : launcher.urls)
        urls << url.toString();
    QCOMPARE(urls, opened);
    QVERIFY(Fncts::TexteVerMaJ.isEmpty());
    // Reporting is on again after each answer, also after a silent one: silence holds for a single
    // answer and has to be asked for anew.
    QVERIFY(Fncts::AlertVerAjour);
    QVERIFY(Fncts::DrapMenu);
}

QTEST_MAIN(TstUpdateAnswer)
#include "tst_update_answer.moc"
