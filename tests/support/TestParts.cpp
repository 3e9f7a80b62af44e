/*
 * Splits a test program's rows into shares by running the program a second time to list them.
 * execInParts takes -part out of the arguments, has listRows start the same executable with
 * -datatags, and then either checks the whole deal or passes one share's rows to Qt Test as
 * arguments. The check and the real runs both deal through rowsOfShare, so what part 0 proves
 * holds for the parts that run. Status 2 stands for a share that could not be run or checked, 1
 * for a faulty deal.
 */
#include "TestParts.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace testsupport {

namespace {

// Starting a program built with the sanitizers takes seconds on a busy
// machine; listing its rows runs nothing else.
constexpr int kListingBoundMs = 6 * kWaitBoundMs;

struct Share
{
    int index = 0; // from 1; 0 for the check of all shares
    int count = 0;
};

bool readShare(const char* text, Share& share)
{
    int index = 0;
    int count = 0;
    char rest = 0;
    // The trailing %c catches anything after the second number: "2/3" converts two fields and
    // passes, "2/3x" converts three and is refused. share is written only on success.
    if (std::sscanf(text, "%d/%d%c", &index, &count, &rest) != 2 || count < 1 || index < 0 || index > count)
        return false;
    share = {index, count};
    return true;
}

} // namespace

RowListing listRows(const QString& program, const QByteArray& className)
{
    QProcess lister;
    // Standard output is kept apart for the listing, while what the child reports as errors still
    // reaches the test's log.
    lister.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    lister.start(program, {QStringLiteral("-datatags")});
    if (!lister.waitForFinished(kListingBoundMs)) {
        // waitForFinished is false both for a program that never started and for one still
        // running; only the second has to be killed.
        if (lister.error() == QProcess::FailedToStart)
            return {{}, "it did not start: " + lister.errorString().toUtf8()};
        lister.kill();
        // Waits for the killed child, so that the QProcess is not destroyed while it still runs.
        lister.waitForFinished();
        return {{}, "it did not end within " + QByteArray::number(kListingBoundMs / 1000) + " s"};
    }
    if (lister.exitStatus() != QProcess::NormalExit)
        return {{}, "it was ended by a signal"};
    if (lister.exitCode() != 0)
        return {{}, "it ended with status " + QByteArray::number(lister.exitCode())};
    // Each line: the class, the function, and its tag when it has one.
    const QByteArray prefix = className + ' ';
    RowListing listing;
    for (const QByteArray& line : lister.readAllStandardOutput().split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        const QByteArray item = line.mid(prefix.size());
        // Only the first space separates function from tag, as a tag may hold spaces itself:
        // "shares_holdEachRowOnce one part" becomes "shares_holdEachRowOnce:one part".
        const qsizetype space = item.indexOf(' ');
        listing.rows.push_back(space < 0 ? item : item.left(space) + ':' + item.mid(space + 1));
    }
    return listing;
}

std::vector<QByteArray> rowsOfShare(const std::vector<QByteArray>& rows, int index, int count)
{
    std::vector<QByteArray> mine;
    // Share 2 of 3 over 7 rows takes positions 1 and 4, the second and fifth rows. Both index and
    // count must be at least 1: the callers handle share 0 themselves, and a count of 0 would
    // never advance.
    for (std::size_t i = std::size_t(index - 1); i < rows.size(); i += std::size_t(count))
        mine.push_back(rows[i]);
    return mine;
}

QByteArray sharesFaults(const std::vector<QByteArray>& rows, int count)
{
    QByteArray faults;
    std::map<QByteArray, int> runs;
    // Each row starts at zero, so that one that no share takes is still reported. A row listed
    // twice has a single entry here, which then counts 2.
    for (const QByteArray& row : rows)
        runs[row] = 0;
    for (int index = 1; index <= count; ++index) {
        const std::vector<QByteArray> mine = rowsOfShare(rows, index, count);
        // Given no row, Qt Test would run them all.
        if (mine.empty())
            faults += "part " + QByteArray::number(index) + " of " + QByteArray::number(count) + " holds no row\n";
        for (const QByteArray& row : mine)
            ++runs[row];
    }
    for (const auto& [row, times] : runs) {
        if (times != 1)
            faults += "the row " + row + " runs " + QByteArray::number(times) + " times in the parts\n";
    }
    return faults;
}

int execInParts(QObject* test, int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    const auto option = std::find_if(arguments.begin(), arguments.end(),
                                     [](const char* argument) { return std::strcmp(argument, "-part") == 0; });
    if (option == arguments.end())
        return QTest::qExec(test, argc, argv);

    Share share;
    if (option + 1 == arguments.end() || !readShare(*(option + 1), share)) {
        std::fprintf(stderr, "-part takes K/N, with 0 <= K <= N\n");
        return 2;
    }
    // Qt Test does not know -part, so the option and its value go; the other arguments stay in
    // front of the rows.
    arguments.erase(option, option + 2);
    const RowListing listing = listRows(QCoreApplication::applicationFilePath(), test->metaObject()->className());
    if (!listing.failure.isEmpty()) {
        std::fprintf(stderr, "cannot list the rows of this program (run with -datatags): %s\n",
                     listing.failure.constData());
        return 2;
    }
    // Part 0 ends here without running a row.
    if (share.index == 0) {
        const QByteArray faults = sharesFaults(listing.rows, share.count);
        if (!faults.isEmpty()) {
            std::fprintf(stderr, "%s", faults.constData());
            return 1;
        }
        std::printf("its %d parts run each of its %zu rows once\n", share.count, listing.rows.size());
        return 0;
    }
    std::vector<QByteArray> mine = rowsOfShare(listing.rows, share.index, share.count);
    // Given no row, Qt Test would run them all.
    if (mine.empty()) {
        std::fprintf(stderr, "part %d of %d holds no row (the program lists %zu)\n", share.index, share.count,
                     listing.rows.size());
        return 2;
    }
    // The pointers lead into the byte arrays of mine, which must stay alive and unchanged until
    // qExec returns.
    for (QByteArray& row : mine)
        arguments.push_back(row.data());
    return QTest::qExec(test, int(arguments.size()), arguments.data());
}

} // namespace testsupport
