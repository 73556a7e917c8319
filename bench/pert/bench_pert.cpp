// The PERT chart and the project report on a generated plan of 10,000
// tasks, 15,000 links and 300 resources, each against a naive reference in
// the same run:
//  - PERT: our layout, then a redraw of a 1600 x 1000 exposed area from it,
//    against a paint that lays out and draws every box and link (clipped to
//    the same area), as a paint without a layout step must;
//  - report: our build with the outline's model reset, against the margin
//    rule walked over the whole link list for each line;
//  - text export: ours against the same margin walk and plain string
//    concatenation.
// Times are the thread's CPU time, the best of several runs (median beside).

#include "bench/benchtiming.h"
#include "projectbuilder.h"

#include "model/kpproject.h"
#include "platform/kpcurrencyformatter.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpfastcalendar.h"
#include "scheduling/kpmargins.h"
#include "scheduling/kppert.h"
#include "scheduling/kppertlayout.h"
#include "scheduling/kpreport.h"
#include "views/kppertview.h"
#include "views/kpreportmodel.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

void report(const char *what, const Timing &ours, const Timing &reference)
{
    std::printf("%-34s ours %9.2f ms (median %9.2f)   naive %10.2f ms (median %10.2f)   x%.1f\n",
                what, ours.best, ours.median, reference.best, reference.median,
                reference.best / std::max(ours.best, 0.001));
}

// A paint with no layout step: every box placed, stored and drawn, then
// every link, the painter's clip leaving out what falls outside.
void naivePertPaint(KPProject &project, const KPPertOptions &options, QPainter &painter)
{
    const float horz = options.horz();
    const float vert = options.vert();
    const float margin = options.margin();
    QFont font = QApplication::font();
    font.setPointSize(options.policeSize());
    painter.setFont(font);
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (task->type() != KPTask::TaskType)
            continue;
        const float x = float(task->pertLevel()) * (horz + margin) + 40.0f;
        const float y = float(task->pertPosition()) * (vert + margin) + 40.0f;
        const QRectF box(x, y, horz, vert);
        painter.setPen(QPen(task->isPartOfCriticalPath() && options.CP() ? Qt::red : Qt::black, 2));
        painter.drawRoundedRect(box, 5, 5);
        task->setPertRect({x, y, horz, vert});
        painter.drawText(QRectF(x, y + 5, horz, vert - 5), Qt::AlignHCenter | Qt::AlignTop,
                         task->taskName());
    }
    painter.setPen(QPen(Qt::black, options.lineWidth()));
    for (const KPDependencyPtr &link : project.projectDependencies()) {
        const KPRect a = link->dependencyPrecedingTask()->pertRect();
        const KPRect b = link->dependencyFollowingTask()->pertRect();
        painter.drawLine(QPointF(a.x + a.width, a.y + a.height / 2),
                         QPointF(b.x, b.y + b.height / 2));
    }
}

// The report's lines with each margin walked over the whole link list.
KPReportLine naiveReport(KPProject &project, const KPCalendar &calendar,
                         const KPCurrencyFormatter &formatter, const QString &dateFormat)
{
    KPReportLine root;
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (task->type() != KPTask::TaskType)
            continue;
        KPReportLine line;
        line.type = KPReportLine::Type::Task;
        line.values[0] = task->taskName();
        line.values[1] = task->taskBeginDate().format(dateFormat);
        line.values[2] = task->taskEndDate().format(dateFormat);
        line.values[4] = QString::number(task->duration() + 1) + QStringLiteral(" days");
        line.values[7] =
            QString::number(KPScheduling::taskMargin(project, *task, calendar)) + " days";
        for (const KPRessourceRecordPtr &r : task->taskRessources()) {
            KPReportLine ressource = line;
            ressource.values[3] = r->name();
            ressource.values[5] = formatter.stringForObjectValue(
                QVariant(float(r->cost()) * float(task->duration() + 1)));
            line.children.push_back(ressource);
        }
        line.values[5] = formatter.stringForObjectValue(QVariant(task->taskCost()));
        root.children.push_back(line);
    }
    return root;
}

