#pragma once

// The team's tools beside the repository (../shared/tools): a command run as
// a normal user, a disk that keeps no modes. A clone without them skips the
// rows that need them, with the reason. CI's clone always has them: where CI
// is set (.ci/run sets it), a missing tool fails the row instead. So does
// anything else a row needs of the machine that CI's has (a file system
// mounted through FUSE, StuckFileSystem.h).

#include <QString>
#include <QtTest>

namespace testsupport {

// Why a row cannot use the tool at path: empty when it is there, executable.
QString missingTool(const QString& path);

// Whether the tests run in CI: CI is set, and not empty.
bool underCi();

} // namespace testsupport

// Skips the row when what it needs is missing (missing tells what, empty
// when nothing is), or fails it under CI.
#define BDX_REQUIRE_NOTHING_MISSING(missing)                                           \
    do {                                                                               \
        if (const QString missing_ = (missing); !missing_.isEmpty()) {                 \
            if (testsupport::underCi())                                                \
                QFAIL(qPrintable(missing_ + QStringLiteral(" (CI is set: it must be there)"))); \
            QSKIP(qPrintable(missing_ + QStringLiteral(": the row is skipped")));     \
        }                                                                              \
    } while (false)

// Skips the row when the tool at path is missing, or fails it under CI.
#define BDX_REQUIRE_TOOL(path) BDX_REQUIRE_NOTHING_MISSING(testsupport::missingTool(path))
