/*
 * Builds the project report in two forms. build returns a tree of KPReportLine: a project root, a
 * line for each plain task with a child for each resource, then a blank line and a totals line.
 * Every line holds one string per Column, in keys() order. text writes a tab-separated export of
 * every task with fixed formats, and writeText saves it as UTF-8 through an atomic write. build
 * recomputes all margins first, so its margin column matches the current dates.
 */
#include "scheduling/kpreport.h"

#include "model/kpproject.h"
#include "platform/fileservices.h"
#include "platform/kpcurrencyformatter.h"
#include "platform/preferences.h"
#include "scheduling/kpfastcalendar.h"
#include "scheduling/kpmargins.h"

#include <cmath>

namespace {

// The order must match keys(): headerForKey switches on a key's index, and build writes values by
// these positions.
enum Column
{
    Name,
    BeginDate,
    EndDate,
    Owner,
    Duration,
    Cost,
    Completion,
    TaskMargin,
    LeftCost,
    GlobalCost
};

const QString kSpace = QStringLiteral(" ");

KPReportLine blankLine(KPReportLine::Type type)
{
    KPReportLine line;
    line.type = type;
    // Every cell starts as a single space, which stays wherever a line type has no value.
    line.values.fill(kSpace);
    return line;
}

QString amount(const KPCurrencyFormatter &formatter, float value)
{
    return formatter.stringForObjectValue(QVariant(value));
}

// Without a budget (or with a broken one) the budget counts 0.
float budgetOf(const KPProject &project)
{
    // An absent budget and a non-finite one (NaN or infinity) both count 0.
    const float budget = float(project.projectCost().value_or(0.0));
    return std::isfinite(budget) ? budget : 0.0f;
}

QString days(int n)
{
    // 0 and 1 take the singular: days(1) is "1 day", days(3) is "3 days".
    return QString::number(n) + u' ' + (n < 2 ? KPReport::tr("day") : KPReport::tr("days"));
}

// A tab or line break would shift or split the columns of the text.
QString oneCell(QString text)
{
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

QString fixed(double value)
{
    // Six decimals, e.g. 12.5 becomes "12.500000".
    return QString::number(value, 'f', 6);
}

} // namespace

QString KPReportLine::value(const QString &key) const
{
    // An unknown key yields a null string.
    const qsizetype i = KPReport::keys().indexOf(key);
    return i < 0 ? QString() : values[size_t(i)];
}

const QStringList &KPReport::keys()
{
    static const QStringList keys = {
        QStringLiteral("Name"),
        QStringLiteral("report begin date"),
        QStringLiteral("report end date"),
        QStringLiteral("report owner"),
        QStringLiteral("report duration"),
        QStringLiteral("report cost"),
        QStringLiteral("report completion"),
        QStringLiteral("report task margin"),
        QStringLiteral("report left cost"),
        QStringLiteral("report global cost"),
    };
    return keys;
}

QStringList KPReport::columnKeys()
{
    // All keys but the first, "Name".
    return keys().mid(1);
}

QString KPReport::headerForKey(const QString &key)
{
    switch (keys().indexOf(key)) {
    case Name:
        return tr("Name");
    case BeginDate:
        return tr("Begin date");
    case EndDate:
        return tr("End date");
    case Owner:
        return tr("Owner");
    case Duration:
        return tr("Duration");
    case Cost:
        return tr("Cost");
    case Completion:
        return tr("Completion");
    case TaskMargin:
        return tr("Task margin");
    case LeftCost:
        return tr("Left");
    case GlobalCost:
        return tr("Budget");
    default:
        return QString();
    }
}

KPCurrencyFormatter KPReport::formatterFor(const Preferences &prefs, const KPProject &project)
{
    KPCurrencyFormatter formatter;
    // The user's number preferences come first; the project's currency symbol then overrides
    // theirs.
    updateCurrentFormatter(formatter, prefs);
    formatter.setCurrencySymbol(project.currencySymbol());
    return formatter;
}

KPReportLine KPReport::build(KPProject &project, KPFastCalendar &calendar,
                             const KPCurrencyFormatter &formatter, const QString &dateFormat)
{
    // Must run before reading task->margin() below, which calcMargins sets for every listed task.
    KPScheduling::calcMargins(project, calendar);

    KPReportLine root = blankLine(KPReportLine::Type::Project);
    float total = 0.0f;
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (!task || task->type() != KPTask::TaskType)
            continue;
        KPReportLine line = blankLine(KPReportLine::Type::Task);
        line.values[Name] = task->taskName();
        line.values[BeginDate] = task->taskBeginDate().format(dateFormat);
        line.values[EndDate] = task->taskEndDate().format(dateFormat);
        line.values[Duration] = days(task->duration() + 1);
        line.values[Completion] = QString::number(task->taskCompletion()) + QStringLiteral(" %");
        line.values[TaskMargin] = days(task->margin());

        // Each resource costs its daily cost times the task's days; a cost of 100 with duration 4
        // gives 500.
        const float taskDays = float(task->duration()) + 1.0f;
        float taskCost = 0.0f;
        line.children.reserve(size_t(task->taskRessources().size()));
        for (const KPRessourceRecordPtr &record : task->taskRessources()) {
            KPReportLine ressource;
            ressource.type = KPReportLine::Type::Ressource;
            // A resource row repeats its task's cells, then sets its own owner and cost. The
            // task's own cost is still a space here, since it is set after the loop. A null record
            // gives an empty owner and cost 0.
            ressource.values = line.values;
            const float cost = record ? float(record->cost()) * taskDays : 0.0f;
            ressource.values[Owner] = record ? record->name() : QString();
            ressource.values[Cost] = amount(formatter, cost);
            taskCost += cost;
            line.children.push_back(std::move(ressource));
        }
        line.values[Cost] = amount(formatter, taskCost);
        total += taskCost;
        root.children.push_back(std::move(line));
    }

