// The project report: its lines, words, costs and margins, and its
// tab-separated text.

#include "model/kpproject.h"
#include "platform/kpcurrencyformatter.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpfastcalendar.h"
#include "scheduling/kpreport.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Every date in these tests is built in this zone, so day boundaries and the 23:59 end of the
// project fall on Paris days.
const QTimeZone kParis("Europe/Paris");
// Day, month, year: the begin date of 3 June 2024 reads "03/06/2024".
const QString kDateFormat = QStringLiteral("%d/%m/%Y");

// Seconds are always zero, and the default hour and minute give midnight at the start of the day.
CalendarDate at(QDate date, int hour = 0, int minute = 0)
{
    return CalendarDate::fromParts(date.year(), date.month(), date.day(), hour, minute, 0, kParis);
}

QDate june(int day)
{
    return QDate(2024, 6, day);
}

// The value stored under "Cost" is what the report multiplies by a task's days for each resource
// line.
KPRessourceRecordPtr ressource(const QString &name, double cost)
{
    const KPRessourceRecordPtr r = KPRessourceRecord::createResource(name);
    r->setValue(QStringLiteral("Cost"), cost);
    return r;
}

// A project of June 2024 (Monday 3 to the given end), Monday to Friday.
struct Plan
{
    // The end is put at 23:59 so the whole last day belongs to the project.
    explicit Plan(QDate end = june(28))
        : calendar(nullptr, at(june(1)))
    {
        project = std::make_unique<KPProject>(QStringLiteral("Plan"), KPProjectServices());
        project->setBeginDate(at(june(3)));
        project->setEndDate(at(end, 23, 59));
        formatter.setHasCurrencySymbol(true);
        formatter.setCurrencySymbol(QStringLiteral("€"));
        // Position 1 puts the symbol after the number, giving "450.00 €".
        formatter.setCurrencyPosition(1);
    }

    // The stored duration is one less than the days the report shows: 0 reads "1 day" and 2 reads
    // "3 days".
    KPTaskPtr task(const QString &name, QDate begin, int duration, int type = KPTask::TaskType)
    {
        const KPTaskPtr t = KPTask::create(name);
        t->setType(type);
        t->setBeginDate(at(begin), false);
        t->setDuration(duration);
        // A milestone ends the day before it begins. Any other type gets its end from the
        // calendar, which counts forward from the begin by the duration.
        t->setEndDate(type == KPTask::MilestoneType
                          ? at(begin).addDays(-1)
                          : calendar.endDateWithBeginDate(t->taskBeginDate(), duration));
        project->addTaskToProject(t);
        return t;
    }

    void link(const KPTaskPtr &from, const KPTaskPtr &to)
    {
        project->addDependencyToProject(KPDependency::create(from, to, nullptr, nullptr));
    }

    // A fast calendar is built on each call, so tasks added since the last report are seen.
    // Building also sets the task margins that KPReport::text reads later.
    KPReportLine report()
    {
        KPFastCalendar fast(calendar);
        return KPReport::build(*project, fast, formatter, kDateFormat);
    }

    // The expected money texts go through the same formatter as the report, so they differ only if
    // the values differ.
    QString money(float value) const { return formatter.stringForObjectValue(QVariant(value)); }

    KPCalendar calendar;
    std::unique_ptr<KPProject> project;
    KPCurrencyFormatter formatter;
};

} // namespace

