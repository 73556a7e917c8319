// Times both archivers on a large generated project graph: 10,000 tasks with
// their fields, 200 resource records shared by the tasks and the tree, and
// 5,000 links pointing at the very tasks and records. Against the same bytes
// it times the floor: libplist alone parsing the keyed archive (and writing
// the parsed list back), which every keyed read and write includes. Prints
// the median of several runs and checks that the graphs read back whole.

#include "platform/keyedarchiver.h"
#include "platform/keyedunarchiver.h"
#include "platform/typedstreamarchiver.h"
#include "platform/typedstreamunarchiver.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int kTasks = 10000;
constexpr int kResources = 200;
constexpr int kLinks = 5000;
constexpr int kRuns = 7;

// Median processor time of one call, in milliseconds: processor time, so that
// other load on a shared machine does not count.
double medianMs(const std::function<void()> &call, int runs = kRuns)
{
    // Processor time is measured with `std::clock`, once per run.
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const std::clock_t t0 = std::clock();
        call();
        samples.push_back(1000.0 * double(std::clock() - t0) / CLOCKS_PER_SEC);
    }
    std::sort(samples.begin(), samples.end());
    // With the default 7 runs the sorted index 3 is the middle; with runs = 1 it is the only
    // sample.
    return samples[samples.size() / 2];
}

