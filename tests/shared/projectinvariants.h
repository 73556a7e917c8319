#pragma once

#include <QString>

class KPProject;

// What every project a reader or importer hands out must hold to, whatever
// its input was: the fuzz tests check each damaged input that was accepted.
namespace ProjectInvariants {

// The first promise the project breaks, worded for a failure message; empty
// when it keeps them all: tasks listed once with their ends at most a day
// before their begins, durations and completions in range, every task but a
// process on a row, rows that are records of the project; links between
// listed tasks, on rows of their tasks; a resource tree without cycles.
QString brokenPromise(const KPProject &project);

// Empty when the project saves, reads back, and saves again to the same
// bytes; else what went wrong.
QString roundTripFault(const KPProject &project);

} // namespace ProjectInvariants

#include <QTest>

// Both checks as test verifications (the caller looks at
// QTest::currentTestFailed() afterwards).
inline void verifySound(const KPProject &project)
{
    const QString broken = ProjectInvariants::brokenPromise(project);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
    const QString roundTrip = ProjectInvariants::roundTripFault(project);
    QVERIFY2(roundTrip.isEmpty(), qPrintable(roundTrip));
}
