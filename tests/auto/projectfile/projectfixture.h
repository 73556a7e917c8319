/*
 * Builds the shared inputs and checks for the project-file tests. makeRichProject fills a
 * KPProject through its setters and returns it along with pointers to the records and tasks it
 * placed there, so callers can check identities after reading. compareProjects and compareTasks
 * walk two projects with QCOMPARE, the first argument being the expected side, and narrow colours
 * to floats before comparing them. unkeyedTask and unkeyedProjectFile turn a project into an
 * ArchiveObject of positional values and archive it with TypedStreamArchiver; one
 * KPRessourceEncoder serves the whole file, so records on the tree, on tasks and at link ends all
 * pass through the same encoder.
 */
#pragma once

// Projects for the project-file tests and the tools that read project files
// (command line, metadata importer, fuzzing): a rich project using every
// stored field, and an old unkeyed project file written value by value in
// the order older versions of the program wrote it.

#include "model/kpproject.h"
#include "model/kpressourcearchiving.h"
#include "model/kpstylecolor.h"
#include "platform/archiveobject.h"
#include "platform/typedstreamarchiver.h"

#include <QTest>

#include <array>
#include <memory>

namespace fixture {

inline const QTimeZone &zone()
{
    // Function-local static, built on the first call and reused, so every date made by day()
    // carries the same zone; compareTasks checks the zone of the begin date as well as the date.
    static const QTimeZone paris("Europe/Paris");
    return paris;
}

inline CalendarDate day(int y, int m, int d, int h = 0, int min = 0)
{
    // Seconds are always zero and hour and minute default to midnight, so day(2024, 3, 8, 23, 59)
    // is the last minute of 8 March in that zone.
    return CalendarDate::fromParts(y, m, d, h, min, 0, zone());
}

inline KPRessourceRecordPtr person(const QString &name, double cost, int icon = 8)
{
    KPRessourceRecordPtr r = KPRessourceRecord::createResource(name);
    // Each person stores its icon twice: iconFile holds the index and Icon holds a 32 by 32 image
    // whose bytes end with that index. As a result, two people with different indexes store
    // different images. person("Van", 80) takes the default index 8.
    r->setValue(QStringLiteral("Cost"), cost);
    r->setValue(QStringLiteral("iconFile"), icon);
    r->setValue(QStringLiteral("Icon"),
                QVariant::fromValue(KPImage{"MM\0*icon-" + QByteArray::number(icon), 32, 32}));
    return r;
}

// Owns the project through unique_ptr; the record and task pointers refer to objects placed in
// that project, so tests reach them without walking the tree, and nobody is the record
// createNobody returned.
struct RichProject
{
    std::unique_ptr<KPProject> project;
    KPRessourceRecordPtr team, ann, bob, van, nobody;
    KPTaskPtr survey, process, milestone, build;
};

inline QVariantMap style(int id, const QString &name, const KPColor &color)
{
    // Every entry has id, name, border color and width, with the colour passed through
    // KPStyleColor::toData and the width always 2.5, so entries differ only by id, name and
    // colour.
    return QVariantMap{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("border color"), KPStyleColor::toData(color)},
                       {QStringLiteral("width"), 2.5}};
}

