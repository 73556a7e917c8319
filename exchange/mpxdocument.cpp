/*
 * Turns the parsed records of an MPX file into an MpxDocument, and reads the file's date texts.
 * fromFile walks the records once, skipping the header line. It keeps only the first calendar
 * ("20"), date-order ("12") and project ("30") records. It takes the first "41" and "61" records
 * as layouts and reads each later "50" and "70" record through the column positions those layouts
 * found. A data record met before its layout is read with every position at -1, so all its values
 * are absent. parseMpxDate stands apart: it takes the order fromFile stored and turns one date
 * text into a CalendarDate in a given zone.
 */
#include "exchange/mpxdocument.h"

#include <QLocale>

namespace {

const QString *field(const QStringList &record, qsizetype index)
{
    // A negative index (a code the layout lacks, -1) and an index past the end of a short line
    // both give null, so callers can pass positions from positionOf unchecked.
    return index >= 0 && index < record.size() ? &record.at(index) : nullptr;
}

std::optional<QString> optionalField(const QStringList &record, qsizetype index)
{
    if (const QString *value = field(record, index))
        return *value;
    return std::nullopt;
}

// Positions of each field code in a definition record ("41", "61"): the value
// of code c sits at the same position in the data records.
qsizetype positionOf(const QStringList &definition, QStringView code)
{
    // Starts at 1 because field 0 holds the record number; fields are trimmed before comparing,
    // and the first match wins when a code is listed twice.
    for (qsizetype i = 1; i < definition.size(); ++i) {
        if (QStringView(definition.at(i)).trimmed() == code)
            return i;
    }
    // -1 marks a code the layout does not list; field() then yields an absent value.
    return -1;
}

// Month number 1-12 for an English or local month name (full or short), else 0.
int monthFromName(QStringView word)
{
    // English names are tried before the local ones, so a word that names different months in the
    // two takes the English month; any other word gives 0.
    static const QLocale english(QLocale::English);
    const QLocale local;
    for (const QLocale *locale : {&english, &local}) {
        for (int month = 1; month <= 12; ++month) {
            if (word.compare(locale->monthName(month, QLocale::LongFormat), Qt::CaseInsensitive) ==
                    0 ||
                word.compare(locale->monthName(month, QLocale::ShortFormat), Qt::CaseInsensitive) ==
                    0)
                return month;
        }
    }
    return 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2000 gives 29, 1900 gives 28. The caller checks that month is 1-12
    // first, because days[month - 1] is indexed directly.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[month - 1];
}

// A run of digits from a date text; digits keeps the width, so a year can be told from a day ("05"
// against "2005"), and leading zeros still count.
struct Number
{
    int value = 0;
    int digits = 0;
};

int fullYear(const Number &n)
{
    // Two digits or fewer take a century by the cut-off: 68 gives 2068, 69 gives 1969; "005" has
    // three digits, so it stays year 5.
    if (n.digits <= 2)
        return n.value < 69 ? 2000 + n.value : 1900 + n.value;
    return n.value;
}

} // namespace

