/*
 * Parses the program's command line and runs its headless commands: describing a project as JSON,
 * reporting resource load over several projects, converting between file formats and importing old
 * files. parse() checks the option combinations and file kinds and returns a Mode; run() reads the
 * parser state that parse() left, so it must come after a parse() that returned Mode::Command.
 * run() builds a private copy of the preferences and a calendar over it, then hands them to a
 * Session, whose load() picks a reader by extension and whose write() picks a writer. JSON and
 * written paths go to the output device, warnings and errors to the error device, each error line
 * prefixed with the program name.
 */
#include "app/commandline.h"

#include "exchange/exportfile.h"
#include "exchange/importprojectfile.h"
#include "exchange/legacyimport.h"
#include "ganttlayout/kpressourcesload.h"
#include "model/kpdefaults.h"
#include "model/kpproject.h"
#include "model/kpprojectfile.h"
#include "model/kpressourcewalk.h"
#include "model/kpstartup.h"
#include "platform/kpcurrencyformatter.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpreport.h"
#include "scheduling/kpscheduling.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kProgram = QStringLiteral("keplan-project");

// The kind comes from the extension alone; the file's contents are never looked at here.
enum class InputKind
{
    Project,
    Legacy,
    Imported,
    Unknown
};

InputKind inputKind(const QString &path)
{
    // The suffix is lowercased and taken after the last dot, so "Plan.KPP" counts as a project and
    // "a.b.kpm" as a legacy file.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Home projects are project files under another name.
    if (suffix == u"kpp" || suffix == u"hpx")
        return InputKind::Project;
    if (suffix == u"kpm" || suffix == u"hpf")
        return InputKind::Legacy;
    if (suffix == u"xml" || suffix == u"mpx")
        return InputKind::Imported;
    return InputKind::Unknown;
}

bool knownOutput(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // kpp and tsv are handled by Session::write() itself; every other accepted suffix goes to
    // exportProjectFile().
    return suffix == u"kpp" || suffix == u"ics" || suffix == u"txt" || suffix == u"xml" ||
           suffix == u"tsv";
}

void writeLine(QIODevice &device, const QString &line)
{
    // Each line is encoded as UTF-8 with a newline appended.
    device.write((line + u'\n').toUtf8());
}

// The preferences a command works with: a private copy of the user's store
// (or of the given one), completed with the defaults the application would
// write at its first start. Nothing reaches the user's store: the first-launch
// set, the library and the first-time window belong to the application's own
// first start, and a command's link style or date format changes stay with it.
class WorkingPreferences
{
public:
    WorkingPreferences(const Preferences *source, const KPEnvironment &environment)
    {
        // The store file lives in the temporary folder, so it disappears with this object.
        m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs.plist")));
        // A given store is copied; without one the user's file is read if present, else the copy
        // starts empty.
        const QVariantMap values = source ? source->dictionaryRepresentation() : userValues();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_prefs->setObject(it.key(), it.value());
        Preferences &prefs = *m_prefs;
        KPDefaults::ensureCurrencyDefaults(prefs, KPStartup::systemCurrencySymbol());
        KPDefaults::ensureTimeFormat(prefs);
        // The first-launch flag is read from the copy, so a user who never started the application
        // gets the first-launch defaults and any old preferences, but only in the copy.
        if (!prefs.boolForKey(QStringLiteral("KPFirstLaunchDone"))) {
            KPDefaults::createPrefs(prefs, environment);
            if (const auto old = KPDefaults::readOldPreferences(environment.oldPreferencesPath()))
                KPDefaults::importOldKeplanPrefs(prefs, *old);
        }
        // The date format is ensured last, after any first-launch values are in place.
        KPDefaults::ensureDateFormat(prefs);
    }

    Preferences &prefs() { return *m_prefs; }

private:
    // Read only when the file exists: opening the store would make its folder.
    static QVariantMap userValues()
    {
        const QString path = Preferences::defaultFilePath();
        if (!QFileInfo::exists(path))
            return {};
        const Preferences user(path);
        return user.dictionaryRepresentation();
    }

