/*
 * Builds a sample website-relaunch project in memory. It has six resources in two groups,
 * twenty-nine tasks placed by offsets from the start date, a milestone, a process, sixteen link
 * entries and five daily events. Tasks and resources go into two hashes, keyed by untranslated
 * task name and by initials, so the link table and the special cases can find them. Snapshots are
 * suspended while building, and the project is marked saved at the end. Task and link styles are
 * looked up by name in the preferences and fall back to id 0 when not found.
 */
#include "app/kpsampleproject.h"

#include "model/kpproject.h"
#include "model/kpressourceicons.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QHash>

namespace {

// One row of the task table. Names and notes are untranslated source strings marked for
// translation; they are translated only when the task is created.
struct SampleTask
{
    const char *name;
    // Working days after the start of the previous step's anchor, see below.
    int startAfter;
    int days;
    const char *ressources; // initials, comma separated
    KPColor color;
    int completion;
    const char *notes;
};

constexpr KPColor kYellow{1.0, 0.92, 0.35, 1.0};
constexpr KPColor kBlue{0.55, 0.74, 1.0, 1.0};
constexpr KPColor kGreen{0.55, 0.87, 0.55, 1.0};
constexpr KPColor kOrange{1.0, 0.72, 0.35, 1.0};
constexpr KPColor kPink{1.0, 0.66, 0.75, 1.0};
constexpr KPColor kLilac{0.78, 0.7, 1.0, 1.0};

// Creates a resource with its cost and icon index. The icon image is attached only when a provider
// exists and returns a non-null image for that index.
KPRessourceRecordPtr ressource(const QString &name, double cost, int icon,
                               const KPIconProvider *icons)
{
    KPRessourceRecordPtr r = KPRessourceRecord::createResource(name);
    r->setValue(QStringLiteral("Cost"), cost);
    r->setValue(QStringLiteral("iconFile"), icon);
    if (icons) {
        const KPImage image = icons->iconForIndex(icon);
        if (!image.isNull())
            r->setValue(QStringLiteral("Icon"), QVariant::fromValue(image));
    }
    return r;
}

// Returns the id of the first style in the named preference list whose Name matches. Returns 0
// when there are no preferences or no style matches.
int styleId(const Preferences *prefs, const char *listKey, const char *name)
{
    if (!prefs)
        return 0;
    for (const QVariant &entry : prefs->arrayForKey(QString::fromLatin1(listKey))) {
        const QVariantMap style = entry.toMap();
        if (style.value(QStringLiteral("Name")).toString() == QLatin1String(name))
            return style.value(QStringLiteral("id")).toInt();
    }
    return 0;
}

} // namespace

CalendarDate KPSampleProject::defaultStart()
{
    const CalendarDate today = CalendarDate::now();
    // Arithmetic example: a dayOfWeek of 3 gives sinceMonday 2, so the day moves back 2 + 14 = 16
    // days. A dayOfWeek of 1 gives 0 and a dayOfWeek of 7 gives 6.
    const int sinceMonday = (today.dayOfWeek() + 6) % 7;
    return CalendarDate::fromParts(today.year(), today.month(), today.day() - sinceMonday - 14, 0,
                                   0, 0, today.timeZone());
}

QString KPSampleProject::fileName()
{
    return tr("Website Relaunch (sample).kpp");
}

