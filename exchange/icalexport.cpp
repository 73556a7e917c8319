/*
 * Builds iCalendar text for tasks and writes it to files. A Writer emits the calendar header when
 * constructed, one all-day event per event() call, and the closing line in finish(), passing every
 * content line through foldLine. calendar() and taskCalendar() drive it over a task list or a
 * single task, and writeFile and writeTaskFile hand the bytes to the atomic file writer.
 * escapeText prepares each TEXT value before it is folded.
 */
#include "exchange/icalexport.h"

#include "model/kpproject.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>

namespace KPIcalExport {

namespace {

// 2001-01-01 00:00:00 UTC, the origin of the number in our UIDs.
constexpr qint64 kReferenceEpoch = 978307200;

// Sixteen lowercase hex digits, zero-padded, from the system's random generator. Used both in UIDs
// and in the names of single-task files.
QString systemToken()
{
    return QString::asprintf(
        "%016llx", static_cast<unsigned long long>(QRandomGenerator::system()->generate64()));
}

QString dateValue(const CalendarDate &date)
{
    return QString::asprintf("%04d%02d%02d", date.year(), date.month(), date.day());
}

// One calendar at a time: the header, events, the end.
class Writer
{
public:
    explicit Writer(const KPIcalOptions &options)
        : m_options(options)
        , m_now(options.now.isValid() ? options.now : CalendarDate::now())
    {
        // DTSTAMP must be in UTC, so the stamp is formatted from the UTC view of m_now, with a
        // trailing Z.
        const CalendarDate utc = m_now.inTimeZone(QTimeZone::utc());
        m_stamp = QString::asprintf("%04d%02d%02dT%02d%02d%02dZ", utc.year(), utc.month(),
                                    utc.day(), utc.hour(), utc.minute(), utc.second());
        // Whole seconds since 2001.
        m_seconds = m_now.toSecsSinceEpoch() - kReferenceEpoch;

        line("BEGIN:VCALENDAR");
        line("CALSCALE:GREGORIAN");
        line(u"X-WR-TIMEZONE;VALUE=TEXT:" + escapeText(QString::fromUtf8(options.zone.id())));
        line("PRODID:-//Corvan//Keplan 0.5//EN");
        line("VERSION:2.0");
    }

    void event(const KPTask &task, qsizetype index, bool withNotes)
    {
        const CalendarDate begin = task.taskBeginDate();
        if (!begin.isValid())
            return; // an event needs a first day
        // The day after the last one; a milestone (its end the day before
        // its begin) or a task without an end covers its begin day.
        CalendarDate last = task.taskEndDate();
        // With the begin on the 10th and the end on the 9th, last becomes the 10th and DTEND the
        // 11th. With the end on the 12th, DTEND is the 13th, because an all-day DTEND is
        // exclusive.
        if (!last.isValid() || last.localDayNumber() < begin.localDayNumber())
            last = begin;
        // Drawn anew for each event, not once per calendar.
        const QString token = m_options.token ? m_options.token() : systemToken();

        line("BEGIN:VEVENT");
        line("SEQUENCE:2");
        line(u"DTSTAMP:" + m_stamp);
        line(u"SUMMARY:" + escapeText(task.taskName()));
        if (withNotes && !task.taskNotes().isEmpty())
            line(u"DESCRIPTION:" + escapeText(task.taskNotes()));
        // The UID joins the seconds since 2001, the event's index in the export, the token and the
        // domain, as in QV700000000_3-token@domain. The index keeps events of one export apart;
        // the token keeps apart exports made in the same second.
        line(QString::asprintf("UID:QV%lld_%lld-", static_cast<long long>(m_seconds),
                               static_cast<long long>(index)) +
             token + u'@' + m_options.domain);
        line(u"DTSTART;VALUE=DATE:" + dateValue(begin));
        line(u"DTEND;VALUE=DATE:" + dateValue(last.addDays(1)));
        line("END:VEVENT");
    }

    QByteArray finish()
    {
        line("END:VCALENDAR");
        return m_out;
    }

private:
    void line(const char *text) { m_out += foldLine(QByteArray(text)); }
    void line(const QString &text) { m_out += foldLine(text.toUtf8()); }