// The project as the keyed file holds it (`keyed`) or as the old sequential
// files did.
ArchiveValue makeProject(bool keyed)
{
    const QTimeZone zone("Europe/Paris");
    QList<ArchiveObjectPtr> resources;
    auto childs = ArchiveObject::makeArray();
    // Each record is kept in `resources` as well as in the tree's children, so tasks and links
    // below point at the very same objects. The archivers must then write each one once and
    // restore it as one object.
    for (int i = 0; i < kResources; ++i) {
        auto r = ArchiveObject::makeDictionary();
        r->insert(QStringLiteral("Name"), ArchiveValue(QStringLiteral("Resource %1").arg(i)));
        r->insert(QStringLiteral("Cost"), ArchiveValue::realNumber(100 + i));
        r->insert(QStringLiteral("iconFile"), ArchiveValue::intNumber(8));
        resources << r;
        childs->appendItem(ArchiveValue(r));
    }
    auto group = ArchiveObject::makeDictionary();
    group->insert(QStringLiteral("Name"), ArchiveValue(QStringLiteral("Bench")));
    group->insert(QStringLiteral("Childs"), ArchiveValue(childs));
    auto tree = ArchiveObject::makeCustom(QStringLiteral("KPRessourcesTree"));
    const ArchiveValue top(ArchiveObject::makeArray({ArchiveValue(group)}));
    // The keyed form stores each field under its name. The sequential form appends values in call
    // order with a type encoding, so the order of the `put` calls is the field order, and the type
    // string is used only there.
    auto put = [keyed](const ArchiveObjectPtr &o, const char *key, const char *type,
                       const ArchiveValue &v) {
        if (keyed)
            o->setField(QString::fromLatin1(key), v);
        else
            o->appendValue(type, v);
    };
    put(tree, "ressources tree struct", "@", top);

    auto tasks = ArchiveObject::makeArray();
    QList<ArchiveObjectPtr> taskList;
    const CalendarDate start = CalendarDate::fromParts(2024, 1, 1, 0, 0, 0, zone);
    for (int i = 0; i < kTasks; ++i) {
        auto t = ArchiveObject::makeCustom(QStringLiteral("KPTask"));
        // Begin dates cycle over 700 days from `start`: task 701 begins on day 1, like task 1.
        const CalendarDate begin = start.addDays(i % 700);
        auto rows = ArchiveObject::makeArray();
        // Each task gets 1 to 3 rows. For example, task 5 has i % 3 = 2 and takes resources 35, 36
        // and 37, because (5 * 7 + k) % 200 for k = 0, 1, 2.
        for (int k = 0; k <= i % 3; ++k)
            rows->appendItem(ArchiveValue(resources[(i * 7 + k) % kResources]));
        auto rect = ArchiveObject::makeCustom(QStringLiteral("NSRectObject"));
        put(rect, "rect struct", "{_NSRect={_NSPoint=ff}{_NSSize=ff}}",
            ArchiveValue::rect(QRectF(i % 1000, 20 * (i % 50), 80 + i % 40, 18)));
        put(t, "task begin date", "@", ArchiveValue::date(begin));
        put(t, "task end date", "@", ArchiveValue::date(begin.addDays(3).withTime(23, 59, 0)));
        put(t, "task ressources", "@", ArchiveValue(rows));
        put(t, "task rects", "@", ArchiveValue(ArchiveObject::makeArray({ArchiveValue(rect)})));
        put(t, "task name", "@", ArchiveValue(QStringLiteral("Task number %1").arg(i)));
        put(t, "task notes", "@", ArchiveValue(QString()));
        put(t, "task color", "@", ArchiveValue::color({0.5, (i % 10) / 10.0, 1.0, 1.0}));
        put(t, "task duration", "i", ArchiveValue::integer(3));
        put(t, "task completion", "i", ArchiveValue::integer(i % 101));
        put(t, "task type", "i", ArchiveValue::integer(0));
        // The keyed file stores a boolean, and the sequential file stores the same flag as an
        // integer under the "c" encoding.
        put(t, "task locked", "c",
            keyed ? ArchiveValue::boolean(i % 2) : ArchiveValue::integer(i % 2));
        taskList << t;
        tasks->appendItem(ArchiveValue(t));
    }
    auto links = ArchiveObject::makeArray();
    for (int i = 0; i < kLinks; ++i) {
        auto d = ArchiveObject::makeCustom(QStringLiteral("KPDependency"));
        // Link i joins tasks 2i and 2i + 1 (mod 10,000). Link 3 therefore follows task 7, which
        // the read checks rely on.
        const ArchiveObjectPtr from = taskList[(i * 2) % kTasks];
        const ArchiveObjectPtr to = taskList[(i * 2 + 1) % kTasks];
        put(d, "dependency preceding task", "@", ArchiveValue(from));
        put(d, "dependency following task", "@", ArchiveValue(to));
        put(d, "preceding task ressource", "@", ArchiveValue(resources[(i * 14) % kResources]));
        put(d, "following task ressource", "@", ArchiveValue(resources[(i * 14 + 7) % kResources]));
        put(d, "dep critical path", "c",
            keyed ? ArchiveValue::boolean(false) : ArchiveValue::integer(0));
        links->appendItem(ArchiveValue(d));
    }
    auto project = ArchiveObject::makeCustom(QStringLiteral("KPProject"));
    put(project, "project name", "@", ArchiveValue(QStringLiteral("Bench")));
    put(project, "project ressources tree", "@", ArchiveValue(tree));
    put(project, "project tasks", "@", ArchiveValue(tasks));
    put(project, "project dependencies", "@", ArchiveValue(links));
    return ArchiveValue(project);
}

// The read graph holds every task, and a link's tasks are the list's tasks.
bool wholeKeyed(const ArchiveValue &root)
{
    // The check reads link 3's following task, which must be the same object as `tasks[7]` and not
    // a copy. This shows that a shared reference came back as one object.
    const ArchiveObjectPtr p = root.object();
    if (!p)
        return false;
    const QList<ArchiveValue> tasks = p->field(u"project tasks").object()->items();
    const ArchiveObjectPtr link =
        p->field(u"project dependencies").object()->items().at(3).object();
    return tasks.size() == kTasks &&
           link->field(u"dependency following task").object() == tasks[7].object();
}