std::unique_ptr<KPProject> KPSampleProject::create(const KPCalendar &calendar,
                                                   const Preferences *prefs,
                                                   const CalendarDate &start)
{
    // Made in memory and written once: no undo snapshots.
    KPProjectServices services = KPProjectServices::defaults();
    services.snapshotWriter.reset();
    auto project = std::make_unique<KPProject>(tr("Website Relaunch"), services);
    project->suspendSnapshots();
    // Times are zeroed so every offset below counts from midnight of the first day.
    const CalendarDate first = start.withTime(0, 0, 0);
    project->setBeginDate(first);
    project->setComment(tr("A sample plan: the relaunch of a company website, from the "
                           "briefing to the launch campaign."));
    project->setColor(KPColor{0.82, 0.9, 1.0, 1.0});
    project->setCurrencySymbol(prefs ? prefs->stringForKey(QStringLiteral("currency symbol"))
                                     : QStringLiteral("$"));
    project->setProjectCost(42000.0);

    // Resources: two groups of three.
    const KPIconProvider *icons = services.iconProvider;
    // Keyed by the initials used in the task, milestone and link tables.
    QHash<QString, KPRessourceRecordPtr> people;
    KPRessourceRecordPtr product = KPRessourceRecord::createGroup(tr("Product team"));
    KPRessourceRecordPtr launch = KPRessourceRecord::createGroup(tr("Launch team"));
    struct Person
    {
        const char *key;
        QString name;
        double cost;
        int icon;
        KPRessourceRecordPtr group;
    };
    const Person list[] = {
        {"CD", tr("Claire Dubois"), 620, 8, product}, {"TB", tr("Tom Becker"), 540, 25, product},
        {"NR", tr("Nina Rossi"), 510, 42, product},   {"HL", tr("Hugo Lambert"), 480, 59, launch},
        {"SN", tr("Sara Nolan"), 450, 76, launch},    {"MR", tr("Meeting room"), 80, 120, launch},
    };
    for (const Person &p : list) {
        KPRessourceRecordPtr r = ressource(p.name, p.cost, p.icon, icons);
        people.insert(QString::fromLatin1(p.key), r);
        // Each resource is appended under its group. The two groups then become the root entries
        // of the project's resources.
        p.group->childs()->append(r);
    }
    project->ressources().rootChilds().append(product);
    project->ressources().rootChilds().append(launch);

    // Tasks: each starts a number of working days after the start of the
    // plan; links follow below.
    const SampleTask entries[] = {
        {QT_TR_NOOP("Kick-off meeting"), 0, 1, "CD,TB,NR,MR", kOrange, 100,
         QT_TR_NOOP("Goals, scope and roles.")},
        {QT_TR_NOOP("Stakeholder interviews"), 1, 4, "CD", kYellow, 100, ""},
        {QT_TR_NOOP("Analytics review"), 1, 3, "SN", kGreen, 100, ""},
        {QT_TR_NOOP("Content inventory"), 2, 5, "NR", kPink, 100, ""},
        {QT_TR_NOOP("Requirements document"), 5, 4, "CD", kYellow, 90, ""},
        {QT_TR_NOOP("Technical audit"), 2, 6, "TB", kBlue, 100, ""},
        {QT_TR_NOOP("Sitemap and navigation"), 9, 3, "NR", kPink, 70, ""},
        {QT_TR_NOOP("Wireframes"), 11, 6, "NR", kPink, 40, ""},
        {QT_TR_NOOP("Hosting and stack choice"), 8, 3, "TB", kBlue, 60, ""},
        {QT_TR_NOOP("Design workshop"), 12, 1, "CD,NR,MR", kOrange, 0, ""},
        {QT_TR_NOOP("Visual design"), 17, 8, "NR", kPink, 0, ""},
        {QT_TR_NOOP("Design review"), 25, 1, "CD,NR,MR", kOrange, 0, ""},
        {QT_TR_NOOP("Development environment"), 11, 3, "TB", kBlue, 0, ""},
        {QT_TR_NOOP("Content model"), 14, 4, "TB", kBlue, 0, ""},
        {QT_TR_NOOP("Front-end templates"), 26, 9, "TB", kBlue, 0, ""},
        {QT_TR_NOOP("Component library"), 24, 6, "NR", kLilac, 0, ""},
        {QT_TR_NOOP("Content writing"), 15, 12, "SN", kGreen, 0, ""},
        {QT_TR_NOOP("Photo shoot"), 20, 2, "SN,MR", kGreen, 0, ""},
        {QT_TR_NOOP("Content migration"), 30, 6, "SN,TB", kGreen, 0, ""},
        {QT_TR_NOOP("Search optimisation"), 33, 4, "SN", kGreen, 0, ""},
        {QT_TR_NOOP("Test plan"), 22, 3, "HL", kLilac, 0, ""},
        {QT_TR_NOOP("Functional testing"), 35, 5, "HL", kLilac, 0, ""},
        {QT_TR_NOOP("Accessibility audit"), 36, 3, "HL,NR", kLilac, 0, ""},
        {QT_TR_NOOP("Performance tuning"), 36, 4, "TB", kBlue, 0, ""},
        {QT_TR_NOOP("Bug fixing"), 40, 4, "TB,NR", kBlue, 0, ""},
        {QT_TR_NOOP("Launch campaign"), 38, 7, "SN", kGreen, 0, ""},
        {QT_TR_NOOP("Training for editors"), 42, 2, "HL,SN,MR", kOrange, 0, ""},
        {QT_TR_NOOP("Go-live checklist"), 43, 2, "CD,HL", kYellow, 0, ""},
        {QT_TR_NOOP("Post-launch review"), 47, 1, "CD,TB,NR,HL,SN,MR", kOrange, 0, ""},
    };
    QHash<QString, KPTaskPtr> tasks;
    const int taskStyle = styleId(prefs, "actions Styles", "Blue border and gray");
    for (const SampleTask &entry : entries) {
        // prefs may be null here, as everywhere in this builder.
        KPTaskPtr task = KPTask::create(tr(entry.name), prefs);
        // startAfter is applied to the plan's first day, not to another task. The end uses days -
        // 1 from the begin, so a one-day task passes 0. For Wireframes (11, 6), the begin is 11
        // from the start and the end is 5 from that begin, set to 23:59.
        const CalendarDate begin = calendar.endDateWithBeginDate(first, entry.startAfter);
        const CalendarDate end =
            calendar.endDateWithBeginDate(begin, entry.days - 1).withTime(23, 59, 0);
        task->storeBeginDate(begin);
        task->setDuration(entry.days - 1);
        task->storeEndDate(end);
        task->setColor(entry.color);
        task->setCompletion(entry.completion);
        // Only tasks whose table row has notes receive notes.
        if (*entry.notes)
            task->setNotes(tr(entry.notes));
        task->setTaskStyle(0);
        for (const QString &initials :
             QString::fromLatin1(entry.ressources).split(u',', Qt::SkipEmptyParts))
            task->addRessource(people.value(initials), 1);
        // Keyed by the untranslated name, so the lookups below and the link table work in any
        // language.
        tasks.insert(QString::fromLatin1(entry.name), task);
        project->addTaskToProject(task);
    }
    // The kick-off is fixed in everyone's diary.
    tasks.value(QStringLiteral("Kick-off meeting"))->setLocked(true);
    // The optional extra shows only with "show all tasks".
    tasks.value(QStringLiteral("Photo shoot"))->setDisplayPriority(1);
    // The style is applied only when the preferences contain it. Otherwise the task keeps the
    // style 0 set in the loop.
    if (taskStyle != 0)
        tasks.value(QStringLiteral("Post-launch review"))->setTaskStyle(taskStyle);

    // The launch milestone, on everyone who takes part in it.
    const CalendarDate goLive = calendar.endDateWithBeginDate(first, 45);
    KPTaskPtr milestone = KPTask::create(tr("Go live"), prefs);
    milestone->setType(KPTask::MilestoneType);
    milestone->storeBeginDate(goLive);
    milestone->storeEndDate(goLive.addDays(-1).withTime(23, 59, 0));
    milestone->setDuration(0);
    // Without preferences, the milestone gets a fixed colour instead of the preference colour.
    milestone->setColor(prefs ? prefs->colorForKey(QStringLiteral("MilestonesColor"))
                              : std::optional<KPColor>(KPColor{1.0, 0.1, 0.1, 1.0}));
    milestone->addRessource(people.value(QStringLiteral("CD")), 1);
    milestone->addRessource(people.value(QStringLiteral("TB")), 1);
    project->addTaskToProject(milestone);
    // The milestone goes into the hash so the link from Bug fixing to Go live can find it.
    tasks.insert(QStringLiteral("Go live"), milestone);

    // Quality assurance runs across the build and test weeks.
    KPTaskPtr process = KPTask::create(tr("Quality assurance"), prefs);
    process->setType(KPTask::ProcessType);
    // QA begins at offset 22, the same offset as Test plan, and its end is 22 further from that
    // begin.
    const CalendarDate qaBegin = calendar.endDateWithBeginDate(first, 22);
    process->storeBeginDate(qaBegin);
    process->setDuration(22);
    process->storeEndDate(calendar.endDateWithBeginDate(qaBegin, 22).withTime(23, 59, 0));
    process->setColor(KPColor{0.0, 0.0, 0.0, 1.0});
    project->addTaskToProject(process);

    // Links: from the preceding task on one row to the following one.
    const int linkStyle = styleId(prefs, "links Styles", "Black curved arrow");
    const int angleStyle = styleId(prefs, "links Styles", "Blue dotted arrow with right angles");
    struct LinkSpec
    {
        const char *from;
        const char *fromRes;
        const char *to;
        const char *toRes;
        bool rightAngles;
    };
    const LinkSpec links[] = {
        {"Stakeholder interviews", "CD", "Requirements document", "CD", false},
        {"Content inventory", "NR", "Sitemap and navigation", "NR", false},
        {"Sitemap and navigation", "NR", "Wireframes", "NR", false},
        {"Technical audit", "TB", "Hosting and stack choice", "TB", false},
        {"Hosting and stack choice", "TB", "Development environment", "TB", false},
        {"Development environment", "TB", "Content model", "TB", false},
        {"Wireframes", "NR", "Visual design", "NR", false},
        {"Visual design", "NR", "Design review", "NR", false},
        {"Design review", "NR", "Component library", "NR", true},
        {"Requirements document", "CD", "Test plan", "HL", true},
        {"Content model", "TB", "Front-end templates", "TB", false},
        {"Front-end templates", "TB", "Functional testing", "HL", true},
        {"Content writing", "SN", "Content migration", "SN", false},
        {"Functional testing", "HL", "Bug fixing", "TB", true},
        {"Bug fixing", "TB", "Go live", "TB", false},
        {"Go-live checklist", "CD", "Post-launch review", "CD", false},
    };
    for (const LinkSpec &l : links) {
        const KPTaskPtr from = tasks.value(QString::fromLatin1(l.from));
        const KPTaskPtr to = tasks.value(QString::fromLatin1(l.to));
        // Any entry that names a task missing from the hash is skipped without creating a
        // dependency.
        if (!from || !to)
            continue;
        // Each end names the resource row it attaches to, so a link can cross rows. For example,
        // Requirements document on CD's row links to Test plan on HL's row.
        KPDependencyPtr link =
            KPDependency::create(from, to, people.value(QString::fromLatin1(l.fromRes)),
                                 people.value(QString::fromLatin1(l.toRes)), prefs);
        // Right-angle links take the dotted style and the rest take the curved one. Either style
        // id is 0 when it is missing from the preferences.
        link->setStyleFast(l.rightAngles ? angleStyle : linkStyle);
        project->addDependencyToProject(link);
    }

    // Daily events.
    const struct
    {
        int day;
        int hour;
        const char *name;
        const char *comment;
    } alerts[] = {
        {4, 10, QT_TR_NOOP("Steering committee"), QT_TR_NOOP("Scope sign-off.")},
        {19, 14, QT_TR_NOOP("Steering committee"), QT_TR_NOOP("Design sign-off.")},
        // Overlaps the committee: that day shows two columns.
        {19, 15, QT_TR_NOOP("Budget review"), QT_TR_NOOP("Before the sign-off closes.")},
        {34, 9, QT_TR_NOOP("Content freeze"), QT_TR_NOOP("No new pages after today.")},
        {44, 11, QT_TR_NOOP("Press briefing"), QT_TR_NOOP("With the marketing agency.")},
    };
    for (const auto &a : alerts) {
        // Each event day is an offset from the start. The event runs from the hour to the next
        // hour plus 30 minutes, so on day 19 the committee (14:00 to 15:30) and the budget review
        // (15:00 to 16:30) overlap from 15:00 to 15:30.
        const CalendarDate day = calendar.endDateWithBeginDate(first, a.day);
        KPAlertPtr alert = KPAlert::create(day.withTime(a.hour, 0, 0));
        alert->setAlertName(tr(a.name));
        alert->setAlertComment(tr(a.comment));
        alert->setStartHour(day.withTime(a.hour, 0, 0));
        alert->setEndHour(day.withTime(a.hour + 1, 30, 0));
        project->addAlert(alert);
    }

    // The end lies at offset 49, past the last task, which starts at offset 47.
    project->setEndDate(calendar.endDateWithBeginDate(first, 49));
    // The project receives the same style lists that the style ids above were looked up in.
    if (prefs)
        project->setStyles(prefs->arrayForKey(QStringLiteral("actions Styles")),
                           prefs->arrayForKey(QStringLiteral("links Styles")));
    // Snapshots resume only once building is done. The project is then marked saved, so it does
    // not start out needing a save.
    project->resumeSnapshots();
    project->projectHasBeenSaved();
    return project;
}
