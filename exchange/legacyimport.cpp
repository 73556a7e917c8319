/*
 * Turns a decoded legacy archive into projects and writes each one as a project file beside the
 * old file. import reads the file, with a size cap, then calls convert, which runs the archive
 * reader and then convertProject once per old project. convertProject converts the project's
 * resources first, then its tasks through convertTask, keyed by their old dictionary keys, and
 * then its dependencies, which it resolves through those keys. save picks a free name and claims
 * it by creating the file exclusively before writing. m_skippedLinks keeps adding up across every
 * call made on the same instance.
 */
#include "exchange/legacyimport.h"

#include "model/kpprojectfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcLegacy, "keplan.legacyimport")

// File names of at most 255 bytes leave room for " 999.kpp".
constexpr qsizetype kMaxNameBytes = 200;

} // namespace

importclass::importclass(const KPImportContext &context)
    : m_context(context)
    , m_days(context.workingDays())
{
}

KPRessourceRecordPtr importclass::convertRessource(const QVResource &legacy,
                                                   KPProject &project) const
{
    // The old nobody row is matched case-insensitively and dropped, because the new project
    // creates its own nobody row.
    if (legacy.name.isEmpty() || legacy.name.compare(u"Nobody", Qt::CaseInsensitive) == 0)
        return nullptr;
    KPRessourceRecordPtr record = project.ressources().createNewRessource();
    record->setName(legacy.name);
    record->setValue(QStringLiteral("Cost"), legacy.cost);
    return record;
}

KPTaskPtr importclass::convertTask(const QVTask &legacy, KPProject &project,
                                   const QHash<qint64, QVResource> &resources) const
{
    KPTaskPtr task = KPTask::create(legacy.name, m_context.preferences);
    // An old task without a begin date starts with the project.
    const CalendarDate begin =
        legacy.earliestBeginDate.isValid() ? legacy.earliestBeginDate : project.projectBeginDate();
    task->setBeginDate(begin, false);
    // Seconds to working days minus one, truncated toward zero; a task
    // shorter than a day lasts one day.
    const double days = legacy.duration / 86400.0 - 1.0;
    const qint64 duration =
        std::isfinite(days)
            ? qint64(std::clamp(std::trunc(days), 0.0, double(KPTask::kMaxDuration)))
            : 0;
    task->setDuration(duration);
    // The begin date is still invalid when neither the task nor the project had one; such a task
    // gets no end date.
    if (task->taskBeginDate().isValid())
        task->setEndDate(
            KPImportContext::endDateWithBeginDate(m_days, task->taskBeginDate(), task->duration()));
    task->setNotes(legacy.notes);
    if (legacy.boxColor)
        task->setColor(legacy.boxColor);
    task->setLocked(legacy.locked);
    task->setCompletion(std::clamp(legacy.completionPercentage, 0, 100));
    task->setPartOfCriticalPath(false);
    task->setDisplayed(true);

    if (legacy.resourceId != 0) {
        const auto it = resources.constFind(legacy.resourceId);
        if (it != resources.constEnd()) {
            // Resources are matched by name among the root records that are not groups, so every
            // record with that name is attached. A resource the project did not imply was never
            // converted, so the task falls through to the nobody row.
            for (const KPRessourceRecordPtr &r : project.ressources().rootChilds()) {
                if (r && !r->isGroup() && r->name() == it->name)
                    task->addRessource(r, 0);
            }
        }
    }
    // Also for an id that names no resource of the file: every task lies on
    // a row.
    if (task->taskRessources().isEmpty())
        task->addRessource(project.createNobody(), 0);
    return task;
}