// root "Moon base" ─ Nobody
//                  ├ Team ─ Ann, Bob
//                  ├ Van
//                  └ Spare rooms (an empty group)
inline RichProject makeRichProject(const KPProjectServices &services = KPProjectServices())
{
    RichProject r;
    r.project = std::make_unique<KPProject>(QStringLiteral("Moon base"), services);
    KPProject &p = *r.project;
    // Called before the first setter, so all edits below run with snapshots suspended; nothing in
    // this function resumes them.
    p.suspendSnapshots();
    // Non-ASCII letters, a currency sign, double quotes and a newline in one string, so a round
    // trip covers text encoding and escaping together.
    p.setComment(QStringLiteral("Phase one — über alles € \"quoted\"\nsecond line"));
    p.setBeginDate(day(2024, 3, 4));
    p.setEndDate(day(2024, 6, 28));
    p.setColor(KPColor{0.25, 0.5, 0.75, 0.5});
    p.setProjectCost(1250.75);
    p.setCurrencySymbol(QStringLiteral("€"));
    p.setShared(true);
    p.setWeb(true);
    p.setCanSynchWithDotMac(false);
    p.setSaveName(QStringLiteral("/home/someone/Moon base.kpp"));
    // The ids matter elsewhere: 31 is the survey's task style, and 44 and 45 are the styles of the
    // first two links built below.
    p.setStyles({style(31, QStringLiteral("Bold"), KPColor{1, 0, 0, 1})},
                {style(44, QStringLiteral("Dashed"), KPColor{0, 0, 1, 1}),
                 style(45, QStringLiteral("Dotted"), KPColor{0, 1, 0, 0.5})});
    p.addFileToProject(QStringLiteral("/home/someone/plan.pdf"));
    p.addFileToProject(QStringLiteral("/home/someone/Zeichnung ß.png"));
    p.setProjectNameAttributes(
        KPTextAttributes{KPFont{QStringLiteral("Helvetica"), 14}, KPTextAlignment::Center});
    p.setProjectDescriptionAttributes(
        KPTextAttributes{KPFont{QStringLiteral("Times"), 9.5}, KPTextAlignment::Left});

    r.ann = person(QStringLiteral("Ann"), 300, 3);
    // Extra keys that person() does not set, so the whole-map comparison of record values in
    // compareProjects covers more than the usual keys.
    r.ann->setValue(QStringLiteral("AB"), 1);
    r.ann->setValue(QStringLiteral("checkBox"), 1);
    r.bob = person(QStringLiteral("Bob"), 250.5, 4);
    r.van = person(QStringLiteral("Van"), 80);
    r.team = KPRessourceRecord::createGroup(QStringLiteral("Team"));
    r.team->setChilds({r.ann, r.bob});
    // Assigned through the reference rootChilds() returns. After reading, the tests expect Nobody
    // first, then Team (Ann, Bob), Van and the empty Spare rooms.
    p.ressources().rootChilds() = {r.team, r.van,
                                   KPRessourceRecord::createGroup(QStringLiteral("Spare rooms"))};
    r.nobody = p.createNobody();

    r.survey = KPTask::create(QStringLiteral("Survey the site"));
    r.survey->storeBeginDate(day(2024, 3, 4));
    // The end is stored as 23:59 on the last day, here Friday 8 March for a Monday 4 March start.
    r.survey->storeEndDate(day(2024, 3, 8, 23, 59));
    r.survey->setDuration(4);
    // Two rows with positions 1 and 2; taskPositions runs parallel to taskRessources, one entry
    // per row.
    r.survey->setRessources({r.ann, r.van}, {1, 2});
    // The first rect, 10, 20, 175, 18, is the one the plistlib script reads back as the text {{10,
    // 20}, {175, 18}}.
    r.survey->setRects(
        {NSRectObject(KPRect{10, 20, 175, 18}), NSRectObject(KPRect{10, 60.5f, 175, 18})});
    r.survey->setNotes(QStringLiteral("Bring the theodolite.\nAnd coffee ☕"));
    r.survey->setColor(KPColor{0.1, 0.2, 0.3, 1});
    // An empty family name with size 10, so a font without family also goes through the round
    // trip.
    r.survey->setTaskNameAttributes(
        KPTextAttributes{KPFont{QString(), 10}, KPTextAlignment::Center});
    r.survey->setAttachedFiles({QStringLiteral("/tmp/site.jpg")});
    r.survey->setCompletion(40);
    r.survey->setTaskStyle(31);
    r.survey->setDisplayPriority(1);
    r.survey->setLocked(true);
    r.survey->setPartOfCriticalPath(true);
    p.addTaskToProject(r.survey);

    r.process = KPTask::create(QStringLiteral("Permits"));
    // The process gets no resources at all; the third link below starts from it with a null
    // record.
    r.process->setType(KPTask::ProcessType);
    r.process->storeBeginDate(day(2024, 3, 4));
    r.process->storeEndDate(day(2024, 4, 12, 23, 59));
    r.process->setDuration(29);
    r.process->setColor(KPColor{0, 0, 0, 1});
    p.addTaskToProject(r.process);

    r.milestone = KPTask::create(QStringLiteral("Go"));
    r.milestone->setType(KPTask::MilestoneType);
    r.milestone->storeBeginDate(day(2024, 4, 15));
    // The milestone's end, 23:59 on 14 April, lies one minute before its begin on 15 April, and no
    // duration is set on it.
    r.milestone->storeEndDate(day(2024, 4, 14, 23, 59));
    r.milestone->setRessources({r.nobody}, {1});
    r.milestone->setColor(KPColor{1.0, 0.1, 0.1, 1.0});
    p.addTaskToProject(r.milestone);

    r.build = KPTask::create(QStringLiteral("Build the dome"));
    r.build->storeBeginDate(day(2024, 4, 15));
    r.build->storeEndDate(day(2024, 5, 10, 23, 59));
    r.build->setDuration(19);
    r.build->setRessources({r.bob}, {1});
    r.build->setCompletion(0);
    r.build->setTaskStyle(0);
    p.addTaskToProject(r.build);

    // From the survey on Ann's row to the dome on Bob's row. Style 44 plus the critical-path and
    // selected flags cover all seven keys the keyed file stores for a link.
    KPDependencyPtr a = KPDependency::create(r.survey, r.build, r.ann, r.bob);
    a->setStyleFast(44);
    a->setPartOfCriticalPath(true);
    a->setSelected(true);
    p.addDependencyToProject(a);
    // From the milestone on the nobody row to the dome on Bob's row, with style 45 and both flags
    // left as created.
    KPDependencyPtr b = KPDependency::create(r.milestone, r.build, r.nobody, r.bob);
    b->setStyleFast(45);
    p.addDependencyToProject(b);
    // A process lies on no resource row: its link ends have no record.
    p.addDependencyToProject(KPDependency::create(r.process, r.survey, nullptr, r.ann));

    KPAlertPtr review = KPAlert::create(day(2024, 4, 2, 14, 30));
    review->setAlertName(QStringLiteral("Review"));
    review->setAlertComment(QStringLiteral("With the board"));
    p.addAlert(review);
    KPAlertPtr party = KPAlert::create(day(2024, 6, 28, 18, 0));
    party->setAlertName(QStringLiteral("Party"));
    // No comment is set on this alert, so an unset comment goes through the file too.
    p.addAlert(party);
    return r;
}

