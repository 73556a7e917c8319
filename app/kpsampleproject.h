#pragma once

#include "platform/calendardate.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class KPCalendar;
class KPProject;
class Preferences;

// The plan opened on the first start: a website relaunch of about thirty
// tasks on six resources in two groups, with links, a milestone, a process,
// daily events, completion on the first weeks and the working days of the
// calendar. The same start date always gives the same project.
class KPSampleProject
{
    Q_DECLARE_TR_FUNCTIONS(KPSampleProject)

public:
    // The Monday two weeks before today: part of the plan is done.
    static CalendarDate defaultStart();
    static QString fileName();

    // Dates follow the calendar's working days; colours and link styles
    // come from the preferences when given.
    static std::unique_ptr<KPProject> create(const KPCalendar &calendar, const Preferences *prefs,
                                             const CalendarDate &start);
};