std::unique_ptr<KPProject> importclass::convertProject(const QVProject &legacy,
                                                       const KPLegacyArchive &archive,
                                                       const QString &legacyPath,
                                                       QStringList &warnings)
{
    auto project = std::make_unique<KPProject>(legacy.name, m_context.services);
    // Snapshots stay suspended while the project is built and are resumed just before it is
    // returned.
    project->suspendSnapshots();
    project->setSaveName(legacyPath);
    project->setComment(QString());
    project->setBeginDate(legacy.beginDate);
    project->setEndDate(legacy.deadline);
    project->setColor(legacy.boxColor);

    // If the archive has duplicate ids, the resource inserted last wins.
    QHash<qint64, QVResource> byId;
    for (const auto &[id, resource] : archive.resources.ordered)
        byId.insert(id, resource);

    KPRessourceList converted;
    for (const auto &[id, resource] : archive.resources.ordered) {
        // Id 0 is skipped because a task's resourceId of 0 means no resource.
        if (id == 0 || !legacy.impliedResourcesArray.contains(id))
            continue;
        if (KPRessourceRecordPtr record = convertRessource(resource, *project))
            converted.append(record);
    }
    // The converted list is the whole root; the nobody row goes first,
    // created now so that it is in the tree.
    project->ressources().rootChilds() = converted;
    project->createNobody();

    // Keyed by the old task key, which is what the dependencies' preceding and following ids refer
    // to.
    QHash<qint64, KPTaskPtr> tasks;
    for (const auto &[key, legacyTask] : legacy.tasksArray.ordered) {
        KPTaskPtr task = convertTask(legacyTask, *project, byId);
        project->addTaskToProject(task);
        tasks.insert(key, task);
    }

    int skipped = 0;
    for (const QVDependence &d : legacy.dependenciesArray) {
        const KPTaskPtr preceding =
            d.precedingTaskId ? tasks.value(*d.precedingTaskId) : KPTaskPtr();
        const KPTaskPtr following =
            d.followingTaskId ? tasks.value(*d.followingTaskId) : KPTaskPtr();
        // A link missing either end, or naming a key with no task, is counted and dropped. Each
        // endpoint uses the first resource of its task, and convertTask gives every task at least
        // one.
        if (!preceding || !following) {
            ++skipped;
            continue;
        }
        project->addDependencyToProject(
            KPDependency::create(preceding, following, preceding->taskRessources().value(0),
                                 following->taskRessources().value(0), m_context.preferences));
    }
    if (skipped) {
        m_skippedLinks += skipped;
        qCInfo(lcLegacy) << legacy.name << ":" << skipped << "link(s) to missing tasks skipped";
    }
    // This is attempted only after every task and link is in place.
    project->tryToRemoveNobody();

    // The password hash is not carried over; the user only gets this warning.
    if (legacy.secured)
        warnings.append(tr("The project \"%1\" was protected by a password. Its protection could "
                           "not be carried over: set a new password.")
                            .arg(legacy.name));
    project->resumeSnapshots();
    return project;
}

importclass::Result importclass::convert(const QByteArray &data, const QString &legacyPath)
{
    Result result;
    KPLegacyArchiveReader reader(m_context.preferences);
    const std::optional<KPLegacyArchive> archive = reader.read(data);
    if (!archive) {
        result.error = reader.error();
        return result;
    }
    // Once the archive has been read, every project is converted; convert reports an error only
    // when reading fails.
    for (const QVProject &legacy : archive->projects) {
        Converted converted;
        converted.project = convertProject(legacy, *archive, legacyPath, converted.warnings);
        result.projects.push_back(std::move(converted));
    }
    return result;
}

importclass::Result importclass::import(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Result result;
        result.error = file.errorString();
        return result;
    }
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > KPProjectFile::kMaxFileSize) {
        Result result;
        result.error = tr("the file is too large");
        return result;
    }
    Result result = convert(file.readAll(), path);
    if (!result.ok())
        return result;
    // Writing stops at the first failure. Projects already written keep their path, and the rest
    // keep an empty one.
    for (Converted &converted : result.projects) {
        const KPResult<QString> written = save(path, *converted.project);
        if (!written) {
            result.error = written.error();
            break;
        }
        converted.path = written.value();
    }
    return result;
}

QString importclass::safeFileName(const QString &projectName)
{
    QString name;
    name.reserve(projectName.size());
    // Separators and control characters become "-". For example, "../a/b" becomes "..-a-b", and
    // stripping the leading dots and dashes then leaves "a-b".
    for (const QChar c : projectName)
        name.append(c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ? u'-' : c);
    name = name.trimmed();
    qsizetype lead = 0;
    while (lead < name.size() && (name[lead] == u'.' || name[lead] == u'-' || name[lead].isSpace()))
        ++lead;
    name.remove(0, lead);
    // One UTF-16 unit is chopped at a time. If that leaves a high surrogate at the end, it is
    // chopped too, so no half pair remains.
    while (name.toUtf8().size() > kMaxNameBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    name = name.trimmed();
    // A name made only of dots, dashes or blanks ends up empty and falls back to "Untitled".
    return name.isEmpty() ? tr("Untitled") : name;
}

QString importclass::freePath(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    const QString extension = u'.' + QString::fromUtf16(KPProjectFile::kExtension);
    QString path = dir.filePath(name + extension);
    // The symlink test is also needed because exists() follows links and reports false for a
    // dangling one, which would then be taken as free.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = dir.filePath(name + u' ' + QString::number(n) + extension);
    return path;
}

KPResult<QString> importclass::save(const QString &legacyPath, const KPProject &project) const
{
    const QString folder = QFileInfo(legacyPath).absolutePath();
    const QString name = safeFileName(project.projectName());
    // The name is taken by creating the file, so that no file that appears
    // meanwhile is overwritten either.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = freePath(folder, name);
        QFile reserved(path);
        if (!reserved.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path))
                continue;
            return KPFailure{tr("Cannot write %1: %2").arg(path, reserved.errorString())};
        }
        reserved.close();
        const KPResult<void> written = KPProjectFile::write(project, path);
        // On a failed write the reserved file is removed so that no empty or partial project file
        // is left behind.
        if (!written) {
            QFile::remove(path);
            return KPFailure{written.error()};
        }
        return path;
    }
    return KPFailure{tr("No free file name for %1 in %2").arg(name, folder)};
}