    const float budget = budgetOf(project);
    root.values[Name] = project.projectName();
    root.values[BeginDate] = project.projectBeginDate().format(dateFormat);
    root.values[EndDate] = project.projectEndDate().format(dateFormat);
    // Working days between the project dates, without the + 1 used for tasks.
    root.values[Duration] = QString::number(calendar.workingDaysNumberBetween(
                                project.projectBeginDate(), project.projectEndDate())) +
                            tr(" days");
    root.values[Cost] = amount(formatter, total);
    root.values[GlobalCost] = amount(formatter, budget);
    // Left is budget minus total and can be negative.
    root.values[LeftCost] = amount(formatter, budget - total);

    KPReportLine totals = blankLine(KPReportLine::Type::Totals);
    totals.values[Cost] = root.values[Cost];
    totals.values[LeftCost] = root.values[LeftCost];
    totals.values[GlobalCost] = root.values[GlobalCost];
    root.children.push_back(blankLine(KPReportLine::Type::Blank));
    root.children.push_back(std::move(totals));
    return root;
}

QString KPReport::text(const KPProject &project)
{
    // The export always uses month/day/two-digit year, whatever the user's date format.
    static const QString dateFormat = QStringLiteral("%m/%d/%y");
    const QChar tab = u'\t';
    QString text;
    text.reserve(64 * (project.projectTasks().size() + 4));
    text += oneCell(project.projectName()) + QStringLiteral("\n\n");
    text += QStringLiteral("Task Name\tBegin Date\tEnd Date\tMargin\tDuration\tCost\t"
                           "Completion\t\tLeft\tBudget\t\n\n");
    float total = 0.0f;
    // Unlike build, every non-null task is written, not only plain ones. The cost column uses
    // taskCost(), while the total below sums resource costs times days.
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (!task)
            continue;
        text += oneCell(task->taskName()) + tab;
        text += task->taskBeginDate().format(dateFormat) + tab;
        text += task->taskEndDate().format(dateFormat) + tab;
        text += QString::number(task->margin()) + tab;
        text += QString::number(task->duration() + 1) + tab;
        text += fixed(double(task->taskCost())) + tab;
        text += QString::number(task->taskCompletion()) + tab;
        const float taskDays = float(task->duration()) + 1.0f;
        for (const KPRessourceRecordPtr &record : task->taskRessources()) {
            if (!record)
                continue;
            // Resource names, each followed by ';', follow the completion cell on the same line.
            text += oneCell(record->name()) + u';';
            total += taskDays * float(record->cost());
        }
        text += u'\n';
    }
    // The last line puts eight tabs, then budget minus total, then the total, both with six
    // decimals.
    text += QStringLiteral("\n\t\t\t\t\t\t\t\t") + fixed(double(budgetOf(project) - total)) + tab +
            fixed(double(total));
    return text;
}

KPResult<void> KPReport::writeText(const KPProject &project, const QString &path)
{
    return FileServices::writeFileAtomically(path, text(project).toUtf8());
}