MpxDocument MpxDocument::fromFile(const MpxFile &file)
{
    MpxDocument document;
    const QStringList *resourceLayout = nullptr;
    const QStringList *taskLayout = nullptr;
    bool dateOrderSeen = false;
    qsizetype resourceName = -1, resourceUniqueId = -1, resourceId = -1;
    qsizetype taskNumber = -1, taskLevel = -1, taskSummary = -1;
    qsizetype taskId = -1, taskName = -1, taskStart = -1, taskFinish = -1, taskPercent = -1;

    // Starts at 1 to pass the header line, whose field 0 is "MPX".
    for (qsizetype r = 1; r < file.records.size(); ++r) {
        const QStringList &record = file.records.at(r);
        // A record cut by MpxReader always has field 0, since splitFields returns at least one
        // field.
        const QStringView number = QStringView(record.at(0)).trimmed();
        if (number == u"20" && !document.hasCalendar) {
            document.hasCalendar = true;
            // Flags sit at fields 2-8. A blank flag leaves its day absent, so the importer can
            // fall back on its own week. Any text but 1 reads as a non-working day.
            for (int day = 0; day < 7; ++day) {
                const QString *flag = field(record, 2 + day);
                if (flag && !flag->trimmed().isEmpty())
                    document.weekDays[day] = flag->trimmed().toInt() == 1;
            }
        } else if (number == u"12" && !dateOrderSeen) {
            // Set before the field is checked, so a later "12" is ignored even when this one is
            // blank.
            dateOrderSeen = true;
            const QString *order = field(record, 1);
            if (order && !order->trimmed().isEmpty()) {
                bool ok = false;
                const int value = order->trimmed().toInt(&ok);
                // Text other than 0, 1 or 2 stores -1 rather than nothing, so parseMpxDate rejects
                // every date instead of the importer assuming month/day/year.
                document.dateOrder = ok && value >= 0 && value <= 2 ? value : -1;
            }
        } else if (number == u"30" && !document.hasProjectRecord) {
            document.hasProjectRecord = true;
            // Fields 1, 5 and 6 hold the name, start and finish; each stays absent on a shorter
            // line.
            document.projectName = optionalField(record, 1);
            document.projectStart = optionalField(record, 5);
            document.projectFinish = optionalField(record, 6);
        } else if (number == u"41" && !resourceLayout) {
            // Only the first "41" counts: its positions serve every later "50", and a "50" met
            // before it gets all values absent.
            resourceLayout = &record;
            resourceName = positionOf(record, u"1");
            resourceUniqueId = positionOf(record, u"49");
            resourceId = positionOf(record, u"40");
        } else if (number == u"61" && !taskLayout) {
            taskLayout = &record;
            taskId = positionOf(record, u"98");
            taskName = positionOf(record, u"1");
            taskStart = positionOf(record, u"50");
            taskFinish = positionOf(record, u"51");
            taskPercent = positionOf(record, u"44");
            taskNumber = positionOf(record, u"90");
            taskLevel = positionOf(record, u"3");
            taskSummary = positionOf(record, u"120");
        } else if (number == u"50") {
            // Names and IDs are appended together, one pair per record, so both lists stay
            // index-aligned even when values are absent.
            document.resourceNames.append(optionalField(record, resourceName));
            // The unique-ID column is preferred; the plain ID column is used only when the layout
            // has no unique ID.
            document.resourceIds.append(
                optionalField(record, resourceUniqueId >= 0 ? resourceUniqueId : resourceId));
        } else if (number == u"70") {
            MpxTaskRecord task;
            task.uniqueId = optionalField(record, taskId);
            task.name = optionalField(record, taskName);
            task.start = optionalField(record, taskStart);
            task.finish = optionalField(record, taskFinish);
            task.percentComplete = optionalField(record, taskPercent);
            task.id = optionalField(record, taskNumber);
            task.outlineLevel = optionalField(record, taskLevel);
            // A summary column with no value on a short line: not a summary.
            if (taskSummary >= 0)
                task.summary = optionalField(record, taskSummary).value_or(QString());
            document.tasks.append(task);
        }
    }
    return document;
}

