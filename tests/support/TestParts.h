#pragma once

// A long test program runs as several ctest tests, each one share of its
// rows, so that none comes near ctest's time limit on a busy machine.
//
//   tst_foo -part K/N   runs every N-th row from the K-th on (K from 1 to N),
//                       rows counted in the order Qt Test lists them (a
//                       function without data counts as one row), with
//                       initTestCase and cleanupTestCase in each share.
//
// Dealt in turn, every share holds rows of every function, so that a
// function whose rows are slow weighs on all shares alike. Without -part the
// program runs whole, as Qt Test alone would run it.

class QObject;

namespace testsupport {

// In place of QTest::qExec in a test program's main(), once the
// application object exists. The rows are listed by this same program run
// with -datatags.
int execInParts(QObject* test, int argc, char** argv);

} // namespace testsupport
