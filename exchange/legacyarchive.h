#pragma once

#include "platform/archiveobject.h"
#include "platform/calendardate.h"
#include "platform/valuetypes.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class Preferences;

// The classes of the previous generation's files ("kpm", and "hpf" files of
// the same structure), as they decode themselves from a sequential archive
// (values in order) or a keyed one (by key).

struct QVResource
{
    int version = 0;
    QString name; // null when the archive has none
    std::optional<KPTextAttributes> nameAttributes;
    std::optional<KPColor> boxColor;
    bool anonymous = false;
    double cost = 0.0;
    QString type;
};

struct QVTask
{
    int version = 0;
    QString name;
    qint64 resourceId = 0; // 0: no resource
    CalendarDate earliestBeginDate;
    CalendarDate latestEndDate;
    double duration = 0.0; // seconds
    std::optional<KPTextAttributes> nameAttributes;
    QString notes;
    std::optional<KPColor> boxColor;
    int completionPercentage = 0;
    bool locked = false; // stored from version 11 on
};

struct QVDependence
{
    int version = 0;
    std::optional<qint64> precedingTaskId;
    std::optional<qint64> followingTaskId;
    double delay = 0.0;
};

// A dictionary with the name of the comparison method that orders its keys
// by their values. Entries are kept in that order (`ordered_keys_array`).
template<typename T> struct QVOrderedMutableDictionary
{
    int version = 0;
    QString selector;                    // `the_selector`
    QList<std::pair<qint64, T>> ordered; // key and value, in key order
};

struct QVProject
{
    int version = 0;
    bool displayed = false;
    QString name;
    QList<qint64> impliedResourcesArray; // resource ids
    QVOrderedMutableDictionary<QVTask> tasksArray;
    QList<QVDependence> dependenciesArray;
    std::optional<KPColor> boxColor;
    std::optional<KPTextAttributes> nameAttributes;
    std::optional<KPTextAttributes> descriptionAttributes;
    CalendarDate beginDate;
    CalendarDate deadline;
    bool secured = false;
    quint32 passwordHash = 0;
};

// The whole file: its projects and the resources they share.
struct KPLegacyArchive
{
    QList<QVProject> projects;
    QVOrderedMutableDictionary<QVResource> resources;
};

class KPLegacyArchiveReader
{
    Q_DECLARE_TR_FUNCTIONS(KPLegacyArchiveReader)

public:
    // `preferences` keeps the list of resource types ("types") up to date
    // with the types the file names; none: the list is left alone.
    explicit KPLegacyArchiveReader(Preferences *preferences = nullptr)
        : m_preferences(preferences)
    {
    }

    // Nullopt when the data is no such archive; error() says why.
    std::optional<KPLegacyArchive> read(const QByteArray &data);
    QString error() const { return m_error; }

    // The comparison methods the old classes had; a dictionary naming any
    // other keeps the archive's order.
    static constexpr char16_t kTaskCompare[] = u"compare:";
    static constexpr char16_t kResourceCompare[] = u"caseInsensitiveCompareName:";

private:
    bool fail(const QString &message);
    std::optional<QVProject> project(const ArchiveValue &value);
    std::optional<QVTask> task(const ArchiveValue &value);
    std::optional<QVResource> resource(const ArchiveValue &value);
    std::optional<QVDependence> dependence(const ArchiveValue &value);
    template<typename T, typename Decode>
    std::optional<QVOrderedMutableDictionary<T>> orderedDictionary(const ArchiveValue &value,
                                                                   Decode decode);
    void noteType(const QString &type);

    Preferences *m_preferences = nullptr;
    QString m_error;
};
