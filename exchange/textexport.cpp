/*
 * Renders a project as tab-indented plain text: a header with name, date range and optional
 * comment, then one block per task, each closed by a blank line. Free text passes through field()
 * so it stays on one line, and writeFile stores the result atomically as UTF-8.
 */
#include "exchange/textexport.h"

#include "model/kpproject.h"

#include <QCoreApplication>

namespace KPTextExport {

namespace {

// Each field stays on its line: a tab or line break inside a name, comment or
// note would shift or split the indented layout that readers rely on.
QString field(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // Dropping the \r lets the following \n alone become the space, so "a\r\nb" gives "a b",
        // not "a  b".
        if (c == u'\r' && i + 1 < value.size() && value.at(i + 1) == u'\n')
            continue; // CRLF is one break
        const bool breaks = c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' ||
                            c == QChar(0x2028) || c == QChar(0x2029);
        out += breaks ? QChar(u' ') : c;
    }
    return out;
}

} // namespace

QString text(const KPProject &project, const QString &dateFormat)
{
    QString out;
    out += u"project : " + field(project.projectName()) + u'\n';
    out += u"\t " + project.projectBeginDate().format(dateFormat) + u" --> ";
    out += project.projectEndDate().format(dateFormat) + u'\n';
    if (!project.projectComment().isEmpty())
        out += u'\t' + field(project.projectComment()) + u'\n';
    out += u'\n';

    const QString days = QCoreApplication::translate("KPController", " days");
    for (const KPTaskPtr &task : project.projectTasks()) {
        out += u'\t' + field(task->taskName()) + u'\n';
        out += u"\t\t" + task->taskBeginDate().format(dateFormat) + u'\n';
        // The day count is one more than duration(): a duration() of 2 prints "3 days".
        out += u"\t\t" + QString::number(qint64(task->duration()) + 1) + days + u'\n';
        if (!task->taskNotes().isEmpty())
            out += u"\t\t" + field(task->taskNotes()) + u'\n';
        out += u"\t\t";
        // Each resource is written as ": name " on the same line; a null record still leaves its
        // ": " marker.
        for (const KPRessourceRecordPtr &record : task->taskRessources())
            out += u": " + (record ? field(record->name()) : QString()) + u' ';
        out += u"\n\n";
    }
    return out;
}

KPResult<void> writeFile(const KPProject &project, const QString &path, const QString &dateFormat)
{
    return FileServices::writeFileAtomically(path, text(project, dateFormat).toUtf8());
}

} // namespace KPTextExport