    // Declared before m_prefs, so the folder is destroyed after the store that writes into it.
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs;
};

// Always four digits of year, so that readers of the JSON can parse it.
QJsonValue dateValue(const CalendarDate &date)
{
    // An invalid date becomes JSON null; %04d pads a year below 1000 with zeros to four digits.
    if (!date.isValid())
        return QJsonValue(QJsonValue::Null);
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", date.year(), date.month(), date.day(),
                             date.hour(), date.minute(), date.second());
}

QJsonValue nameValue(const KPRessourceRecordPtr &record)
{
    // A missing resource record gives null rather than an empty name.
    return record ? QJsonValue(record->name()) : QJsonValue(QJsonValue::Null);
}

// Every resource with the path of its groups from the root, depth-first,
// each once.
QJsonArray collectResources(const KPRessourceList &tree)
{
    QJsonArray out;
    // Keyed by the raw pointer: a record reached a second time, for instance a group shared by two
    // parents, is skipped with all its members, so each resource appears once.
    QSet<const KPRessourceRecord *> seen;
    // The names of the groups above the record visited, one per depth.
    QStringList groups;
    KPRessourceWalk::walk(tree, [&](const auto &visit) {
        const KPRessourceRecordPtr &record = visit.record;
        if (seen.contains(record.get()))
            return KPRessourceWalk::Step::SkipMembers;
        seen.insert(record.get());
        // A record at depth d keeps only the first d group names. Example: after a leaf under
        // groups A and B (depth 2), a record at depth 1 cuts the list back to A, so its path reads
        // "A" and not "A/B".
        groups.resize(visit.depth);
        // A record with members is a group: it is not listed itself, only its name goes on the
        // path of what lies below it.
        if (record->childs()) {
            groups.append(record->name());
            return KPRessourceWalk::Step::Continue;
        }
        out.append(QJsonObject{{QStringLiteral("name"), record->name()},
                               {QStringLiteral("cost"), record->cost()},
                               {QStringLiteral("group"), groups.join(u'/')}});
        return KPRessourceWalk::Step::Continue;
    });
    return out;
}

QJsonObject projectInfo(const KPProject &project, bool scheduled)
{
    QJsonObject info;
    info.insert(QStringLiteral("name"), project.projectName());
    info.insert(QStringLiteral("comment"), project.projectComment());
    info.insert(QStringLiteral("begin"), dateValue(project.projectBeginDate()));
    info.insert(QStringLiteral("end"), dateValue(project.projectEndDate()));
    // A project without a budget gives null rather than zero.
    info.insert(QStringLiteral("budget"), project.projectCost() ? QJsonValue(*project.projectCost())
                                                                : QJsonValue(QJsonValue::Null));
    info.insert(QStringLiteral("currencySymbol"), project.currencySymbol());
    // Only whether a password is set is reported; the password itself is never printed.
    info.insert(QStringLiteral("protected"), !project.projectPassword().isEmpty());

    info.insert(QStringLiteral("resources"),
                collectResources(project.ressources().ressourcesTree()));

    // Maps each task to its position in the task list, so links can name tasks by index; the size
    // is read before the insert, giving 0, 1, 2 and so on.
    QHash<const KPTask *, int> indexes;
    QJsonArray tasks;
    for (const KPTaskPtr &task : project.projectTasks()) {
        indexes.insert(task.get(), int(indexes.size()));
        QJsonArray names;
        for (const KPRessourceRecordPtr &record : task->taskRessources())
            names.append(nameValue(record));
        QJsonObject t{{QStringLiteral("name"), task->taskName()},
                      {QStringLiteral("type"), task->type()},
                      {QStringLiteral("begin"), dateValue(task->taskBeginDate())},
                      {QStringLiteral("end"), dateValue(task->taskEndDate())},
                      {QStringLiteral("duration"), task->duration()},
                      {QStringLiteral("completion"), task->taskCompletion()},
                      {QStringLiteral("locked"), task->isLocked()},
                      {QStringLiteral("resources"), names},
                      {QStringLiteral("critical"), task->isPartOfCriticalPath()}};
        // These values are only filled in after info() has scheduled the project.
        if (scheduled) {
            t.insert(QStringLiteral("earliest"), dateValue(task->earliestDate()));
            t.insert(QStringLiteral("latest"), dateValue(task->latestDate()));
            t.insert(QStringLiteral("pertLevel"), task->pertLevel());
            t.insert(QStringLiteral("pertPosition"), task->pertPosition());
            t.insert(QStringLiteral("margin"), task->margin());
        }
        tasks.append(t);
    }
    info.insert(QStringLiteral("tasks"), tasks);

    // A link whose task is not in the project's task list, or has none, gets null instead of an
    // index.
    const auto index = [&](const KPTaskPtr &task) {
        const auto it = indexes.constFind(task.get());
        return it == indexes.constEnd() ? QJsonValue(QJsonValue::Null) : QJsonValue(*it);
    };
    QJsonArray links;
    for (const KPDependencyPtr &d : project.projectDependencies()) {
        links.append(
            QJsonObject{{QStringLiteral("from"), index(d->dependencyPrecedingTask())},
                        {QStringLiteral("to"), index(d->dependencyFollowingTask())},
                        {QStringLiteral("fromResource"), nameValue(d->precedingTaskRessource())},
                        {QStringLiteral("toResource"), nameValue(d->followingTaskRessource())},
                        {QStringLiteral("style"), d->style()},
                        {QStringLiteral("critical"), d->isPartOfCriticalPath()}});
    }
    info.insert(QStringLiteral("links"), links);

    QJsonArray alerts;
    for (const KPAlertPtr &a : project.projectAlerts()) {
        alerts.append(QJsonObject{{QStringLiteral("name"), a->alertName()},
                                  {QStringLiteral("comment"), a->alertComment()},
                                  {QStringLiteral("start"), dateValue(a->alertStartHour())},
                                  {QStringLiteral("end"), dateValue(a->alertEndHour())}});
    }
    info.insert(QStringLiteral("alerts"), alerts);
    return info;
}

