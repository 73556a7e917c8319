// Times the Microsoft Project XML import on generated files of 1,000, 10,000
// and 50,000 tasks, against the parsing floor: a bare QXmlStreamReader pass
// over the same file that only walks the tokens. Prints MB/s, the ratio to
// the floor and the peak memory each one added (VmHWM, reset before each
// run). Times are the process's CPU time, best of a few runs, so that other
// work on the machine weighs less on them. The files look like Project's own: about forty elements
// per task, a summary task every ten, one assignment per task, links to the previous task, extended
// attributes and a baseline.
//
// Usage: bench_import [tasks ...]

#include "exchange/importcontext.h"
#include "exchange/mspdiimporter.h"
#include "exchange/xmltree.h"
#include "model/kpproject.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// CPU time of the process, in seconds.
double cpuSeconds()
{
    // CLOCK_PROCESS_CPUTIME_ID counts CPU time of every thread of the process, so time spent
    // waiting or given to other processes is left out.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QByteArray date(int dayOffset, int hour)
{
    const CalendarDate d = CalendarDate::fromParts(2024, 1, 1 + dayOffset, hour, 0, 0);
    return d.toIsoString().toLatin1();
}

// The value is pasted in unescaped, so callers pass text that is already valid XML, as the &amp;
// and &lt; literals below are.
QByteArray element(const char *name, const QByteArray &value)
{
    return QByteArray("<") + name + ">" + value + "</" + name + ">";
}

void writeTask(QByteArray &out, int uid, bool summary, int resources)
{
    // Start days cycle below 700 and lengths run from 1 to 9 days: uid 250 starts on day 750 % 700
    // = 50, lasts 1 + 250 % 9 = 8 days and gets Duration PT64H0M0S.
    const int startDay = (uid * 3) % 700;
    const int days = 1 + uid % 9;
    out += "<Task>";
    out += element("UID", QByteArray::number(uid));
    // The uid is zero-padded to twelve digits, so uid 42 ends the GUID in 000000000042.
    out += element("GUID",
                   "7C1D4E6A-0000-4000-8000-" + QByteArray::number(uid).rightJustified(12, '0'));
    out += element("ID", QByteArray::number(uid));
    // The entity stays escaped in the file, so each name makes the reader decode one entity.
    out += element("Name", "Task &amp; work package " + QByteArray::number(uid));
    out += element("Active", "1");
    out += element("Manual", "0");
    out += element("Type", QByteArray::number(uid % 3));
    out += element("IsNull", "0");
    out += element("CreateDate", "2023-12-01T09:00:00");
    out += element("WBS", "1." + QByteArray::number(uid));
    out += element("OutlineNumber", "1." + QByteArray::number(uid));
    out += element("OutlineLevel", summary ? "1" : "2");
    out += element("Priority", "500");
    out += element("Start", date(startDay, 8));
    out += element("Finish", date(startDay + days, 17));
    out += element("Duration", "PT" + QByteArray::number(days * 8) + "H0M0S");
    out += element("ManualStart", date(startDay, 8));
    out += element("ManualFinish", date(startDay + days, 17));
    out += element("ManualDuration", "PT" + QByteArray::number(days * 8) + "H0M0S");
    out += element("DurationFormat", "7");
    out += element("Work", "PT" + QByteArray::number(days * 8) + "H0M0S");
    out += element("ResumeValid", "0");
    out += element("EffortDriven", "1");
    out += element("Recurring", "0");
    out += element("OverAllocated", "0");
    out += element("Estimated", "0");
    out += element("Milestone", "0");
    out += element("Summary", summary ? "1" : "0");
    // Zero only when uid is a multiple of four, so every fourth task is marked critical.
    out += element("Critical", uid % 4 ? "0" : "1");
    out += element("IsSubproject", "0");
    out += element("ExternalTask", "0");
    out += element("FixedCostAccrual", "3");
    // uid % 101 keeps the percentage within 0 to 100.
    out += element("PercentComplete", QByteArray::number(uid % 101));
    out += element("PercentWorkComplete", QByteArray::number(uid % 101));
    out += element("Cost", QByteArray::number(uid * 100));
    out += element("RemainingDuration", "PT8H0M0S");
    out += element("ConstraintType", "0");
    out += element("CalendarUID", "-1");
    out += element("LevelAssignments", "1");
    out += element("FreeSlack", "0");
    out += element("TotalSlack", "0");
    out += element("Notes", "Line one\nLine two with &lt;markup&gt;");
    // Each task from UID 2 on links to the one before it; UID 1 has no predecessor.
    if (uid > 1) {
        out += "<PredecessorLink>" + element("PredecessorUID", QByteArray::number(uid - 1)) +
               element("Type", "1") + element("CrossProject", "0") + element("LinkLag", "0") +
               element("LagFormat", "7") + "</PredecessorLink>";
    }
    // A second link five tasks back on multiples of three above 5: UID 6 links to 5 and to 1.
    if (uid > 5 && uid % 3 == 0) {
        out += "<PredecessorLink>" + element("PredecessorUID", QByteArray::number(uid - 5)) +
               element("Type", "1") + element("LinkLag", "4800") + element("LagFormat", "7") +
               "</PredecessorLink>";
    }
    out += "<ExtendedAttribute>" + element("FieldID", "188743731") +
           element("Value", "Text " + QByteArray::number(uid)) + "</ExtendedAttribute>";
    // uid % resources lies in 0 to resources - 1.
    out += "<ExtendedAttribute>" + element("FieldID", "188743767") +
           element("Value", QByteArray::number(uid % resources)) + "</ExtendedAttribute>";
    out += "<Baseline>" + element("Number", "0") + element("Start", date(startDay, 8)) +
           element("Finish", date(startDay + days, 17)) +
           element("Duration", "PT" + QByteArray::number(days * 8) + "H0M0S") +
           element("DurationFormat", "7") + element("Cost", "0") + "</Baseline>";
    out += "</Task>\n";
}

// A Project-like file of n tasks (plus the UID 0 summary), n / 20 resources
// and one assignment per task.
QByteArray generate(int tasks)
{
    // At least one resource, so a plan under 20 tasks still has one and uid % resources never
    // divides by zero.
    const int resources = std::max(1, tasks / 20);
    QByteArray out;
    // About 3,000 bytes are reserved per task so the buffer seldom has to grow while the text is
    // built.
    out.reserve(qsizetype(tasks) * 3000);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Project xmlns=\"http://schemas.microsoft.com/project\">";
    out += element("SaveVersion", "14") + element("Name", "bench.xml") +
           element("Title", "Generated plan") + element("ScheduleFromStart", "1") +
           element("StartDate", "2024-01-01T08:00:00") +
           element("FinishDate", "2026-12-31T17:00:00") + element("CurrencyCode", "USD") +
           element("CalendarUID", "1") + element("MinutesPerDay", "480") +
           element("MinutesPerWeek", "2400") + element("DaysPerMonth", "20");
    out +=
        "<Calendars><Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar>"
        "<BaseCalendarUID>-1</BaseCalendarUID><WeekDays>";
    for (int d = 1; d <= 7; ++d) {
        // Day types 1 and 7 are rest days; the five others get 08:00 to 12:00 and 13:00 to 17:00,
        // eight hours, matching MinutesPerDay of 480.
        const bool working = d != 1 && d != 7;
        out += "<WeekDay>" + element("DayType", QByteArray::number(d)) +
               element("DayWorking", working ? "1" : "0");
        if (working)
            out += "<WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime><ToTime>12:00:00"
                   "</ToTime></WorkingTime><WorkingTime><FromTime>13:00:00</FromTime><ToTime>"
                   "17:00:00</ToTime></WorkingTime></WorkingTimes>";
        out += "</WeekDay>";
    }
    out += "</WeekDays></Calendar></Calendars>\n<Tasks>";
    // The UID 0 task at outline level 0 comes before all generated tasks.
    out += "<Task><UID>0</UID><ID>0</ID><Name>Generated plan</Name><Summary>1</Summary>"
           "<OutlineLevel>0</OutlineLevel></Task>\n";
    for (int uid = 1; uid <= tasks; ++uid)
        writeTask(out, uid, uid % 10 == 1, resources);
    // Resource UID 0 is written with only UID and ID; named resources then run from 1 to
    // resources.
    out += "</Tasks>\n<Resources><Resource><UID>0</UID><ID>0</ID></Resource>";
    for (int r = 1; r <= resources; ++r) {
        out += "<Resource>" + element("UID", QByteArray::number(r)) +
               element("ID", QByteArray::number(r)) +
               element("Name", "Resource " + QByteArray::number(r)) + element("Type", "1") +
               element("IsNull", "0") + element("Initials", "R") + element("MaxUnits", "1.00") +
               element("StandardRate", "50") + element("StandardRateFormat", "2") +
               element("Cost", "0") + element("CalendarUID", "1") + "</Resource>\n";
    }
    out += "</Resources>\n<Assignments>";
    for (int uid = 1; uid <= tasks; ++uid) {
        const bool summary = uid % 10 == 1;
        // Summaries get no assignment: for 1,000 tasks, 100 are summaries and 900 assignments are
        // written.
        if (summary)
            continue;
        out += "<Assignment>" + element("UID", QByteArray::number(uid)) +
               element("TaskUID", QByteArray::number(uid)) +
               element("ResourceUID",
                       uid % 7 ? QByteArray::number(1 + uid % resources) : QByteArray("-65535")) +
               element("PercentWorkComplete", "0") + element("ActualCost", "0") +
               element("Cost", "0") + element("Finish", date((uid * 3) % 700 + 2, 17)) +
               element("Start", date((uid * 3) % 700, 8)) + element("Units", "1") +
               element("Work", "PT16H0M0S") + "</Assignment>\n";
    }
    out += "</Assignments></Project>\n";
    return out;
}

// Peak resident memory since the last reset, in kB; resetting needs Linux's
// /proc/self/clear_refs (4.0 and later).
qint64 readKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The text after the field name is trimmed and its first space-separated token read, so
    // "VmHWM:   123456 kB" gives 123456. -1 means the file could not be opened or the field is
    // absent.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void resetPeak()
{
    // Writing 5 to clear_refs resets VmHWM to the current resident size; if the open fails nothing
    // is reset and the peak may be older than the run.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct Measure
{
    double seconds = 0.0;
    qint64 peakKb = 0; // above the resident size before the run
};

// Best of `runs` timings; the peak of the first run.
Measure measure(int runs, const std::function<void()> &run)
{
    Measure m;
    // Starts far above any real time so the first run's time always replaces it.
    m.seconds = 1e100;
    for (int i = 0; i < runs; ++i) {
        resetPeak();
        // The resident size is read after the reset, so peak minus before is what the run added at
        // its height.
        const qint64 before = readKb("VmRSS:");
        const double t0 = cpuSeconds();
        run();
        const double s = cpuSeconds() - t0;
        m.seconds = std::min(m.seconds, s);
        // Only the first run's peak is recorded; later runs add only their times.
        if (i == 0)
            m.peakKb = readKb("VmHWM:") - before;
    }
    return m;
}

// The floor: every token of the file read, nothing kept.
qint64 barePass(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The reader pulls from the file as it goes, and every token, the last one included, is
    // counted; a parse error or failed open gives -1, which main turns into exit status 2.
    QXmlStreamReader reader(&file);
    qint64 tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    return reader.hasError() ? -1 : tokens;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    // Each argument is read with toInt, so text that is not a number asks for 0 tasks.
    for (int i = 1; i < argc; ++i)
        sizes.append(QByteArray(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {1000, 10000, 50000};

    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.plist")));
    KPCalendar calendar(&prefs);
    KPImportContext context;
    context.preferences = &prefs;
    context.calendar = &calendar;
    context.services = KPProjectServices{};
    const MspdiImporter importer(context);

    std::printf("%8s %9s | %9s %9s | %9s %9s %7s | %9s %9s | %10s %10s\n", "tasks", "file MB",
                "floor ms", "MB/s", "import ms", "MB/s", "ratio", "read ms", "map ms", "floor peak",
                "import peak");
    for (const int tasks : sizes) {
        // One file per size, removed once its row is printed, so only one plan is on disk at a
        // time.
        const QString path = dir.filePath(QStringLiteral("plan-%1.xml").arg(tasks));
        {
            QFile file(path);
            // A failed open or write ends the program with status 1.
            if (!file.open(QIODevice::WriteOnly) || file.write(generate(tasks)) < 0)
                return 1;
        }
        const double mb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
        // Files of 50,000 tasks or more get two runs instead of four.
        const int runs = tasks >= 50000 ? 2 : 4;

        const Measure floor = measure(runs, [&] {
            if (barePass(path) < 0)
                std::exit(2);
        });
        int imported = 0;
        // A failed import ends with status 3; imported keeps the count of the last run.
        const Measure full = measure(runs, [&] {
            KPResult<KPImportedProject> result = importer.importFile(path);
            if (!result.ok())
                std::exit(3);
            imported = result.value().tasksImported;
        });
        // The two stages apart: reading into records, then building the project.
        const Measure read = measure(runs, [&] {
            // A failed parse ends with status 4.
            if (!XMLTree::parseXMLFile(path).ok())
                std::exit(4);
        });
        // Parsed once outside the timing, so the map measurement covers only building the project
        // from these records; the parse above has already succeeded on the same file.
        const KPResult<MspdiDocument> document = XMLTree::parseXMLFile(path);
        const Measure map = measure(runs, [&] { importer.importDocument(document.value()); });

        // MB/s is file size over best time, the ratio is import time over floor time, and the
        // peaks are converted from kB to MB.
        std::printf("%8d %9.1f | %9.1f %9.1f | %9.1f %9.1f %7.2f | %9.1f %9.1f | %7.1f MB %7.1f MB"
                    "   (%d tasks imported)\n",
                    tasks, mb, floor.seconds * 1e3, mb / floor.seconds, full.seconds * 1e3,
                    mb / full.seconds, full.seconds / floor.seconds, read.seconds * 1e3,
                    map.seconds * 1e3, double(floor.peakKb) / 1024.0, double(full.peakKb) / 1024.0,
                    imported);
        // Each row is flushed as soon as it is printed, so results for the smaller sizes show
        // before the larger ones finish.
        std::fflush(stdout);
        QFile::remove(path);
    }
    return 0;
}