// The text with each margin walked over the links and every piece added
// by copying the whole text so far.
QString naiveText(KPProject &project, const KPCalendar &calendar)
{
    QString text = project.projectName() + "\n\n";
    text = text + "Task Name\tBegin Date\tEnd Date\tMargin\tDuration\tCost\tCompletion\t\tLeft\t"
                  "Budget\t\n\n";
    float total = 0;
    for (const KPTaskPtr &task : project.projectTasks()) {
        const int margin = KPScheduling::taskMargin(project, *task, calendar);
        QString line = QString::asprintf(
            "%s\t%s\t%s\t%d\t%d\t%f\t%d\t", qPrintable(task->taskName()),
            qPrintable(task->taskBeginDate().format("%m/%d/%y")),
            qPrintable(task->taskEndDate().format("%m/%d/%y")), margin, task->duration() + 1,
            double(task->taskCost()), task->taskCompletion());
        for (const KPRessourceRecordPtr &r : task->taskRessources()) {
            line = line + r->name() + ";";
            total += float(task->duration() + 1) * float(r->cost());
        }
        text = QString(text) + line + "\n";
    }
    return text + QString::asprintf("\n\t\t\t\t\t\t\t\t%f\t%f", double(-total), double(total));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    PlanShape shape;
    shape.tasks = 10000;
    shape.links = 15000;
    shape.groups = 10;
    shape.resourcesPerGroup = 30;
    shape.linkReachDays = 21;
    shape.milestoneOneIn = 50;
    const std::unique_ptr<KPProject> project = ProjectBuilder::build(shape);
    KPCalendar calendar(nullptr, project->projectBeginDate());
    std::printf("plan: %lld tasks, %lld links\n", qlonglong(project->projectTasks().size()),
                qlonglong(project->projectDependencies().size()));

    // The PERT values, as entering the PERT mode computes them.
    const Timing values = timeRuns(3, [&] {
        KPFastCalendar fast(calendar);
        KPScheduling::calcPertValues(*project, fast);
        KPScheduling::calcEarAndLatDates(*project, fast);
    });
    std::printf("%-34s ours %9.2f ms (median %9.2f)\n", "PERT values (for reference)", values.best,
                values.median);

    KPPertOptions options;
    options.setCP(true);
    options.setBD(true);
    options.setEL(true);
    const QString dateFormat = QStringLiteral("%d/%m/%Y");
    KPPertView view;
    view.resize(1600, 1000);
    view.setDateFormat(dateFormat);
    view.setOptions(options);
    const Timing layout = timeRuns(7, [&] { view.setProject(project.get()); });
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    // The area shown on entering the chart, where its columns are fullest.
    const QRectF area(0, 0, 1600, 1000);
    const KPRect exposed{float(area.x()), float(area.y()), 1600, 1000};
    std::printf("exposed area: %zu boxes, %zu links of %zu and %zu\n",
                view.chartLayout().boxesIn(exposed).size(),
                view.chartLayout().linksIn(exposed).size(), view.chartLayout().boxes().size(),
                view.chartLayout().links().size());
    const Timing redraw = timeRuns(9, [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(-area.topLeft());
        view.drawArea(painter, area);
    });
    const Timing naivePaint = timeRuns(3, [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-area.topLeft());
        painter.setClipRect(area);
        naivePertPaint(*project, options, painter);
    });
    report("PERT layout + redraw 1600x1000",
           {layout.best + redraw.best, layout.median + redraw.median}, naivePaint);
    std::printf("%-34s ours %9.2f ms (median %9.2f)\n", "  of which the layout", layout.best,
                layout.median);
    std::printf("%-34s ours %9.2f ms (median %9.2f)   vs the naive paint above\n",
                "  of which the redraw", redraw.best, redraw.median);

    KPCurrencyFormatter formatter;
    KPReportModel model;
    model.setColumns(KPReport::keys());
    const Timing build = timeRuns(5, [&] {
        KPFastCalendar fast(calendar);
        model.setReport(
            std::make_unique<KPReportLine>(KPReport::build(*project, fast, formatter, dateFormat)));
    });
    const Timing naiveBuild =
        timeRuns(1, [&] { naiveReport(*project, calendar, formatter, dateFormat); });
    report("report rebuild (model reset)", build, naiveBuild);

    QString ours;
    const Timing text = timeRuns(5, [&] {
        KPFastCalendar fast(calendar);
        KPScheduling::calcMargins(*project, fast);
        ours = KPReport::text(*project);
    });
    QString naive;
    const Timing naiveExport = timeRuns(1, [&] { naive = naiveText(*project, calendar); });
    report("text export (margins + text)", text, naiveExport);
    std::printf("text: %lld characters (naive %lld)\n", qlonglong(ours.size()),
                qlonglong(naive.size()));
    return 0;
}