    // Held by reference, so the options must outlive the Writer. This holds in calendar() and
    // taskCalendar(), where both live in the same call.
    const KPIcalOptions &m_options;
    CalendarDate m_now;
    QString m_stamp;
    qint64 m_seconds = 0;
    QByteArray m_out;
};

} // namespace

KPTaskList tasksFor(const KPProject &project, const KPRessourceRecordPtr &record)
{
    // A null record means every task, in project order. Otherwise only the tasks for which
    // isRessourceUsedHere reports the record are kept, still in project order.
    if (!record)
        return project.projectTasks();
    KPTaskList tasks;
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (task->isRessourceUsedHere(record))
            tasks.append(task);
    }
    return tasks;
}

QByteArray calendar(const KPTaskList &tasks, const KPIcalOptions &options)
{
    Writer writer(options);
    for (qsizetype i = 0; i < tasks.size(); ++i)
        writer.event(*tasks.at(i), i, false);
    return writer.finish();
}

QByteArray taskCalendar(const KPTask &task, const KPIcalOptions &options)
{
    Writer writer(options);
    writer.event(task, 0, true);
    return writer.finish();
}

KPResult<void> writeFile(const KPProject &project, const KPRessourceRecordPtr &record,
                         const QString &path, const KPIcalOptions &options)
{
    return FileServices::writeFileAtomically(path, calendar(tasksFor(project, record), options));
}

KPResult<void> writeTaskFile(const KPTask &task, QString *writtenPath, const QString &folder,
                             const KPIcalOptions &options)
{
    // A given folder is used as is. Only an empty one is replaced by the private temporary folder,
    // and a failure to get that folder is passed on unchanged.
    QString dir = folder;
    if (dir.isEmpty()) {
        const KPResult<QString> privateFolder = FileServices::privateTemporaryFolder();
        if (!privateFolder)
            return KPFailure{privateFolder.error()};
        dir = privateFolder.value();
    }
    // A new name each time: the calendar application may still be reading
    // the file of an earlier export.
    const QString token = options.token ? options.token() : systemToken();
    const QString path = QDir(dir).filePath(u"task-" + token + u".ics");
    const KPResult<void> result =
        FileServices::writeFileAtomically(path, taskCalendar(task, options));
    // *writtenPath is set only on success, so after a failure the caller's string keeps its
    // earlier value.
    if (result && writtenPath)
        *writtenPath = path;
    return result;
}

QString failureTitle()
{
    return QCoreApplication::translate("KPController", "Unable to export");
}

QString failureMessage()
{
    return QCoreApplication::translate("KPController", "The file could not be created.");
}

QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'\\':
            out += u"\\\\";
            break;
        case u';':
            out += u"\\;";
            break;
        case u',':
            out += u"\\,";
            break;
        // A lone CR also becomes \n, so "a\rb", "a\nb" and "a\r\nb" all give a\nb.
        case u'\r':
            // CRLF is one line break.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += u"\\n";
            break;
        case u'\n':
            out += u"\\n";
            break;
        default:
            // TEXT allows no control character but the tab.
            if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F)
                break;
            out += c;
        }
    }
    return out;
}

QByteArray foldLine(const QByteArray &utf8)
{
    // Example: a 160-octet line gives 75 octets, then a space and 74 octets, then a space and the
    // last 11, each followed by CRLF. An empty input gives a bare CRLF.
    constexpr qsizetype kMaxOctets = 75;
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 64 * 3 + 2);
    qsizetype start = 0;
    bool first = true;
    while (true) {
        // A continuation line spends one octet on its leading space.
        const qsizetype room = first ? kMaxOctets : kMaxOctets - 1;
        qsizetype end = start + room;
        if (end >= utf8.size()) {
            if (!first)
                out += ' ';
            out += utf8.mid(start);
            out += "\r\n";
            return out;
        }
        // Never break before a continuation byte (10xxxxxx).
        while (end > start + 1 && (static_cast<unsigned char>(utf8.at(end)) & 0xC0) == 0x80)
            --end;
        if (!first)
            out += ' ';
        out += utf8.mid(start, end - start);
        out += "\r\n";
        start = end;
        first = false;
    }
}

} // namespace KPIcalExport
