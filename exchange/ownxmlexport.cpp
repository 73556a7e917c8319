/*
 * Serializes a project into the program's own XML by appending to one string: Writer emits tags
 * and escaped text, and document() walks the header fields, resources, tasks, links and alerts in
 * that order. Resources and tasks are identified by their positions. The flat resource list built
 * once at the start, and the task list, give each element its id and are also the tables every
 * reference is looked up in. writeFile passes the UTF-8 bytes to the atomic file writer.
 */
#include "exchange/ownxmlexport.h"

#include "exchange/exportmodel.h"
#include "exchange/exportxmltext.h"
#include "model/kpproject.h"

namespace KPOwnXmlExport {

namespace {

class Writer
{
public:
    // Tag names are written as given and never escaped, so only fixed literal tags may be passed;
    // no whitespace or indentation is added between elements.
    void open(QStringView tag) { m_out += u'<' + tag + u'>'; }
    void close(QStringView tag) { m_out += u"</" + tag + u'>'; }
    void text(QStringView tag, QStringView value)
    {
        open(tag);
        m_out += KPExportXmlText::escape(value);
        close(tag);
    }
    void number(QStringView tag, qint64 value) { text(tag, QString::number(value)); }

    QString &out() { return m_out; }

private:
    QString m_out;
};

// Any negative index, meaning the item was not found, becomes KPExportModel::kNotFound; a link
// whose preceding task is not in the task list gets kNotFound instead of a negative id.
qint64 position(qsizetype index)
{
    return index < 0 ? KPExportModel::kNotFound : qint64(index);
}

} // namespace

QByteArray document(const KPProject &project)
{
    using namespace KPExportModel;
    const KPRessourceList ressources = flatRessources(project);
    const KPTaskList &tasks = project.projectTasks();

    Writer w;
    w.out() += u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    w.open(u"Project");
    w.text(u"Name", project.projectName());
    w.text(u"Comment", project.projectComment());
    w.text(u"BeginDate", dateText(project.projectBeginDate()));
    w.text(u"EndDate", dateText(project.projectEndDate()));

    w.open(u"Resources");
    for (qsizetype k = 0; k < ressources.size(); ++k) {
        const KPRessourceRecordPtr &record = ressources.at(k);
        w.open(u"Resource");
        w.number(u"id", k);
        w.text(u"Name", record->name());
        // %f writes six decimals with a dot, so a cost of 12.5 becomes "12.500000".
        w.text(u"Cost", QString::asprintf("%f", record->cost()));
        w.close(u"Resource");
    }
    w.close(u"Resources");

    w.open(u"Taches");
    for (qsizetype t = 0; t < tasks.size(); ++t) {
        const KPTask &task = *tasks.at(t);
        w.open(u"Tache");
        w.number(u"id", t);
        w.text(u"Name", task.taskName());
        // The written Duration is one more than duration(): a duration() of 0 is written as 1, and
        // one of 4 as 5.
        w.number(u"Duration", qint64(task.duration()) + 1);
        w.text(u"BeginDate", dateText(task.taskBeginDate()));
        w.text(u"EndDate", dateText(task.taskEndDate()));
        w.text(u"Note", task.taskNotes());
        w.number(u"Completion", task.taskCompletion());
        QStringList assigned;
        for (const KPRessourceRecordPtr &record : task.taskRessources())
            assigned.append(QString::number(position(indexOfRecord(ressources, record))));
        w.text(u"Assignement", assigned.join(u';'));
        w.close(u"Tache");
    }
    w.close(u"Taches");

    w.open(u"Links");
    for (const KPDependencyPtr &link : project.projectDependencies()) {
        w.open(u"Link");
        w.number(u"idPrecedinTask",
                 position(indexOfTask(tasks, link->dependencyPrecedingTask().get())));
        w.number(u"idFollowingTask",
                 position(indexOfTask(tasks, link->dependencyFollowingTask().get())));
        w.number(u"idPrecedingResource",
                 position(indexOfRecord(ressources, link->precedingTaskRessource())));
        w.number(u"idFollowingResource",
                 position(indexOfRecord(ressources, link->followingTaskRessource())));
        w.close(u"Link");
    }
    w.close(u"Links");

    w.open(u"DailyEvents");
    for (const KPAlertPtr &alert : project.projectAlerts()) {
        w.open(u"DailyEvent");
        w.text(u"Name", alert->alertName());
        w.text(u"Comment", alert->alertComment());
        w.text(u"Start", dateText(alert->alertStartHour()));
        w.text(u"End", dateText(alert->alertEndHour()));
        w.close(u"DailyEvent");
    }
    w.close(u"DailyEvents");
    w.close(u"Project");
    return w.out().toUtf8();
}

KPResult<void> writeFile(const KPProject &project, const QString &path)
{
    return FileServices::writeFileAtomically(path, document(project));
}

} // namespace KPOwnXmlExport