// The load of the resources over the projects, as the load view gathers it.
QJsonObject loadInfo(const QList<KPProject *> &projects, const KPCalendar &calendar)
{
    QJsonArray projectList;
    for (const KPProject *project : projects)
        projectList.append(QJsonObject{{QStringLiteral("name"), project->projectName()},
                                       {QStringLiteral("file"), project->saveName()}});
    // The load is computed the same way for the view and for this output; the JSON only copies it
    // out.
    const KPRessourcesLoad load = KPRessourcesLoad::gather(projects, calendar);
    QJsonArray resources;
    for (const KPRessourceLoadEntry &entry : load.ressourcesUsedInfos) {
        // A resource with no row among the sorted names is left out of the output.
        const int row = load.rowOfName(entry.name);
        if (row < 0)
            continue; // no row to draw it in
        QJsonArray periods;
        for (const KPRessourcesBusyInfos &period : entry.periods) {
            QJsonArray groups;
            for (const KPProjectTasksGroup &group : period.organizedRessourcesInfos()) {
                QJsonArray tasks;
                for (int index : group.taskIndexes)
                    tasks.append(index);
                // The project number is its position in the "projects" array, which follows the
                // order of the files given.
                groups.append(QJsonObject{{QStringLiteral("project"), group.projectIndex},
                                          {QStringLiteral("tasks"), tasks}});
            }
            periods.append(QJsonObject{{QStringLiteral("begin"), dateValue(period.beginDate())},
                                       {QStringLiteral("end"), dateValue(period.endDate())},
                                       {QStringLiteral("count"), int(period.projects().size())},
                                       {QStringLiteral("tooltip"), period.toolTip()},
                                       {QStringLiteral("groups"), groups}});
        }
        resources.append(QJsonObject{{QStringLiteral("name"), entry.name},
                                     {QStringLiteral("row"), row},
                                     {QStringLiteral("periods"), periods}});
    }
    return QJsonObject{
        {QStringLiteral("projects"), projectList},
        {QStringLiteral("names"), QJsonArray::fromStringList(load.allProjetsRessources)},
        {QStringLiteral("resources"), resources}};
}

