#pragma once

// A long test program runs as several ctest tests, each one share of its
// rows, so that none comes near ctest's time limit on a busy machine.
//
//   tst_foo -part K/N   runs every N-th row from the K-th on (K from 1 to N),
//                       rows counted in the order Qt Test lists them (a
//                       function without data counts as one row), with
//                       initTestCase and cleanupTestCase in each share.
//   tst_foo -part 0/N   runs no row: fails unless the N shares together
//                       hold each row that the program lists exactly once,
//                       and each share holds one at least.
//
// Dealt in turn, every share holds rows of every function, so that a
// function whose rows are slow weighs on all shares alike. Without -part the
// program runs whole, as Qt Test alone would run it.

#include <QByteArray>
#include <QString>

#include <vector>

class QObject;

namespace testsupport {

// In place of QTest::qExec in a test program's main(), once the
// application object exists. The rows are listed by this same program run
// with -datatags.
int execInParts(QObject* test, int argc, char** argv);

// The rows that program lists with -datatags for the test class className,
// as Qt Test takes them on its command line: "function" or
// "function:tag", in its order. A listing that failed (the program did not
// start, did not end in time, or ended with a failure) says why in failure.
struct RowListing
{
    std::vector<QByteArray> rows;
    QByteArray failure;
};
RowListing listRows(const QString& program, const QByteArray& className);

// The rows of share index (from 1) of count.
std::vector<QByteArray> rowsOfShare(const std::vector<QByteArray>& rows, int index, int count);

// What is wrong with dealing rows into count shares, a line each: a row
// that runs in no share or in two (or twice), a share that holds no row;
// empty when nothing is.
QByteArray sharesFaults(const std::vector<QByteArray>& rows, int count);

} // namespace testsupport