class tst_Report : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Durations and margins with their words: "day" below 2, else "days".
    // The margin counts the free working days before the successor (or the
    // project's end).
    void durationAndMargin_data()
    {
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QDate>("successor"); // null: none
        QTest::addColumn<QString>("durationText");
        QTest::addColumn<QString>("marginText");
        QTest::newRow("two days ending with the project") << june(27) << 1 << QDate() << "2 days"
                                                          << "0 day";
        QTest::newRow("successor the next working day") << june(3) << 0 << june(4) << "1 day"
                                                        << "0 day";
        QTest::newRow("Friday then Monday") << june(7) << 0 << june(10) << "1 day"
                                            << "0 day";
        // T is only on Monday 3; Tuesday 4 lies free before S on Wednesday 5.
        QTest::newRow("one free day") << june(3) << 0 << june(5) << "1 day"
                                      << "1 day";
        // T ends Wednesday 5; Thursday 6 and Friday 7 are free, and the weekend does not count
        // before Monday 10.
        QTest::newRow("two free days") << june(3) << 2 << june(10) << "3 days"
                                       << "2 days";
        QTest::newRow("the project's end is nearer")
            << june(24) << 0 << QDate(2024, 7, 5) << "1 day"
            << "3 days";
    }
    void durationAndMargin()
    {
        QFETCH(QDate, begin);
        QFETCH(int, duration);
        QFETCH(QDate, successor);
        QFETCH(QString, durationText);
        QFETCH(QString, marginText);
        Plan plan;
        const KPTaskPtr task = plan.task("T", begin, duration);
        if (successor.isValid())
            plan.link(task, plan.task("S", successor, 0));
        const KPReportLine report = plan.report();
        // T was added first, so it comes before S in the children.
        const KPReportLine &line = report.children.front();
        QCOMPARE(line.value("Name"), QStringLiteral("T"));
        QCOMPARE(line.value("report duration"), durationText);
        QCOMPARE(line.value("report task margin"), marginText);
    }

    // Resource lines cost "Cost" x days; a task the sum of its resources;
    // the project and totals lines the sum over ordinary tasks only.
    void costs_data()
    {
        QTest::addColumn<std::optional<double>>("budget");
        QTest::addColumn<float>("shownBudget");
        // A cost of 460 against 400 leaves -60.
        QTest::newRow("over budget") << std::optional<double>(400.0) << 400.0f;
        // A missing budget is shown as 0, so the left cost reads -460 and not "nan".
        QTest::newRow("no budget") << std::optional<double>() << 0.0f;
    }
    void costs()
    {
        QFETCH(std::optional<double>, budget);
        QFETCH(float, shownBudget);
        Plan plan;
        plan.project->setProjectCost(budget);
        // Two resources over 3 days: Ann 100 x 3 + Bob 50 x 3 = 450.
        const KPTaskPtr design = plan.task("Design", june(3), 2);
        design->addRessource(ressource("Ann", 100), 1);
        design->addRessource(ressource("Bob", 50), 1);
        design->setCompletion(40);
        plan.task("Alone", june(4), 0);
        const KPTaskPtr other = plan.task("Other", june(5), 0);
        other->addRessource(ressource("Cy", 10), 1);
        // The milestone and the process task carry costs (99 and 7) that must not reach the
        // project total of 460 = 450 + 0 + 10.
        plan.task("Done", june(10), 0, KPTask::MilestoneType)
            ->addRessource(ressource("Dee", 99), 1);
        plan.task("Review", june(3), 3, KPTask::ProcessType)->addRessource(ressource("Eve", 7), 1);

        const KPReportLine report = plan.report();
        QCOMPARE(report.type, KPReportLine::Type::Project);
        // Design, Alone, Other, a blank line and the totals: the milestone and the process task
        // have no line among these children.
        QCOMPARE(report.children.size(), size_t(5));
        const KPReportLine &line = report.children[0];
        QCOMPARE(line.type, KPReportLine::Type::Task);
        QCOMPARE(line.value("report cost"), plan.money(450));
        QCOMPARE(line.value("report cost"), QStringLiteral("450.00 €"));
        QCOMPARE(line.value("report completion"), QStringLiteral("40 %"));
        // A task line that has no owner or left cost still holds a single space.
        QCOMPARE(line.value("report owner"), QStringLiteral(" "));
        QCOMPARE(line.value("report left cost"), QStringLiteral(" "));
        QCOMPARE(line.children.size(), size_t(2));
        const KPReportLine &bob = line.children[1];
        QCOMPARE(bob.type, KPReportLine::Type::Ressource);
        QCOMPARE(bob.value("report owner"), QStringLiteral("Bob"));
        QCOMPARE(bob.value("report cost"), plan.money(150));
        // A resource line repeats its task's values apart from owner and cost.
        for (const char *same : {"Name", "report begin date", "report duration",
                                 "report completion", "report task margin"})
            QCOMPARE(bob.value(same), line.value(same));
        QCOMPARE(bob.value("report begin date"), QStringLiteral("03/06/2024"));
        // Alone has no resource, so it costs 0 and has no child lines.
        QCOMPARE(report.children[1].value("report cost"), plan.money(0));
        QVERIFY(report.children[1].children.empty());

        QCOMPARE(report.children[3].type, KPReportLine::Type::Blank);
        const KPReportLine &totals = report.children[4];
        QCOMPARE(totals.type, KPReportLine::Type::Totals);
        // The budget sits on the project line itself; the totals line below only mirrors these
        // three money values.
        QCOMPARE(report.value("report cost"), plan.money(460));
        QCOMPARE(report.value("report global cost"), plan.money(shownBudget));
        QCOMPARE(report.value("report left cost"), plan.money(shownBudget - 460));
        QVERIFY(report.value("report left cost").contains(u'-'));
        QVERIFY(!report.value("report left cost").contains(QStringLiteral("nan")));
        for (const char *key : {"report cost", "report left cost", "report global cost"})
            QCOMPARE(totals.value(key), report.value(key));
        // Every line has a text under every key; the blank line only " ".
        for (const QString &key : KPReport::keys()) {
            QCOMPARE(report.children[3].value(key), QStringLiteral(" "));
            QVERIFY(!totals.value(key).isEmpty());
            QVERIFY(!bob.value(key).isEmpty());
        }
    }

    // The project line always says " days", one day included.
    void projectDuration()
    {
        Plan plan(june(3));
        QCOMPARE(plan.report().value("report duration"), QStringLiteral("1 days"));
        Plan longer(june(14));
        // Monday 3 to Friday 14 is two working weeks, so 10 days.
        QCOMPARE(longer.report().value("report duration"), QStringLiteral("10 days"));
    }

    // The text byte for byte: every kind of task, names with a tab or a
    // line break kept on one cell, no budget, numbers the same in a locale
    // with a decimal comma.
    void text()
    {
        Plan plan;
        plan.project->setName(QStringLiteral("Small\tplan"));
        const KPRessourceRecordPtr ann = ressource("Ann", 100);
        const KPTaskPtr design = plan.task("Design\tphase", june(3), 2);
        design->addRessource(ann, 1);
        design->addRessource(ressource("Bob", 50), 1);
        design->setCompletion(40);
        plan.task("Review", june(3), 4, KPTask::ProcessType);
        const KPTaskPtr build = plan.task("Build\nit", june(6), 1);
        // The same Ann record is on two tasks.
        build->addRessource(ann, 1);
        plan.link(design, build);
        // This is a second record, separate from Design's Bob but with the same name.
        plan.task("Done", june(10), 0, KPTask::MilestoneType)
            ->addRessource(ressource("Bob", 50), 1);
        plan.report(); // the margins

        QFile expected(QStringLiteral(KP_SOURCE_DIR "/tests/auto/report/smallplan.tsv"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        // The default locale is put back before the comparison. A failing QCOMPARE returns at
        // once, and the German locale would otherwise stay set for later tests.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = KPReport::text(*plan.project);
        QLocale::setDefault(before);
        // Comparing lists of lines makes a failure point at the first line that differs.
        QCOMPARE(text.split(u'\n'), QString::fromUtf8(expected.readAll()).split(u'\n'));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.txt"));
        QVERIFY(KPReport::writeText(*plan.project, path).ok());
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file holds exactly the UTF-8 of the text built above.
        QCOMPARE(written.readAll(), text.toUtf8());
    }

    // A write that cannot happen says why and leaves nothing behind.
    void writeFailure()
    {
        Plan plan;
        QTemporaryDir dir;
        // An ordinary file now sits where the export expects a folder, so creating report.txt
        // inside it must fail.
        QFile file(dir.filePath(QStringLiteral("plain file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const KPResult<void> written =
            KPReport::writeText(*plan.project, file.fileName() + QStringLiteral("/report.txt"));
        QVERIFY(!written.ok());
        QVERIFY(!written.error().isEmpty());
    }
};

// The report needs no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(tst_Report)
#include "tst_report.moc"