// One command's work with its streams and settings.
class Session
{
    // Translations of the messages below share the KPCommandLine context with the help texts.
    Q_DECLARE_TR_FUNCTIONS(KPCommandLine)

public:
    // Every reference is kept, not copied: the devices, preferences and calendar must outlive the
    // session, as the locals of run() do.
    Session(QIODevice &in, QIODevice &out, QIODevice &err, Preferences &prefs, KPCalendar &calendar,
            bool passwordOnStdin)
        : m_in(in)
        , m_out(out)
        , m_err(err)
        , m_prefs(prefs)
        , m_calendar(calendar)
        , m_passwordOnStdin(passwordOnStdin)
    {
        // Headless: no undo snapshots, no date rules beyond storing.
        m_context.preferences = &prefs;
        m_context.calendar = &calendar;
        // Default services: the import runs without the application's window-side services.
        m_context.services = KPProjectServices();
        // Imported projects take the user's currency, as in the application.
        m_formatter = std::make_shared<KPCurrencyFormatter>();
        updateCurrentFormatter(*m_formatter, prefs);
        m_context.currencySymbol = prefs.stringForKey(QStringLiteral("currency symbol"));
        m_context.formatter = m_formatter;
    }

    // --resource NAME and --own-xml of --convert.
    void setExportChoices(const QString &ressourceName, bool ownXml)
    {
        m_ressourceName = ressourceName;
        m_ownXml = ownXml;
    }

    int info(const QString &path, bool scheduled);
    int infoLoad(const QStringList &paths);
    int convert(const QString &in, const QString &out);
    int importLegacy(const QString &path);

private:
    // On any failure projects stays empty; on success it holds at least one project, which lets
    // callers take front() without a check.
    struct Loaded
    {
        std::vector<std::unique_ptr<KPProject>> projects;
        int status = KPCommandLine::kSuccess;
    };

    Loaded load(const QString &path);
    bool unlock(const KPProject &project, const QString &path);
    // Returns kFileError so a caller can hand the result straight back as the exit status.
    int cannotRead(const QString &path, const QString &why)
    {
        writeLine(m_err, tr("%1: cannot read %2: %3").arg(kProgram, path, why));
        return KPCommandLine::kFileError;
    }
    int cannotWrite(const QString &path, const QString &why)
    {
        writeLine(m_err, tr("%1: cannot write %2: %3").arg(kProgram, path, why));
        return KPCommandLine::kFileError;
    }
    void warn(const QString &text) { writeLine(m_err, kProgram + u": " + text); }
    KPResult<void> write(KPProject &project, const QString &path);

    QIODevice &m_in;
    QIODevice &m_out;
    QIODevice &m_err;
    Preferences &m_prefs;
    KPCalendar &m_calendar;
    bool m_passwordOnStdin;
    QString m_ressourceName;
    bool m_ownXml = false;
    // Read once per session: with several protected files, the one stdin line is tried on each of
    // them.
    std::optional<QString> m_password;
    std::shared_ptr<KPCurrencyFormatter> m_formatter;
    KPImportContext m_context;
};

bool Session::unlock(const KPProject &project, const QString &path)
{
    // An unprotected project needs no password and never reads stdin.
    if (project.projectPassword().isEmpty())
        return true;
    if (!m_passwordOnStdin) {
        cannotRead(path, tr("the project is protected by a password (give it with "
                            "--password-stdin)"));
        return false;
    }
    if (!m_password) {
        // The first line; a password never comes from the arguments, where
        // other users could see it.
        QByteArray line = m_in.readLine(64 * 1024);
        // Both LF and CRLF line ends are stripped, so a password typed on either platform matches.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        m_password = QString::fromUtf8(line);
    }
    if (!KPProjectFile::passwordAccepted(project, *m_password)) {
        cannotRead(path, tr("wrong password"));
        return false;
    }
    return true;
}

