#pragma once

class KPCalendar;
class KPFastCalendar;
class KPProject;
class KPTask;

// Free margins of tasks, in working days, as the report shows them.
namespace KPScheduling {

// m = the working days from the task's end to the project's end, lowered to
// the working days from the task's end to the begin of each of its
// successors; the margin is m - 1, and 0 when m is 0. So a task that ends
// with the project, or right before a successor's first working day, has
// the margin 0; one free working day before its successor gives 1.
int taskMargin(const KPProject &project, const KPTask &task, const KPCalendar &calendar);

// Stores taskMargin in the `margin` of every task of the project's list.
void calcMargins(KPProject &project, const KPCalendar &calendar);
void calcMargins(KPProject &project, KPFastCalendar &calendar);

} // namespace KPScheduling
