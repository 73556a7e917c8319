#pragma once

#include <QString>

class KPProject;

// What every project a reader or importer hands out must hold to, whatever
// its input was: the fuzz tests check each damaged input that was accepted.
namespace ProjectInvariants {

// The promises that can be left out, for a reader known not to keep them
// yet (its test then counts the projects that break them).
struct Checks
{
    bool taskRows = true;  // every task but a process on a row the project holds
    bool dateOrder = true; // no task ending more than a day before it begins
    bool linkRows = true;  // links start and end on rows of their tasks
};

// The first promise the project breaks, worded for a failure message; empty
// when it keeps them all: tasks listed once with their ends at most a day
// before their begins, durations and completions in range, every task but a
// process on a row, rows that are records of the project; links between
// listed tasks, on rows of their tasks; a resource tree without cycles.
QString brokenPromise(const KPProject &project, const Checks &checks = {});

// Empty when the project saves and reads back with the same content, and
// what was read back saves and reads back to the same bytes; else what went
// wrong.
QString roundTripFault(const KPProject &project);

} // namespace ProjectInvariants

#include <QTest>

// Both checks as test verifications (the caller looks at
// QTest::currentTestFailed() afterwards). Returns the first promise broken
// outside `checks`, for the caller to count; empty when there is none.
inline QString verifySound(const KPProject &project, const ProjectInvariants::Checks &checks = {})
{
    QString fault = ProjectInvariants::brokenPromise(project, checks);
    if (fault.isEmpty())
        fault = ProjectInvariants::roundTripFault(project);
    if (!fault.isEmpty()) {
        QTest::qFail(qPrintable(fault), __FILE__, __LINE__);
        return {};
    }
    const bool all = checks.taskRows && checks.dateOrder && checks.linkRows;
    return all ? QString() : ProjectInvariants::brokenPromise(project);
}