Session::Loaded Session::load(const QString &path)
{
    Loaded loaded;
    switch (inputKind(path)) {
    case InputKind::Project: {
        KPProjectFile::ReadOptions options;
        options.services = KPProjectServices();
        options.preferences = &m_prefs;
        // The project is read with the working days of the copied preferences.
        options.workingDays = m_calendar.workingDays();
        KPProjectFile::ReadResult read = KPProjectFile::read(path, options);
        if (!read.ok()) {
            loaded.status = cannotRead(path, read.error);
            return loaded;
        }
        // The file is read in full first, then refused if it is protected and the password is
        // wrong.
        if (!unlock(*read.project, path)) {
            loaded.status = KPCommandLine::kFileError;
            return loaded;
        }
        // The absolute path becomes the save name, so the "file" of the load output is absolute.
        read.project->setSaveName(QFileInfo(path).absoluteFilePath());
        loaded.projects.push_back(std::move(read.project));
        return loaded;
    }
    case InputKind::Legacy: {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            loaded.status = cannotRead(path, file.errorString());
            return loaded;
        }
        // Old files are converted from their bytes, and one file may yield several projects.
        importclass importer(m_context);
        importclass::Result result = importer.convert(file.readAll(), path);
        if (!result.ok()) {
            loaded.status = cannotRead(path, result.error);
            return loaded;
        }
        // A readable file with no project is treated as a read error.
        if (result.projects.empty()) {
            loaded.status = cannotRead(path, tr("the file holds no project"));
            return loaded;
        }
        for (importclass::Converted &converted : result.projects) {
            for (const QString &warning : std::as_const(converted.warnings))
                warn(warning);
            loaded.projects.push_back(std::move(converted.project));
        }
        return loaded;
    }
    case InputKind::Imported: {
        KPResult<KPImportedProject> imported = importProjectFile(path, m_context);
        if (!imported.ok()) {
            loaded.status = cannotRead(path, imported.error());
            return loaded;
        }
        // Standard error: the output may be the JSON of --info.
        warn(QFileInfo(path).fileName() + u": " + importSummary(imported.value()));
        loaded.projects.push_back(std::move(imported.value().project));
        return loaded;
    }
    // An unknown kind gives the usage status without writing any message; parse() already refuses
    // such inputs for info and convert.
    case InputKind::Unknown:
        break;
    }
    loaded.status = KPCommandLine::kUsageError;
    return loaded;
}

KPResult<void> Session::write(KPProject &project, const QString &path)
{
    // Saving as kpp changes the project's save name before writing, as Save As does.
    if (QFileInfo(path).suffix().toLower() == u"kpp") {
        // As "Save As" does: the file knows where it lives.
        project.setSaveName(QFileInfo(path).absoluteFilePath());
        return KPProjectFile::write(project, path);
    }
    if (QFileInfo(path).suffix().toLower() == u"tsv") {
        // Margins are computed on the project before the report text is written.
        KPScheduling::calcMargins(project, m_calendar);
        return KPReport::writeText(project, path);
    }
    KPExportOptions options;
    options.ressourceName = m_ressourceName;
    options.ownXml = m_ownXml;
    // This key is always present, since WorkingPreferences ensures the date format last.
    options.dateFormat = m_prefs.stringForKey(QStringLiteral("user default date format"));
    options.mspdi.activeDays = m_calendar.activeDays();
    options.mspdi.closedDays = m_calendar.closedDays();
    return exportProjectFile(project, path, options);
}

int Session::info(const QString &path, bool scheduled)
{
    Loaded loaded = load(path);
    if (loaded.status != KPCommandLine::kSuccess)
        return loaded.status;
    // Safe because a successful load holds at least one project; only the first is described.
    KPProject &project = *loaded.projects.front();
    if (loaded.projects.size() > 1)
        warn(tr("%1 holds %2 projects; this describes the first")
                 .arg(path)
                 .arg(loaded.projects.size()));
    // Scheduling changes the project in memory before the JSON is built, so the extra fields have
    // values.
    if (scheduled)
        KPScheduling::scheduleProject(project, m_calendar);
    m_out.write(QJsonDocument(projectInfo(project, scheduled)).toJson(QJsonDocument::Indented));
    return KPCommandLine::kSuccess;
}

