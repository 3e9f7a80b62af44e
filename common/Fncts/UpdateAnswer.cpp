/*
 * Turns the text left by an update check into at most one message and, on request, one opened
 * page. The answer's line ends are first unified to CR; the part before the first CR is the
 * fetched address, the rest a version file that is split, checked and compared with the running
 * version. DrapMenu, AlertVerAjour and TexteVerMaJ are the shared state: taken at the start, put
 * back at the end for the next check.
 */
#include "Fncts/UpdateAnswer.h"

#include "Fncts/DialogBox.h"
#include "Fncts/Flags.h"
#include "platform/Launcher.h"

#include <QStringList>
#include <QUrl>

namespace Fncts {

namespace {

const QChar kCr = QLatin1Char('\r');

// The history page lies beside the version file: "..._V.txt" becomes "..._AffV.html".
QUrl historyPage(const QString& fetchedAddress)
{
    // "_V.txt" is 6 characters long; qMin keeps the cut within an address shorter than that.
    return QUrl(fetchedAddress.chopped(qMin<qsizetype>(6, fetchedAddress.size())) + QStringLiteral("_AffV.html"));
}

// Only a well-formed https address from the server is ever opened.
bool isDownloadAddress(const QString& line)
{
    const QUrl url(line, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// Release notes: items after " -- " (the first after "-- ") each on a line behind a bullet.
QString bulletedNotes(QString notes)
{
    while (notes.endsWith(kCr))
        notes.chop(1);
    // The separators go first, so that a "-- " found afterwards is the opening one: "-- A -- B"
    // becomes two bulleted lines, A and B.
    notes.replace(QStringLiteral(" -- "), QStringLiteral("\r\u2022 "));
    const qsizetype first = notes.indexOf(QStringLiteral("-- "));
    if (first >= 0)
        notes.replace(first, 3, QStringLiteral("\u2022 "));
    return notes;
}

struct VersionFile
{
    QString line1;
    QString line2;
    QString line3;
    QString notes;
};

VersionFile readVersionFile(QString file)
{
    const qsizetype older = file.indexOf(QStringLiteral("Older versions"));
    if (older >= 0)
        file.truncate(older);
    VersionFile v;
    QStringList lines = file.split(kCr);
    // Padding to three lines makes the indexes below valid for a short file; the empty lines then
    // fail the caller's checks.
    lines.resize(qMax<qsizetype>(lines.size(), 3));
    v.line1 = lines[0];
    v.line2 = lines[1];
    v.line3 = lines[2];
    v.notes = lines.size() > 3 ? QStringList(lines.mid(3)).join(kCr) : QString();
    return v;
}

} // namespace

bool VrfVerMaJ(const QString& version, const QString& upToDateText, const QString& newVersionText,
               const QString& cannotCheckText, const QString& okCaption, const QString& historyCaption,
               const QString& webSiteCaption, const QString& closeCaption)
{
    if (!DrapMenu)
        return true;
    // A call made before this one ends finds False here and returns true without touching the
    // answer.
    DrapMenu = false;
    const bool report = AlertVerAjour;

    QString answer = TexteVerMaJ.value();
    // CR LF pairs go before single LFs, or each pair would leave two CRs and an empty line.
    answer.replace(QStringLiteral("\r\n"), QString(kCr));
    answer.replace(QLatin1Char('\n'), kCr);

    const qsizetype firstCr = answer.indexOf(kCr);
    // Without a CR there is no address and file, so the whole answer is shown as the error text.
    if (firstCr < 0) {
        if (report) {
            BeepNbT(1);
            MyDialogBox(cannotCheckText, QStringLiteral("Server Error ") + answer, okCaption, {}, {}, 1, nullptr);
        }
    } else {
        const QString fetchedAddress = answer.left(firstCr);
        const VersionFile v = readVersionFile(answer.mid(firstCr + 1));
        if (!v.line1.startsWith(QStringLiteral("Release Notes")) || !v.line2.startsWith(QStringLiteral("https://"))
            || !isDownloadAddress(v.line2) || !v.line3.startsWith(QStringLiteral("v."))) {
            if (report) {
                BeepNbT(1);
                MyDialogBox(cannotCheckText, {}, okCaption, {}, {}, 1, nullptr);
            }
        } else if (v.line3 == QStringLiteral("v.") + version) {
            if (report && MyDialogBox(upToDateText, v.line3, okCaption, historyCaption, {}, 0, nullptr) == 2)
                platform::launcher().openUrl(historyPage(fetchedAddress));
        } else {
            // Any other version counts as newer: versions are not compared as numbers.
            if (!report)
                BeepNbT(1);
            QString notes = bulletedNotes(v.notes);
            notes.replace(kCr, QLatin1Char('\n'));
            // The result is the position of the chosen caption: 1 web site, 3 history; 2 closes
            // and opens nothing.
            const qint16 choice = MyDialogBox(newVersionText, v.line3 + QLatin1Char('\n') + notes, webSiteCaption,
                                              closeCaption, historyCaption, 0, nullptr);
            if (choice == 1)
                platform::launcher().openUrl(QUrl(v.line2, QUrl::StrictMode));
            else if (choice == 3)
                platform::launcher().openUrl(historyPage(fetchedAddress));
        }
    }

    AlertVerAjour = true;
    TexteVerMaJ = QString();
    DrapMenu = true;
    return false;
}

} // namespace Fncts
