#include "exchange/textexport.h"

#include "model/kpproject.h"

#include <QCoreApplication>

namespace KPTextExport {

QString text(const KPProject &project, const QString &dateFormat)
{
    QString out;
    out += u"project : " + project.projectName() + u'\n';
    out += u"\t " + project.projectBeginDate().format(dateFormat) + u" --> ";
    out += project.projectEndDate().format(dateFormat) + u'\n';
    if (!project.projectComment().isEmpty())
        out += u'\t' + project.projectComment() + u'\n';
    out += u'\n';

    const QString days = QCoreApplication::translate("KPController", " days");
    for (const KPTaskPtr &task : project.projectTasks()) {
        out += u'\t' + task->taskName() + u'\n';
        out += u"\t\t" + task->taskBeginDate().format(dateFormat) + u'\n';
        out += u"\t\t" + QString::number(qint64(task->duration()) + 1) + days + u'\n';
        if (!task->taskNotes().isEmpty())
            out += u"\t\t" + task->taskNotes() + u'\n';
        out += u"\t\t";
        for (const KPRessourceRecordPtr &record : task->taskRessources())
            out += u": " + (record ? record->name() : QString()) + u' ';
        out += u"\n\n";
    }
    return out;
}

FileResult writeFile(const KPProject &project, const QString &path, const QString &dateFormat)
{
    return FileServices::writeFileAtomically(path, text(project, dateFormat).toUtf8());
}

} // namespace KPTextExport
