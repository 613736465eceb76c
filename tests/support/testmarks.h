#ifndef TESTMARKS_H
#define TESTMARKS_H

namespace kelotest {

// When the test runner (support/testrunner.cpp) started this program, tells it where each test
// starts and how it ends: one line per event, written to standard output in a single write so
// that no other thread's output can split it or run on into it. The runner reads these lines,
// not GoogleTest's own, which a stray thread can break. Elsewhere it does nothing.
// Call after InitGoogleTest and before RUN_ALL_TESTS.
void markTestsForRunner();

} // namespace kelotest

#endif // TESTMARKS_H
