#pragma once

#include "exchange/mpxreader.h"
#include "platform/calendardate.h"

#include <QTimeZone>

#include <array>
#include <optional>

// A task record ("70") through the layout of the task definition record
// ("61"): a value is absent when the layout does not name it or the line is
// too short to hold it.
struct MpxTaskRecord
{
    std::optional<QString> uniqueId;
    std::optional<QString> id;
    std::optional<QString> outlineLevel;
    // "" when the layout has the column but the line is too short.
    std::optional<QString> summary;
    std::optional<QString> name;
    std::optional<QString> start;
    std::optional<QString> finish;
    std::optional<QString> percentComplete;
};

// What the MPX import reads of the records of a file; every value is absent
// when its record or field is missing.
struct MpxDocument
{
    // First "20": the weekly pattern, Sunday first; a flag is absent when its
    // field is empty or missing.
    bool hasCalendar = false;
    std::array<std::optional<bool>, 7> weekDays;
    // First "12", field 1: 0 month/day/year, 1 day/month/year, 2 year/month/day.
    // Absent when there is no such record or field; any other text gives -1,
    // an order no date can be read with.
    std::optional<int> dateOrder;
    // First "30".
    bool hasProjectRecord = false;
    std::optional<QString> projectName;
    std::optional<QString> projectStart;
    std::optional<QString> projectFinish;
    // Every "50": the name through the layout of "41", and its unique ID
    // (else its ID).
    QList<std::optional<QString>> resourceNames;
    QList<std::optional<QString>> resourceIds;
    // Every "70".
    QList<MpxTaskRecord> tasks;

    static MpxDocument fromFile(const MpxFile &file);
};

// An MPX date in the given order (0, 1 or 2; any other value reads nothing).
// Tolerates what writers put around the three numbers: a weekday word before
// them ("Tue 07/01/03", "Di 07.01.03"), any date separator, a month name
// ("14 November 2005"), two- or four-digit years (two digits: 69-99 are
// 1969-1999, 00-68 2000-2068) and a time after them ("08:00", "9:00 AM").
// "NA", an empty text or an impossible date give nothing.
std::optional<CalendarDate> parseMpxDate(QStringView text, int dateOrder,
                                         const QTimeZone &zone = QTimeZone::systemTimeZone());
