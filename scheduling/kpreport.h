#pragma once

#include "platform/kpresult.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class KPCurrencyFormatter;
class KPFastCalendar;
class KPProject;
class Preferences;

// One line of the project report: the project, a task, one resource of a
// task, the blank separator or the totals. Every line has a text under each
// of the ten keys (" " where it shows nothing).
struct KPReportLine
{
    enum class Type
    {
        Project = 0,
        Task = 1,
        Ressource = 2,
        Blank = 3,
        Totals = 4
    };

    Type type = Type::Blank;
    // In the order of KPReport::keys().
    std::array<QString, 10> values;
    // The project's task lines then the blank and totals lines; a task's
    // resource lines.
    std::vector<KPReportLine> children;

    QString value(const QString &key) const;
};

// The project report: its lines, and its tab-separated text.
class KPReport
{
    Q_DECLARE_TR_FUNCTIONS(KPReport)

public:
    // "Name" then the nine columns, in the order the view first shows them.
    static const QStringList &keys();
    // The nine columns that preferences of the same name show or hide.
    static QStringList columnKeys();
    static QString headerForKey(const QString &key);

    // The amounts' formatter: the preferences' separators with the
    // project's currency symbol, a copy so the shared one keeps its own.
    static KPCurrencyFormatter formatterFor(const Preferences &prefs, const KPProject &project);

    // The project line with its tasks, their resources, a blank line and the
    // totals. Stores each task's margin (calcMargins) on the way. Ordinary
    // tasks only: processes and milestones have no line.
    static KPReportLine build(KPProject &project, KPFastCalendar &calendar,
                              const KPCurrencyFormatter &formatter, const QString &dateFormat);

    // The tab-separated text of every task, processes and milestones
    // included, with the margins as calcMargins stored them. Numbers are
    // written the same in every locale; tabs and line breaks in names
    // become spaces so the columns stay in place.
    static QString text(const KPProject &project);
    // The same text written atomically in UTF-8.
    static KPResult<void> writeText(const KPProject &project, const QString &path);
};
