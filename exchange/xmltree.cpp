/*
 * Parses a Microsoft Project XML file into an MspdiDocument with a streaming reader. There is one
 * reader function per element kind; each loops over child start elements, keeps the names it knows
 * as raw strings and skips the rest. parseXMLFile and parseXMLData only wrap their source in a
 * device for parseXMLDevice, which checks the root, refuses a DTD or any syntax error, and then
 * builds the UID indexes. No value is converted here: UIDs, flags, dates and numbers stay text.
 * The lookup methods resolve UIDs through the indexes, so buildIndexes must run after the lists
 * are filled and before any lookup.
 */
#include "exchange/xmltree.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("XMLTree", text);
}

// Numbers, flags, UIDs and dates: surrounding blanks carry no meaning.
QString readValue(QXmlStreamReader &reader)
{
    // IncludeChildElements joins the text of any nested element instead of raising a reader error,
    // so an unexpected child inside a value does not abort the whole parse.
    return reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
}

// Names keep their blanks; only the text of nested elements is joined in.
QString readText(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::IncludeChildElements);
}

// Reads the current element to its end. Returns its text when it holds text
// only; an element with nested elements is a list and gives nothing.
std::optional<QString> readLeaf(QXmlStreamReader &reader)
{
    QString text;
    bool nested = false;
    // Depth starts at 1 because the reader stands on the element's start tag. For <A>x<B/>y</A>,
    // the B tag raises it to 2 and marks nested, the two end tags bring it to 0, and nothing is
    // returned. For <A> x </A>, " x " is returned untrimmed.
    int depth = 1;
    // atEnd also turns true when the reader has stopped on an error, which ends the loop early;
    // parseXMLDevice then reports that error through hasError.
    while (depth > 0 && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            nested = true;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            // Text after the first nested element is not collected, since the result is discarded
            // in that case anyway.
            if (!nested)
                text += reader.text();
            break;
        default:
            break;
        }
    }
    if (nested)
        return std::nullopt;
    return text;
}

// "TimePeriod": FromDate and ToDate.
void readTimePeriod(QXmlStreamReader &reader, QString &from, QString &to)
{
    // readNextStartElement returns false at the current element's end tag, so each such loop
    // consumes exactly its own element; every child it does not read must be skipped with
    // skipCurrentElement or the loop would descend into it.
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"FromDate")
            from = readValue(reader);
        else if (name == u"ToDate")
            to = readValue(reader);
        else
            reader.skipCurrentElement();
    }
}

MspdiWeekDay readWeekDay(QXmlStreamReader &reader)
{
    MspdiWeekDay day;
    // A later TimePeriod overwrites the dates an earlier one set, and one lacking FromDate or
    // ToDate leaves the earlier value of that field.
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"DayType")
            day.dayType = readValue(reader);
        else if (name == u"DayWorking")
            day.dayWorking = readValue(reader);
        else if (name == u"TimePeriod")
            readTimePeriod(reader, day.fromDate, day.toDate);
        else
            reader.skipCurrentElement();
    }
    return day;
}

MspdiException readException(QXmlStreamReader &reader)
{
    MspdiException exception;
    // Repeated scalar children such as Type overwrite, so the last one read is kept.
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"TimePeriod")
            readTimePeriod(reader, exception.fromDate, exception.toDate);
        else if (name == u"Type")
            exception.type = readValue(reader);
        else if (name == u"Period")
            exception.period = readValue(reader);
        else if (name == u"DaysOfWeek")
            exception.daysOfWeek = readValue(reader);
        else if (name == u"DayWorking")
            exception.dayWorking = readValue(reader);
        else
            reader.skipCurrentElement();
    }
    return exception;
}

MspdiCalendar readCalendar(QXmlStreamReader &reader)
{
    MspdiCalendar calendar;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"UID") {
            calendar.uid = readValue(reader);
        } else if (name == u"Name") {
            calendar.name = readText(reader);
        } else if (name == u"WeekDays") {
            // WeekDays and Exceptions are read as inline lists: each WeekDay and Exception is
            // appended in document order, and a second WeekDays element appends to the same list.
            while (reader.readNextStartElement()) {
                if (reader.name() == u"WeekDay")
                    calendar.weekDays.append(readWeekDay(reader));
                else
                    reader.skipCurrentElement();
            }
        } else if (name == u"Exceptions") {
            while (reader.readNextStartElement()) {
                if (reader.name() == u"Exception")
                    calendar.exceptions.append(readException(reader));
                else
                    reader.skipCurrentElement();
            }
        } else {
            reader.skipCurrentElement();
        }
    }
    return calendar;
}