// Colours are stored as single-precision numbers.
inline std::optional<std::array<float, 4>> floats(const std::optional<KPColor> &c)
{
    // An absent colour stays absent, and two absent colours compare equal as nullopt.
    if (!c)
        return std::nullopt;
    // Both sides are narrowed the same way, so a colour read back in single precision equals the
    // original doubles; 0.1 becomes the same float either way.
    return std::array<float, 4>{float(c->red), float(c->green), float(c->blue), float(c->alpha)};
}

inline void compareTasks(const KPTask &a, const KPTask &b)
{
    // The read task is the first argument of each QCOMPARE and the expected one the second. A
    // failing QCOMPARE returns from this helper only, which is why compareProjects checks
    // QTest::currentTestFailed after each call.
    QCOMPARE(b.taskName(), a.taskName());
    QCOMPARE(b.taskBeginDate(), a.taskBeginDate());
    QCOMPARE(b.taskEndDate(), a.taskEndDate());
    QCOMPARE(b.taskBeginDate().timeZone(), a.taskBeginDate().timeZone());
    QCOMPARE(b.duration(), a.duration());
    QCOMPARE(b.taskRessources().size(), a.taskRessources().size());
    for (qsizetype i = 0; i < a.taskRessources().size(); ++i)
        QCOMPARE(b.taskRessources()[i]->name(), a.taskRessources()[i]->name());
    QCOMPARE(b.taskPositions(), a.taskPositions());
    QCOMPARE(b.taskRects(), a.taskRects());
    QCOMPARE(b.taskNotes(), a.taskNotes());
    QCOMPARE(floats(b.taskColor()), floats(a.taskColor()));
    QCOMPARE(b.taskNameAttributes(), a.taskNameAttributes());
    QCOMPARE(b.taskAttachedFiles(), a.taskAttachedFiles());
    QCOMPARE(b.taskCompletion(), a.taskCompletion());
    QCOMPARE(b.taskStyle(), a.taskStyle());
    QCOMPARE(b.displayPriority(), a.displayPriority());
    QCOMPARE(b.type(), a.type());
    QCOMPARE(b.isLocked(), a.isLocked());
    QCOMPARE(b.isPartOfCriticalPath(), a.isPartOfCriticalPath());
}