bool wholeSequential(const ArchiveValue &root)
{
    const ArchiveObjectPtr p = root.object();
    // The project holds one group per `put` call, in call order: name, tree, tasks, dependencies.
    // So tasks are read from group 2 and links from group 3. A link's group 1 is its following
    // task.
    if (!p || p->groups().size() != 4)
        return false;
    const QList<ArchiveValue> tasks = p->groups()[2].values[0].object()->items();
    const ArchiveObjectPtr link = p->groups()[3].values[0].object()->items().at(3).object();
    return tasks.size() == kTasks && link->groups()[1].values[0].object() == tasks[7].object();
}

void check(bool ok, const char *what)
{
    // A failed step is named on stderr and ends the program with status 1, before any timing is
    // printed.
    if (!ok) {
        std::fprintf(stderr, "bench_archive: %s failed\n", what);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const ArchiveValue keyedGraph = makeProject(true);
    const ArchiveValue sequentialGraph = makeProject(false);
    // The count is only printed; it is not used in any check.
    const int objects = kTasks * 3 + kResources + kLinks;

    QByteArray keyed;
    QByteArray sequential;
    // Each run overwrites `keyed`, so the bytes from the last run are the ones read back below.
    const double keyedWrite = medianMs([&] { keyed = *KeyedArchiver::archive(keyedGraph); });
    const double sequentialWrite =
        medianMs([&] { sequential = *TypedStreamArchiver::archive(sequentialGraph); });
    check(!keyed.isEmpty() && !sequential.isEmpty(), "writing");

    ArchiveValue read;
    const double keyedRead = medianMs([&] { read = *KeyedUnarchiver::unarchive(keyed); });
    // Only the graph from the last read run is checked.
    check(wholeKeyed(read), "keyed read");
    const double sequentialRead =
        medianMs([&] { read = *TypedStreamUnarchiver::unarchive(sequential); });
    check(wholeSequential(read), "sequential read");
    // The read graph is released before the libplist timings.
    read = ArchiveValue();

    // The floor: libplist alone on the same bytes.
    const double plistParse = medianMs([&] {
        plist_t plist = nullptr;
        plist_from_memory(keyed.constData(), uint32_t(keyed.size()), &plist);
        // `check` runs inside the timed call, so its cost is part of the parse time.
        check(plist != nullptr, "libplist parse");
        plist_free(plist);
    });
    plist_t parsed = nullptr;
    // The list is parsed once outside the timing, so the write timing below measures only writing.
    plist_from_memory(keyed.constData(), uint32_t(keyed.size()), &parsed);
    const double plistWrite = medianMs(
        [&] {
            char *bytes = nullptr;
            uint32_t length = 0;
            plist_to_bin(parsed, &bytes, &length);
            check(bytes != nullptr, "libplist write");
            plist_to_bin_free(bytes);
        },
        1); // slow: its time grows with the square of the objects
    plist_free(parsed);

    std::printf("archive benchmark: %d tasks, %d shared records, %d links (%d archived objects "
                "beside values); median processor time of %d runs\n\n",
                kTasks, kResources, kLinks, objects, kRuns);
    std::printf("%-44s %9.1f ms\n", "keyed archive, write (binary)", keyedWrite);
    // The ratio divides by the plain parse time, so for example 2.00x means the keyed read took
    // twice as long as libplist parsing the same bytes.
    std::printf("%-44s %9.1f ms  %.2fx the floor\n", "keyed archive, read", keyedRead,
                keyedRead / plistParse);
    std::printf("%-44s %9.1f ms  (the floor)\n", "  libplist parsing the same bytes", plistParse);
    std::printf("%-44s %9.1f ms  (one run)\n", "  libplist's own writer on the parsed list",
                plistWrite);
    std::printf("%-44s %9.1f ms\n", "typedstream, write", sequentialWrite);
    std::printf("%-44s %9.1f ms  %.2fx the keyed parse floor\n", "typedstream, read",
                sequentialRead, sequentialRead / plistParse);
    std::printf("\nsizes: keyed %lld bytes, typedstream %lld bytes\n", (long long)keyed.size(),
                (long long)sequential.size());
    return 0;
}