int Session::infoLoad(const QStringList &paths)
{
    // Each file is a project of its own, even the same file twice.
    std::vector<std::unique_ptr<KPProject>> owned;
    QList<KPProject *> projects;
    for (const QString &path : paths) {
        Loaded loaded = load(path);
        // The first file that fails stops the command, and nothing is printed on the output.
        if (loaded.status != KPCommandLine::kSuccess)
            return loaded.status;
        for (std::unique_ptr<KPProject> &project : loaded.projects) {
            // Projects from an old file may have no save name; they take the input's path, so
            // several projects from one file share it.
            if (project->saveName().isEmpty())
                project->setSaveName(QFileInfo(path).absoluteFilePath());
            projects.append(project.get());
            owned.push_back(std::move(project));
        }
    }
    m_out.write(QJsonDocument(loadInfo(projects, m_calendar)).toJson(QJsonDocument::Indented));
    return KPCommandLine::kSuccess;
}

int Session::convert(const QString &in, const QString &out)
{
    Loaded loaded = load(in);
    if (loaded.status != KPCommandLine::kSuccess)
        return loaded.status;
    // The first project goes to OUT; a failed write stops the command before any other project is
    // written.
    if (const KPResult<void> written = write(*loaded.projects.front(), out); !written)
        return cannotWrite(out, written.error());
    // An old file may hold several projects: the others go beside the
    // output, named after them, never over an existing file.
    const QString folder = QFileInfo(out).absolutePath();
    const QString extension = QFileInfo(out).suffix();
    // Example: OUT "dir/plan.ics" and a second project "Site" give "dir/Site.ics"; if that exists,
    // "dir/Site 2.ics", then "Site 3.ics" and so on.
    for (size_t i = 1; i < loaded.projects.size(); ++i) {
        KPProject &project = *loaded.projects[i];
        const QString name = importclass::safeFileName(project.projectName());
        const QDir dir(folder);
        QString path = dir.filePath(name + u'.' + extension);
        // A dangling symbolic link is reported as not existing, so isSymLink() also counts it as
        // taken.
        for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
            path = dir.filePath(name + u' ' + QString::number(n) + u'.' + extension);
        // A failed write stops here; the files already written stay, and their paths were already
        // printed.
        if (const KPResult<void> written = write(project, path); !written)
            return cannotWrite(path, written.error());
        writeLine(m_out, path);
    }
    return KPCommandLine::kSuccess;
}

int Session::importLegacy(const QString &path)
{
    // The importer writes the project files itself; this only reports what it did.
    importclass importer(m_context);
    importclass::Result result = importer.import(path);
    for (const importclass::Converted &converted : result.projects) {
        for (const QString &warning : converted.warnings)
            warn(warning);
        // A path is printed for every project written, even when a later one failed.
        if (!converted.path.isEmpty())
            writeLine(m_out, converted.path);
    }
    if (!result.ok()) {
        // Unreadable: nothing was written; else the first project that could
        // not be written stopped it.
        const bool wroteAny = !result.projects.empty() && !result.projects.front().path.isEmpty();
        return result.projects.empty() || !wroteAny ? cannotRead(path, result.error)
                                                    : cannotWrite(path, result.error);
    }
    return KPCommandLine::kSuccess;
}

} // namespace