std::optional<CalendarDate> parseMpxDate(QStringView text, int dateOrder, const QTimeZone &zone)
{
    // Also ends here for the -1 that fromFile stores for an unreadable order.
    if (dateOrder < 0 || dateOrder > 2)
        return std::nullopt;
    // Numbers and words of the date part, up to the first number followed by
    // ':' (the time).
    QList<Number> numbers;
    int namedMonth = 0;
    int hour = 0, minute = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // One pass: digit runs become numbers, letter runs may name the month, and anything else is
    // skipped. Trace "Tue 07/01/03 08:00": "Tue" names no month; 07, 01 and 03 are stored; 08 is
    // followed by ':' and becomes the hour.
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isDigit()) {
            Number number;
            // At most nine digits, so value stays within int.
            while (i < n && text.at(i).isDigit() && number.digits < 9) {
                number.value = number.value * 10 + text.at(i).digitValue();
                ++number.digits;
                ++i;
            }
            if (i < n && text.at(i).isDigit())
                return std::nullopt; // far too long for a date part
            if (i < n && text.at(i) == u':') {
                // The time: its day is all that counts here, so only its shape is checked.
                hour = number.value;
                ++i;
                Number minutes;
                // Two digits at most; seconds and anything after them are skipped below.
                while (i < n && text.at(i).isDigit() && minutes.digits < 2) {
                    minutes.value = minutes.value * 10 + text.at(i).digitValue();
                    ++minutes.digits;
                    ++i;
                }
                // Hours up to 24 pass here; "25:00" or a bare "8:" ends the parse with nothing.
                if (minutes.digits == 0 || hour > 24 || minutes.value > 59)
                    return std::nullopt;
                minute = minutes.value;
                while (i < n &&
                       (text.at(i) == u':' || text.at(i).isDigit() || text.at(i).isSpace()))
                    ++i;
                // Only the first character after the time is looked at: "9:00 PM" gives 21 and
                // "12:30 AM" gives 0, while "12:30 PM" and "21:00 PM" stay unchanged.
                if (i < n && text.at(i).toLower() == u'p' && hour < 12)
                    hour += 12;
                else if (i < n && text.at(i).toLower() == u'a' && hour == 12)
                    hour = 0;
                if (hour == 24) // midnight at the end of the day: keep the day
                    hour = 23, minute = 59;
                // The time ends the date part; anything after it is ignored.
                break;
            }
            numbers.append(number);
        } else if (c.isLetter()) {
            const qsizetype from = i;
            while (i < n && text.at(i).isLetter())
                ++i;
            const QStringView word = text.sliced(from, i - from);
            // Only the first word that names a month counts, and only while fewer than three
            // numbers have been read.
            if (!namedMonth && numbers.size() < 3)
                namedMonth = monthFromName(word);
            // A word after three numbers ends the scan.
            if (numbers.size() >= 3)
                break;
        } else {
            ++i;
        }
    }

    int year = 0, month = 0, day = 0;
    // With three numbers any month name is ignored and the order alone places them: "07/01/03" in
    // order 1 is 7 January 2003.
    if (numbers.size() >= 3) {
        const Number &a = numbers.at(0), &b = numbers.at(1), &c = numbers.at(2);
        switch (dateOrder) {
        case 0:
            month = a.value, day = b.value, year = fullYear(c);
            break;
        case 1:
            day = a.value, month = b.value, year = fullYear(c);
            break;
        default:
            year = fullYear(a), month = b.value, day = c.value;
            break;
        }
    } else if (numbers.size() == 2 && namedMonth) {
        // "14 November 2005", "November 14, 2005", "2005 November 14": a
        // four-digit number is the year, else the order decides.
        month = namedMonth;
        const Number &a = numbers.at(0), &b = numbers.at(1);
        // A number wider than two digits is the year; otherwise the year comes first only in order
        // 2. "November 14, 2005": a=14, b=2005, so day 14, year 2005. "14 Nov 05" in order 2:
        // neither is wide, so year 2014, day 5.
        const bool yearFirst = a.digits > 2 || (b.digits <= 2 && dateOrder == 2);
        year = fullYear(yearFirst ? a : b);
        day = (yearFirst ? b : a).value;
    } else {
        // Fewer numbers, or two numbers without a month name, give nothing; "NA" and an empty text
        // end here.
        return std::nullopt;
    }
    // Rejects 31 April, 29 February in a non-leap year, and month 13 from the wrong order.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month))
        return std::nullopt;
    const CalendarDate date = CalendarDate::fromParts(year, month, day, hour, minute, 0, zone);
    // The built date is checked too, since fromParts can report an invalid one.
    if (!date.isValid())
        return std::nullopt;
    return date;
}