MspdiPredecessorLink readPredecessorLink(QXmlStreamReader &reader)
{
    MspdiPredecessorLink link;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"PredecessorUID")
            link.predecessorUid = readValue(reader);
        else if (name == u"Type")
            link.type = readValue(reader);
        else if (name == u"LinkLag")
            link.linkLag = readValue(reader);
        else
            reader.skipCurrentElement();
    }
    return link;
}

MspdiTask readTask(QXmlStreamReader &reader)
{
    MspdiTask task;
    // PredecessorLink elements sit directly in the Task rather than in a list element, so each one
    // appends, while a repeated scalar such as Start keeps the last value.
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"UID")
            task.uid = readValue(reader);
        else if (name == u"Name")
            task.name = readText(reader);
        else if (name == u"Type")
            task.type = readValue(reader);
        else if (name == u"IsNull")
            task.isNull = readValue(reader);
        else if (name == u"Summary")
            task.summary = readValue(reader);
        else if (name == u"Milestone")
            task.milestone = readValue(reader);
        else if (name == u"OutlineLevel")
            task.outlineLevel = readValue(reader);
        else if (name == u"PercentComplete")
            task.percentComplete = readValue(reader);
        else if (name == u"Start")
            task.start = readValue(reader);
        else if (name == u"Finish")
            task.finish = readValue(reader);
        else if (name == u"PredecessorLink")
            task.predecessorLinks.append(readPredecessorLink(reader));
        else
            reader.skipCurrentElement();
    }
    return task;
}

MspdiResource readResource(QXmlStreamReader &reader)
{
    MspdiResource resource;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"UID")
            resource.uid = readValue(reader);
        else if (name == u"Name")
            resource.name = readText(reader);
        else
            reader.skipCurrentElement();
    }
    return resource;
}

MspdiAssignment readAssignment(QXmlStreamReader &reader)
{
    // Only the three UIDs are kept; buildIndexes later groups assignments by taskUid.
    MspdiAssignment assignment;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"UID")
            assignment.uid = readValue(reader);
        else if (name == u"TaskUID")
            assignment.taskUid = readValue(reader);
        else if (name == u"ResourceUID")
            assignment.resourceUid = readValue(reader);
        else
            reader.skipCurrentElement();
    }
    return assignment;
}

// Reads the members named `item` of the current list element.
template<typename T, typename ReadItem>
void readList(QXmlStreamReader &reader, QStringView item, QList<T> &into, ReadItem readItem)
{
    while (reader.readNextStartElement()) {
        if (reader.name() == item)
            into.append(readItem(reader));
        else
            reader.skipCurrentElement();
    }
}

void readProject(QXmlStreamReader &reader, MspdiDocument &document)
{
    // Each of the four lists may appear more than once; readList appends, so a second Tasks
    // element adds to the tasks already read.
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"Calendars") {
            readList(reader, u"Calendar", document.calendars, readCalendar);
        } else if (name == u"Tasks") {
            readList(reader, u"Task", document.tasks, readTask);
        } else if (name == u"Resources") {
            readList(reader, u"Resource", document.resources, readResource);
        } else if (name == u"Assignments") {
            readList(reader, u"Assignment", document.assignments, readAssignment);
        } else {
            const QString element = name.toString();
            const std::optional<QString> text = readLeaf(reader);
            // Only the first non-empty, text-only occurrence of a name is kept: of two Title
            // elements the first wins, and an element with children is read to its end and
            // dropped.
            if (text && !text->isEmpty() && !document.projectInfo.contains(element))
                document.projectInfo.insert(element, *text);
        }
    }
}

KPFailure syntaxError(const QXmlStreamReader &reader)
{
    // Line and column are where the reader stopped on the error.
    return KPFailure{tr("The file is not a well-formed XML document (line %1, column %2: %3).")
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber())
                         .arg(reader.errorString())};
}

} // namespace