// The help texts document the JSON layout each command prints.
KPCommandLine::KPCommandLine()
    : m_info(QStringLiteral("info"),
             tr("Prints one JSON object describing the project in FILE: \"name\", \"comment\", "
                "\"begin\", \"end\", \"budget\", \"currencySymbol\", \"protected\", "
                "\"resources\" ({\"name\", \"cost\", \"group\"}: the path of group names from "
                "the root, joined with \"/\"), \"tasks\" in list order ({\"name\", \"type\" (0 "
                "task, 1 process, 4 milestone), \"begin\", \"end\", \"duration\" (working days "
                "minus one), \"completion\", \"locked\", \"resources\", \"critical\"}), "
                "\"links\" ({\"from\", \"to\" (task indexes), \"fromResource\", "
                "\"toResource\", \"style\", \"critical\"}) and \"alerts\" ({\"name\", "
                "\"comment\", \"start\", \"end\"}). Dates are local times "
                "YYYY-MM-DDTHH:MM:SS, or null."))
    , m_schedule(QStringLiteral("schedule"),
                 tr("With --info: first computes the critical path, the PERT values, the "
                    "earliest and latest dates and the margins, and adds \"earliest\", "
                    "\"latest\", \"pertLevel\", \"pertPosition\" and \"margin\" to each task."))
    , m_load(QStringLiteral("load"),
             tr("With --info: takes one or more FILEs, each opened as a project of its own in "
                "the order given, and prints the load of their resources instead: "
                "\"projects\" ({\"name\", \"file\"}), \"names\" (every resource name, "
                "sorted), \"resources\" ({\"name\", \"row\" (index in \"names\"), "
                "\"periods\": {\"begin\", \"end\" (inclusive), \"count\", \"tooltip\", "
                "\"groups\": {\"project\" (index in \"projects\"), \"tasks\" (task "
                "indexes)}})."))
    , m_convert(QStringLiteral("convert"),
                tr("Converts IN to OUT by their extensions. IN: .kpp, the previous version's "
                   ".kpm and .hpf, Microsoft Project .xml, .mpx. OUT: .kpp, .ics (iCalendar), "
                   ".txt (text summary), .xml (Microsoft Project XML), .tsv (the project "
                   "report as tab-separated text). An old file holding "
                   "several projects: the first goes to OUT, the others beside it, named "
                   "after them (their paths are printed)."))
    , m_importLegacy(QStringLiteral("import-legacy"),
                     tr("Converts every project of the previous version's file FILE (.kpm, "
                        ".hpf) into a project file beside it, named after the project and never "
                        "over an existing file, and prints the paths written."))
    , m_resource(QStringLiteral("resource"),
                 tr("With --convert to .ics: only the tasks of the resource NAME."),
                 QStringLiteral("NAME"))
    , m_ownXml(QStringLiteral("own-xml"),
               tr("With --convert to .xml: the program's own XML document instead of "
                  "Microsoft Project XML."))
    , m_passwordStdin(QStringLiteral("password-stdin"),
                      tr("Reads the password of a protected project from the first line of "
                         "standard input. Without it a protected project cannot be read."))
    , m_help({QStringLiteral("h"), QStringLiteral("help")}, tr("Displays this help."))
    , m_version({QStringLiteral("v"), QStringLiteral("version")},
                tr("Displays version information."))
{
    m_parser.setApplicationDescription(
        tr("Keplan Project, a project planner.\n\n"
           "Without a command it opens its window, with the FILEs given. The commands work "
           "without a window, with the user's preferences (working week, closed days, date "
           "format) as the application uses them.\n\n"
           "Exit status: 0 success; 1 an input could not be read or an output could not be "
           "written (standard error says which and why); 2 wrong usage."));
    // With this mode "-info" is read as "--info"; single-letter options such as "-h" still work.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addOption(m_help);
    m_parser.addOption(m_version);
    m_parser.addOption(m_info);
    m_parser.addOption(m_schedule);
    m_parser.addOption(m_load);
    m_parser.addOption(m_convert);
    m_parser.addOption(m_importLegacy);
    m_parser.addOption(m_resource);
    m_parser.addOption(m_ownXml);
    m_parser.addOption(m_passwordStdin);
    m_parser.addPositionalArgument(QStringLiteral("files"),
                                   tr("Projects to open; the FILE, or IN and OUT, of a command."),
                                   QStringLiteral("[FILE...]"));
}