// Equal stored content (identities are checked by the callers).
inline void compareProjects(const KPProject &a, const KPProject &b)
{
    QCOMPARE(b.saveName(), a.saveName());
    QCOMPARE(b.projectName(), a.projectName());
    QCOMPARE(b.projectComment(), a.projectComment());
    QCOMPARE(b.projectBeginDate(), a.projectBeginDate());
    QCOMPARE(b.projectEndDate(), a.projectEndDate());
    QCOMPARE(b.projectPassword(), a.projectPassword());
    QCOMPARE(floats(b.projectColor()), floats(a.projectColor()));
    QCOMPARE(b.nobodyExists(), a.nobodyExists());
    QCOMPARE(b.projectAttachedFiles(), a.projectAttachedFiles());
    QCOMPARE(b.projectNameAttributes(), a.projectNameAttributes());
    QCOMPARE(b.projectDescriptionAttributes(), a.projectDescriptionAttributes());
    QCOMPARE(b.shared(), a.shared());
    QCOMPARE(b.web(), a.web());
    QCOMPARE(b.canSynchWithDotMac(), a.canSynchWithDotMac());
    // An unset cost counts as 0.0 on either side, so a missing cost and a zero cost compare equal.
    QCOMPARE(b.projectCost().value_or(0.0), a.projectCost().value_or(0.0));
    QCOMPARE(b.styles(), a.styles());
    QCOMPARE(b.currencySymbol(), a.currencySymbol());

    // The trees, record by record in depth-first order.
    QList<std::pair<KPRessourceRecordPtr, KPRessourceRecordPtr>> stack;
    // Top-level counts must match before records are paired by index. The stack holds (expected,
    // read) pairs, and takeLast makes the walk depth-first with the last child first. Children are
    // paired by position, so a reordered tree fails even when its records are equal.
    QCOMPARE(b.ressources().ressourcesTree().size(), a.ressources().ressourcesTree().size());
    for (qsizetype i = 0; i < a.ressources().ressourcesTree().size(); ++i)
        stack.append({a.ressources().ressourcesTree()[i], b.ressources().ressourcesTree()[i]});
    while (!stack.isEmpty()) {
        const auto [ra, rb] = stack.takeLast();
        // Compares the two records' whole value maps at once, so name, cost, icon and any extra
        // keys are checked together.
        QCOMPARE(rb->values(), ra->values());
        QCOMPARE(rb->isGroup(), ra->isGroup());
        if (ra->isGroup()) {
            // Only groups are descended, and their child counts must agree before their children
            // are pushed.
            QCOMPARE(rb->childs()->size(), ra->childs()->size());
            for (qsizetype i = 0; i < ra->childs()->size(); ++i)
                stack.append({ra->childs()->at(i), rb->childs()->at(i)});
        }
    }

    QCOMPARE(b.projectTasks().size(), a.projectTasks().size());
    for (qsizetype i = 0; i < a.projectTasks().size(); ++i) {
        compareTasks(*a.projectTasks()[i], *b.projectTasks()[i]);
        // Stops at the first differing task, since a failing QCOMPARE inside compareTasks ends
        // that call only and not this loop.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(b.projectDependencies().size(), a.projectDependencies().size());
    // Link ends are compared as indexes in each project's own task list, since task pointers from
    // two projects never match. indexOf gives -1 for a task outside the list, so a dangling end
    // fails against the expected index.
    const auto indexIn = [](const KPProject &p, const KPTaskPtr &t) {
        return p.projectTasks().indexOf(t);
    };
    // A null record, as on the process link, maps to an empty name on both sides.
    const auto nameOf = [](const KPRessourceRecordPtr &r) { return r ? r->name() : QString(); };
    for (qsizetype i = 0; i < a.projectDependencies().size(); ++i) {
        const KPDependency &da = *a.projectDependencies()[i];
        const KPDependency &db = *b.projectDependencies()[i];
        QCOMPARE(indexIn(b, db.dependencyPrecedingTask()),
                 indexIn(a, da.dependencyPrecedingTask()));
        QCOMPARE(indexIn(b, db.dependencyFollowingTask()),
                 indexIn(a, da.dependencyFollowingTask()));
        QCOMPARE(nameOf(db.precedingTaskRessource()), nameOf(da.precedingTaskRessource()));
        QCOMPARE(nameOf(db.followingTaskRessource()), nameOf(da.followingTaskRessource()));
        QCOMPARE(db.style(), da.style());
        QCOMPARE(db.isPartOfCriticalPath(), da.isPartOfCriticalPath());
        QCOMPARE(db.isSelected(), da.isSelected());
    }
    QCOMPARE(b.projectAlerts().size(), a.projectAlerts().size());
    for (qsizetype i = 0; i < a.projectAlerts().size(); ++i) {
        const KPAlert &aa = *a.projectAlerts()[i];
        const KPAlert &ab = *b.projectAlerts()[i];
        QCOMPARE(ab.alertName(), aa.alertName());
        QCOMPARE(ab.alertComment(), aa.alertComment());
        QCOMPARE(ab.alertStartHour(), aa.alertStartHour());
        QCOMPARE(ab.alertEndHour(), aa.alertEndHour());
    }
}

// --- Old unkeyed files -----------------------------------------------------

inline const QByteArray &rectType()
{
    // Type encoding of a rect, used for the single value of an NSRectObject and for the project's
    // two box rects.
    static const QByteArray type("{_NSRect={_NSPoint=ff}{_NSSize=ff}}");
    return type;
}

inline ArchiveValue text(const QString &s)
{
    // Always passes true, unlike the attached-file names below, which call ArchiveValue::string
    // without it.
    return ArchiveValue::string(s, true);
}

inline ArchiveValue array(const QList<ArchiveValue> &items)
{
    // Every array in these files is built with the flag set to true.
    return ArchiveValue(ArchiveObject::makeArray(items, true));
}

inline ArchiveValue rectObject(const QRectF &rect)
{
    // An NSRectObject holds exactly one value, the rect, tagged with rectType().
    ArchiveObjectPtr o = ArchiveObject::makeCustom(QStringLiteral("NSRectObject"));
    o->appendValue(rectType(), ArchiveValue::rect(rect));
    return ArchiveValue(o);
}

// What an old version wrote for a task, value after value.
inline ArchiveObjectPtr unkeyedTask(KPRessourceEncoder &records, const KPTask &t)
{
    // The collections are built first, then the values are appended in a fixed sequence: ten
    // object values, five ints, two chars, two points and one int. The reader knows each field
    // only by its position, so reordering or dropping an append shifts every later field. The two
    // points and the final 7 are fixed values that unkeyedOldFile reads back.
    ArchiveObjectPtr o = ArchiveObject::makeCustom(QStringLiteral("KPTask"));
    QList<ArchiveValue> ressources, positions, rects, documents;
    for (const KPRessourceRecordPtr &r : t.taskRessources())
        ressources.append(records.encode(r));
    for (int p : t.taskPositions())
        positions.append(ArchiveValue::intNumber(p, 'i'));
    for (const NSRectObject &r : t.taskRects())
        rects.append(rectObject(QRectF(r.rect().x, r.rect().y, r.rect().width, r.rect().height)));
    for (const QString &d : t.taskAttachedFiles())
        documents.append(ArchiveValue::string(d));
    o->appendValue("@", ArchiveValue::date(t.taskBeginDate()));
    o->appendValue("@", ArchiveValue::date(t.taskEndDate()));
    o->appendValue("@", array(ressources));
    o->appendValue("@", array(positions));
    o->appendValue("@", array(rects));
    o->appendValue("@", text(t.taskName()));
    o->appendValue("@", text(t.taskNotes()));
    // A task without colour writes an empty ArchiveValue in the colour slot, so the later values
    // keep their positions.
    o->appendValue("@", t.taskColor() ? ArchiveValue::color(*t.taskColor()) : ArchiveValue());
    o->appendValue("@", ArchiveValue::textAttributes(t.taskNameAttributes()));
    o->appendValue("@", array(documents));
    o->appendValue("i", ArchiveValue::integer(t.duration(), 'i'));
    o->appendValue("i", ArchiveValue::integer(t.taskCompletion(), 'i'));
    o->appendValue("i", ArchiveValue::integer(t.taskStyle(), 'i'));
    o->appendValue("i", ArchiveValue::integer(t.displayPriority(), 'i'));
    // The task type is written as a plain int, its enum's numeric value.
    o->appendValue("i", ArchiveValue::integer(t.type(), 'i'));
    o->appendValue("c", ArchiveValue::integer(t.isLocked(), 'c'));
    o->appendValue("c", ArchiveValue::integer(t.isPartOfCriticalPath(), 'c'));
    // The first point, 1.5, 2, is expected back as the first task's startPoint.
    o->appendValue("{_NSPoint=ff}", ArchiveValue::point(QPointF(1.5, 2)));
    o->appendValue("{_NSPoint=ff}", ArchiveValue::point(QPointF(3, 4.5)));
    // Expected back as the first task's taskTooltipTag.
    o->appendValue("i", ArchiveValue::integer(7, 'i'));
    return o;
}

// Where the project object stops. AfterDotMac writes the shared, web and .Mac flags; AfterShared
// stops after the shared flag.
enum class UnkeyedEnd
{
    AfterDotMac,
    AfterShared,
};

// The project as an old version wrote it, without keys; `end` says whether
// the file still has the web and .Mac flags.
inline QByteArray unkeyedProjectFile(const KPProject &p, UnkeyedEnd end = UnkeyedEnd::AfterDotMac)
{
    // One encoder for the whole file, passed into each unkeyedTask call as well.
    KPRessourceEncoder records;
    ArchiveObjectPtr o = ArchiveObject::makeCustom(QStringLiteral("KPProject"));
    o->appendValue("@", text(p.saveName()));
    o->appendValue("@", text(p.projectName()));
    o->appendValue("@", text(p.projectComment()));
    o->appendValue("@", ArchiveValue::date(p.projectBeginDate()));
    o->appendValue("@", ArchiveValue::date(p.projectEndDate()));
    o->appendValue("@", text(p.projectPassword()));
    o->appendValue("@", p.projectColor() ? ArchiveValue::color(*p.projectColor()) : ArchiveValue());
    o->appendValue("@", records.encode(p.nobody()));
    o->appendValue("@", records.encodeTree(p.ressources()));
    // Maps each task to the object written for it, so a link points at the very object in the task
    // list. A task not in the project gives a null pointer from value().
    QHash<const KPTask *, ArchiveObjectPtr> tasks;
    QList<ArchiveValue> taskValues;
    for (const KPTaskPtr &t : p.projectTasks()) {
        tasks.insert(t.get(), unkeyedTask(records, *t));
        taskValues.append(ArchiveValue(tasks.value(t.get())));
    }
    o->appendValue("@", array(taskValues));
    QList<ArchiveValue> links;
    for (const KPDependencyPtr &d : p.projectDependencies()) {
        ArchiveObjectPtr l = ArchiveObject::makeCustom(QStringLiteral("KPDependency"));
        l->appendValue("@", ArchiveValue(tasks.value(d->dependencyPrecedingTask().get())));
        l->appendValue("@", ArchiveValue(tasks.value(d->dependencyFollowingTask().get())));
        l->appendValue("@", records.encode(d->precedingTaskRessource()));
        l->appendValue("@", records.encode(d->followingTaskRessource()));
        l->appendValue("c", ArchiveValue::integer(d->isPartOfCriticalPath(), 'c'));
        l->appendValue("c", ArchiveValue::integer(d->isSelected(), 'c'));
        // Fixed points; unkeyedOldFile expects the second, 7, 8, as the first link's endPoint.
        l->appendValue("{_NSPoint=ff}", ArchiveValue::point(QPointF(5, 6)));
        l->appendValue("{_NSPoint=ff}", ArchiveValue::point(QPointF(7, 8)));
        links.append(ArchiveValue(l));
    }
    o->appendValue("@", array(links));
    QList<ArchiveValue> alerts;
    for (const KPAlertPtr &a : p.projectAlerts()) {
        ArchiveObjectPtr al = ArchiveObject::makeCustom(QStringLiteral("KPAlert"));
        al->appendValue("@", text(a->alertName()));
        al->appendValue("@", text(a->alertComment()));
        al->appendValue("@", ArchiveValue::date(a->alertStartHour()));
        al->appendValue("@", ArchiveValue::date(a->alertEndHour()));
        alerts.append(ArchiveValue(al));
    }
    o->appendValue("@", array(alerts));
    QList<ArchiveValue> documents;
    for (const QString &d : p.projectAttachedFiles())
        documents.append(ArchiveValue::string(d));
    o->appendValue("@", array(documents));
    const auto attributes = [](const std::optional<KPTextAttributes> &a) {
        return a ? ArchiveValue::textAttributes(*a) : ArchiveValue();
    };
    o->appendValue("@", attributes(p.projectNameAttributes()));
    o->appendValue("@", attributes(p.projectDescriptionAttributes()));
    // An absent cost leaves an empty slot; a set one is written as a real number with the 'f'
    // type.
    o->appendValue("@", p.projectCost() ? ArchiveValue::realNumber(*p.projectCost(), 'f')
                                        : ArchiveValue());
    // A null symbol writes an empty value, while an empty but non-null one writes an empty string,
    // so the two cases stay apart.
    o->appendValue("@", p.currencySymbol().isNull() ? ArchiveValue()
                                                    : ArchiveValue::string(p.currencySymbol()));
    // Header box 0, 0, 300, 40 and body box 0, 40, 300, 200, read back as projectHeaderBoxRect and
    // projectBodyBoxRect.
    o->appendValue(rectType(), ArchiveValue::rect(QRectF(0, 0, 300, 40)));
    o->appendValue(rectType(), ArchiveValue::rect(QRectF(0, 40, 300, 200)));
    o->appendValue("c", ArchiveValue::integer(p.shared(), 'c'));
    // The web and .Mac flags are the last two values; AfterShared leaves them out, so its file
    // ends with the shared flag.
    if (end == UnkeyedEnd::AfterDotMac) {
        o->appendValue("c", ArchiveValue::integer(p.web(), 'c'));
        o->appendValue("c", ArchiveValue::integer(p.canSynchWithDotMac(), 'c'));
    }
    const KPResult<QByteArray> bytes = TypedStreamArchiver::archive(ArchiveValue(o));
    // A failed archive gives empty bytes, which the tests check with isEmpty.
    return bytes ? *bytes : QByteArray();
}

} // namespace fixture