KPResult<MspdiDocument> XMLTree::parseXMLFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return KPFailure{tr("The file \"%1\" cannot be read: %2.").arg(path, file.errorString())};
    return parseXMLDevice(&file);
}

KPResult<MspdiDocument> XMLTree::parseXMLData(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    // The buffer lives on this stack frame and parsing finishes before return, so the reader never
    // outlives its device.
    buffer.open(QIODevice::ReadOnly);
    return parseXMLDevice(&buffer);
}

KPResult<MspdiDocument> XMLTree::parseXMLDevice(QIODevice *device)
{
    QXmlStreamReader reader(device);
    MspdiDocument document;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Project files never declare a document type; refusing it keeps
            // entity declarations and external references out entirely.
            return KPFailure{tr("The file declares a document type, which a Microsoft "
                                "Project XML file never does; it was not read.")};
        case QXmlStreamReader::StartElement:
            if (reader.name() != u"Project")
                return KPFailure{tr("The file is not a Microsoft Project XML file: its root "
                                    "element is \"%1\", not \"Project\".")
                                     .arg(reader.name().toString())};
            // Recorded so that input which reaches its end without a Project element is refused.
            rootSeen = true;
            readProject(reader, document);
            break;
        default:
            break;
        }
    }
    // Whatever follows the root must be well-formed too: a damaged file is
    // refused rather than imported in part.
    if (reader.hasError())
        return syntaxError(reader);
    if (!rootSeen)
        return KPFailure{tr("The file holds no XML document.")};
    // Indexes are built only after the whole file parsed without error, so a failed parse returns
    // no partial document.
    document.buildIndexes();
    return document;
}

const MspdiCalendar *MspdiDocument::calendarByUid(const QString &uid) const
{
    // The pointer addresses an item in the list itself and stays valid only while calendars is
    // unchanged; an unknown UID gives nullptr.
    const auto it = calendarIndexByUid.constFind(uid);
    return it == calendarIndexByUid.cend() ? nullptr : &calendars.at(*it);
}

const MspdiTask *MspdiDocument::taskByUid(const QString &uid) const
{
    const auto it = taskIndexByUid.constFind(uid);
    return it == taskIndexByUid.cend() ? nullptr : &tasks.at(*it);
}

const MspdiResource *MspdiDocument::resourceByUid(const QString &uid) const
{
    const auto it = resourceIndexByUid.constFind(uid);
    return it == resourceIndexByUid.cend() ? nullptr : &resources.at(*it);
}

void MspdiDocument::buildIndexes()
{
    // Clearing first lets a repeated call rebuild the indexes rather than keep entries pointing at
    // old positions.
    calendarIndexByUid.clear();
    taskIndexByUid.clear();
    resourceIndexByUid.clear();
    assignmentIndexesByTaskUid.clear();
    calendarIndexByUid.reserve(calendars.size());
    taskIndexByUid.reserve(tasks.size());
    resourceIndexByUid.reserve(resources.size());
    assignmentIndexesByTaskUid.reserve(assignments.size());
    // Duplicate UIDs resolve to their first occurrence: tasks with UIDs 5, 7, 5 index 5 to 0 and 7
    // to 1, and the second 5 cannot be looked up.
    const auto indexFirst = [](QHash<QString, qsizetype> &index, const QString &uid, qsizetype i) {
        if (!index.contains(uid))
            index.insert(uid, i);
    };
    for (qsizetype i = 0; i < calendars.size(); ++i)
        indexFirst(calendarIndexByUid, calendars.at(i).uid, i);
    for (qsizetype i = 0; i < tasks.size(); ++i)
        indexFirst(taskIndexByUid, tasks.at(i).uid, i);
    for (qsizetype i = 0; i < resources.size(); ++i)
        indexFirst(resourceIndexByUid, resources.at(i).uid, i);
    // Assignments are grouped, not de-duplicated: each task UID, the empty one included, maps to
    // all its assignment positions in document order.
    for (qsizetype i = 0; i < assignments.size(); ++i)
        assignmentIndexesByTaskUid[assignments.at(i).taskUid].append(i);
}