KPCommandLine::Mode KPCommandLine::parse(const QStringList &arguments)
{
    m_usageError.clear();
    // Parser errors come first, then help and version, which win over any other option given with
    // them.
    if (!m_parser.parse(arguments)) {
        m_usageError = m_parser.errorText();
        return Mode::UsageError;
    }
    if (m_parser.isSet(m_help))
        return Mode::Help;
    if (m_parser.isSet(m_version))
        return Mode::Version;
    const bool info = m_parser.isSet(m_info);
    const bool convert = m_parser.isSet(m_convert);
    const bool legacy = m_parser.isSet(m_importLegacy);
    // Counts the commands given; more than one is refused just below.
    const qsizetype commands = int(info) + int(convert) + int(legacy);
    const qsizetype files = m_parser.positionalArguments().size();
    const auto refuse = [this](const QString &why) {
        m_usageError = why;
        return Mode::UsageError;
    };
    if (commands > 1)
        return refuse(tr("--info, --convert and --import-legacy cannot be combined"));
    if (m_parser.isSet(m_schedule) && !info)
        return refuse(tr("--schedule goes with --info"));
    const bool load = m_parser.isSet(m_load);
    if (load && !info)
        return refuse(tr("--load goes with --info"));
    if (load && m_parser.isSet(m_schedule))
        return refuse(tr("--schedule and --load cannot be combined"));
    if (m_parser.isSet(m_passwordStdin) && !info && !convert)
        return refuse(tr("--password-stdin goes with --info or --convert"));
    // The second positional argument, lowercased; empty when there are fewer than two.
    const QString output = m_parser.positionalArguments().value(1).toLower();
    if (m_parser.isSet(m_resource) && !(convert && output.endsWith(u".ics")))
        return refuse(tr("--resource goes with --convert to an .ics file"));
    if (m_parser.isSet(m_ownXml) && !(convert && output.endsWith(u".xml")))
        return refuse(tr("--own-xml goes with --convert to an .xml file"));
    // No command means the window opens with the files; modifiers given without a command were
    // already refused above.
    if (commands == 0)
        return Mode::Gui;
    if (info && !load && files != 1)
        return refuse(tr("--info takes one FILE"));
    if (load && files < 1)
        return refuse(tr("--info --load takes one or more FILEs"));
    if (legacy && files != 1)
        return refuse(tr("--import-legacy takes one FILE"));
    if (convert && files != 2)
        return refuse(tr("--convert takes IN and OUT"));
    const QStringList paths = m_parser.positionalArguments();
    // With --load every file is checked; otherwise only the first, since convert's OUT is checked
    // by knownOutput() below.
    for (const QString &path : load ? paths : paths.mid(0, 1)) {
        if ((info || convert) && inputKind(path) == InputKind::Unknown)
            return refuse(tr("%1: unknown input type (.kpp, .kpm, .hpf, .xml or .mpx)").arg(path));
    }
    if (legacy && inputKind(paths[0]) != InputKind::Legacy)
        return refuse(tr("%1: not a file of the previous version (.kpm or .hpf)").arg(paths[0]));
    if (convert && !knownOutput(paths[1]))
        return refuse(tr("%1: unknown output type (.kpp, .ics, .txt, .xml or .tsv)").arg(paths[1]));
    return Mode::Command;
}

QString KPCommandLine::helpText() const
{
    return m_parser.helpText();
}

QString KPCommandLine::versionText() const
{
    return QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion();
}

// Relies on parse() having returned Mode::Command: the paths are indexed without a count check.
int KPCommandLine::run(QIODevice &in, QIODevice &out, QIODevice &err, const Preferences *source,
                       const KPEnvironment &environment)
{
    WorkingPreferences working(source, environment);
    Preferences *preferences = &working.prefs();
    // The calendar reads the working week and closed days from the private copy, not from the
    // user's store.
    KPCalendar calendar(preferences);
    calendar.reloadActiveDays();

    Session session(in, out, err, *preferences, calendar, m_parser.isSet(m_passwordStdin));
    session.setExportChoices(m_parser.value(m_resource), m_parser.isSet(m_ownXml));
    const QStringList paths = m_parser.positionalArguments();
    // --load is tested before plain --info, since both set --info.
    if (m_parser.isSet(m_info) && m_parser.isSet(m_load))
        return session.infoLoad(paths);
    if (m_parser.isSet(m_info))
        return session.info(paths[0], m_parser.isSet(m_schedule));
    if (m_parser.isSet(m_convert))
        return session.convert(paths[0], paths[1]);
    if (m_parser.isSet(m_importLegacy))
        return session.importLegacy(paths[0]);
    // Reached only when no command option is set.
    return kUsageError;
}
