#include "TestParts.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace testsupport {

namespace {

// Starting a program built with the sanitizers takes seconds on a busy
// machine; listing its rows runs nothing else.
constexpr int kListingBoundMs = 6 * kWaitBoundMs;

struct Share
{
    int index = 0; // from 1
    int count = 0;
};

bool readShare(const char* text, Share& share)
{
    int index = 0;
    int count = 0;
    char rest = 0;
    if (std::sscanf(text, "%d/%d%c", &index, &count, &rest) != 2 || count < 1 || index < 1 || index > count)
        return false;
    share = {index, count};
    return true;
}

// Every row of the program as Qt Test takes it on its command line:
// "function" or "function:tag", in the order it lists them.
std::vector<QByteArray> rowsOf(const QObject* test)
{
    QProcess lister;
    lister.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    lister.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-datatags")});
    if (!lister.waitForFinished(kListingBoundMs) || lister.exitStatus() != QProcess::NormalExit
        || lister.exitCode() != 0) {
        lister.kill();
        lister.waitForFinished();
        return {};
    }
    // Each line: the class, the function, and its tag when it has one.
    const QByteArray prefix = QByteArray(test->metaObject()->className()) + ' ';
    std::vector<QByteArray> rows;
    for (const QByteArray& line : lister.readAllStandardOutput().split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        const QByteArray item = line.mid(prefix.size());
        const qsizetype space = item.indexOf(' ');
        rows.push_back(space < 0 ? item : item.left(space) + ':' + item.mid(space + 1));
    }
    return rows;
}

} // namespace

int execInParts(QObject* test, int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    const auto option = std::find_if(arguments.begin(), arguments.end(),
                                     [](const char* argument) { return std::strcmp(argument, "-part") == 0; });
    if (option == arguments.end())
        return QTest::qExec(test, argc, argv);

    Share share;
    if (option + 1 == arguments.end() || !readShare(*(option + 1), share)) {
        std::fprintf(stderr, "-part takes K/N, with 1 <= K <= N\n");
        return 2;
    }
    arguments.erase(option, option + 2);
    const std::vector<QByteArray> rows = rowsOf(test);
    std::vector<QByteArray> mine;
    for (std::size_t i = std::size_t(share.index - 1); i < rows.size(); i += std::size_t(share.count))
        mine.push_back(rows[i]);
    // Given no row, Qt Test would run them all.
    if (mine.empty()) {
        std::fprintf(stderr, "part %d of %d holds no row (the program lists %zu)\n", share.index, share.count,
                     rows.size());
        return 2;
    }
    for (QByteArray& row : mine)
        arguments.push_back(row.data());
    return QTest::qExec(test, int(arguments.size()), arguments.data());
}

} // namespace testsupport
