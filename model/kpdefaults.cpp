/*
 * Fills the preference store: the first-launch defaults, the import of an older property-list
 * dictionary with each value checked against the kind its key expects, the checks run at each
 * start that add only missing keys, and the default action and link style lists. Style records are
 * maps carrying an "id", and drawStyleId draws each id against the list built so far, so ids stay
 * unique within one list. The project merge then uses those ids to decide which records are new.
 * createPrefs, importOldKeplanPrefs and ensureCurrencyDefaults flush with synchronize; the other
 * writers leave flushing to the caller.
 */
#include "model/kpdefaults.h"

#include "model/kpstylecolor.h"
#include "platform/calendardate.h"
#include "platform/fileservices.h"
#include "platform/plistvariant.h"
#include "platform/preferences.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

namespace {

// Key names here are ASCII literals, so the Latin-1 conversion keeps them unchanged.
QString key(const char *text)
{
    return QString::fromLatin1(text);
}

// Shared colours, reused for the preference colours, the style records and the resource-view
// colours written in createPrefs.
const KPColor kBlack{0.0, 0.0, 0.0, 1.0};
const KPColor kYellow{1.0, 1.0, 0.0, 1.0};
const KPColor kBlue{0.0, 0.0, 1.0, 1.0};
const KPColor kRed{1.0, 0.0, 0.0, 1.0};
const KPColor kOrange{1.0, 0.5, 0.0, 1.0};
const KPColor kGreen{0.0, 1.0, 0.0, 1.0};
// The colour of table grid lines: a light grey.
const KPColor kGrid{0.8, 0.8, 0.8, 1.0};

// createPrefs writes each of these report flags true; importOldKeplanPrefs migrates the same names
// as numbers.
const char *const kReportKeys[] = {"report begin date",  "report end date",  "report owner",
                                   "report duration",    "report cost",      "report completion",
                                   "report task margin", "report left cost", "report global cost"};

// Parses day/month/year strings; one that fails to parse is dropped rather than stored, so the
// result can be shorter than its input.
QList<CalendarDate> closedDays(std::initializer_list<const char *> days)
{
    QList<CalendarDate> dates;
    for (const char *day : days) {
        if (auto date = CalendarDate::parse(QString::fromLatin1(day), QStringLiteral("%d/%m/%Y")))
            dates.append(*date);
    }
    return dates;
}

// Bool counts as a number so that boolean flags, such as the report switches createPrefs writes
// with setBool, pass a Kind::Number check.
bool isNumberVariant(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Both a generic variant list and a string list count as a list.
bool isList(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QVariantList ||
           value.metaType().id() == QMetaType::QStringList;
}

// The kind of value an old key must carry to be migrated.
enum class Kind
{
    Text,
    Number,
    List
};

// The final false covers a Kind value outside the three listed.
bool fits(const QVariant &value, Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return value.metaType().id() == QMetaType::QString;
    case Kind::Number:
        return isNumberVariant(value);
    case Kind::List:
        return isList(value);
    }
    return false;
}

// A key absent from the old dictionary is skipped quietly, keeping the value written before; one
// present with the wrong kind is logged and likewise left alone.
void copyKeys(Preferences &prefs, const QVariantMap &old,
              std::initializer_list<std::pair<const char *, Kind>> keys)
{
    for (const auto &[name, kind] : keys) {
        const QString k = key(name);
        const auto it = old.constFind(k);
        if (it == old.cend())
            continue;
        if (fits(*it, kind))
            prefs.setObject(k, *it);
        else
            qWarning("Old preference \"%s\" has an unexpected kind of value; not migrated", name);
    }
}

// A style that is not a map, or a map without "id", gives an invalid variant, which toLongLong
// turns into 0.
QVariant idOf(const QVariant &style)
{
    return style.toMap().value(QStringLiteral("id"));
}

} // namespace

// Keeps only the low 16 bits and reads them as signed, so values run from -32768 to 32767; e.g.
// 0xFFFF becomes -1.
KPDefaults::RandomSource KPDefaults::systemRandom()
{
    return [] { return int(qint16(QRandomGenerator::global()->generate() & 0xFFFF)); };
}

// The translated text of "English" names the current language: an English or French translation
// picks a fixed format, any other language uses the translation of the format string itself.
QString KPDefaults::defaultDateFormat()
{
    const QString language = tr("English");
    if (language == u"English")
        return QStringLiteral("%m/%d/%Y");
    if (language == u"French")
        return QStringLiteral("%d/%m/%Y");
    return tr("%m/%d/%Y");
}

// Collects every id the list already holds (a record without a usable id counts as 0, which no
// drawn id can equal) before drawing.
int KPDefaults::drawStyleId(const QVariantList &styles, const RandomSource &random)
{
    QSet<qint64> used;
    for (const QVariant &style : styles)
        used.insert(idOf(style).toLongLong());
    // An empty function from the caller falls back to the system source.
    const RandomSource source = random ? random : systemRandom();
    // abs(-32768) would give 32798, past the stated range; the lowest value
    // folds onto the highest.
    constexpr int free = 32768;
    // Each draw is masked and read as signed again, so a source returning wider numbers still
    // lands in range; e.g. 65535 gives -1, abs 1, id 31, while -32768 gives abs 32768, capped at
    // 32767, id 32797.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        const int r = qint16(source() & 0xFFFF);
        const int id = std::min(std::abs(r), free - 1) + 30;
        if (!used.contains(id))
            return id;
    }
    // A source that keeps answering used ids: take the first free one.
    for (int id = 30; id < free + 30; ++id) {
        if (!used.contains(id))
            return id;
    }
    // Reached only when every one of the 32768 ids in range is taken.
    return 30;
}

QVariantList KPDefaults::defaultActionStyles(const RandomSource &random)
{
    struct Row
    {
        const char *name;
        int border;
        int content;
        KPColor borderColor;
        KPColor contentColor;
    };
    // QT_TR_NOOP only marks the names for translation; tr translates each one when its record is
    // built.
    const Row rows[] = {
        {QT_TR_NOOP("Black border"), 1, 0, kBlack, kYellow},
        {QT_TR_NOOP("Yellow"), 0, 1, kBlack, kYellow},
        {QT_TR_NOOP("Blue border"), 1, 0, kBlue, kGrid},
        {QT_TR_NOOP("Blue border and gray"), 1, 1, kBlue, kGrid},
        {QT_TR_NOOP("Gray"), 0, 1, kBlue, kGrid},
        {QT_TR_NOOP("Red border and orange"), 1, 1, kRed, kOrange},
    };
    QVariantList styles;
    for (const Row &row : rows) {
        QVariantMap style;
        style.insert(QStringLiteral("Name"), tr(row.name));
        // Passing the list built so far makes each new id differ from those drawn for earlier
        // rows.
        style.insert(QStringLiteral("id"), drawStyleId(styles, random));
        style.insert(QStringLiteral("border"), row.border);
        style.insert(QStringLiteral("content"), row.content);
        // Colours go into the record in KPStyleColor's data form rather than as KPColor values.
        style.insert(QStringLiteral("border color"), KPStyleColor::toData(row.borderColor));
        style.insert(QStringLiteral("content color"), KPStyleColor::toData(row.contentColor));
        styles.append(style);
    }
    return styles;
}

QVariantList KPDefaults::defaultLinkStyles(const RandomSource &random)
{
    struct Row
    {
        const char *name;
        KPColor color;
        int style;
        int direction;
        int arrow;
    };
    // In the rows, style 1 goes with the dotted names, direction 1 with curved and 2 with right
    // angles, and arrow 1 with the arrow names.
    const Row rows[] = {
        {QT_TR_NOOP("Black"), kBlack, 0, 0, 0},
        {QT_TR_NOOP("Black arrow"), kBlack, 0, 0, 1},
        {QT_TR_NOOP("Black curved"), kBlack, 0, 1, 0},
        {QT_TR_NOOP("Black curved arrow"), kBlack, 0, 1, 1},
        {QT_TR_NOOP("Black with right angles"), kBlack, 0, 2, 0},
        {QT_TR_NOOP("Black (dotted)"), kBlack, 1, 0, 0},
        {QT_TR_NOOP("Black arrow (dotted)"), kBlack, 1, 0, 1},
        {QT_TR_NOOP("Black curved (dotted)"), kBlack, 1, 1, 0},
        {QT_TR_NOOP("Black curved arrow (dotted)"), kBlack, 1, 1, 1},
        {QT_TR_NOOP("Black dotted with right angles"), kBlack, 1, 2, 0},
        {QT_TR_NOOP("Black dotted arrow with right angles"), kBlack, 1, 2, 1},
        {QT_TR_NOOP("Blue dotted arrow with right angles"), kBlue, 1, 2, 1},
        {QT_TR_NOOP("Blue curved arrow"), kBlue, 0, 1, 1},
    };
    QVariantList styles;
    for (const Row &row : rows) {
        QVariantMap style;
        style.insert(QStringLiteral("Name"), tr(row.name));
        style.insert(QStringLiteral("id"), drawStyleId(styles, random));
        style.insert(QStringLiteral("color"), KPStyleColor::toData(row.color));
        style.insert(QStringLiteral("style"), row.style);
        style.insert(QStringLiteral("direction"), row.direction);
        style.insert(QStringLiteral("arrow"), row.arrow);
        // Every default link style is one unit thick.
        style.insert(QStringLiteral("thickness"), 1);
        styles.append(style);
    }
    return styles;
}

// random is taken by value so the fallback can replace it once and then serve both style lists.
void KPDefaults::createPrefs(Preferences &prefs, const KPEnvironment &env, RandomSource random)
{
    if (!random)
        random = systemRandom();

    prefs.setString(key("user default date format"), defaultDateFormat());

    prefs.setColor(key("task color"), kYellow);
    prefs.setColor(key("global task color"), KPColor{0.5, 0.5, 0.5, 1.0});
    prefs.setColor(key("KPProjectInfosColor"), KPColor{1.0, 1.0, 0.505, 1.0});
    prefs.setColor(key("MilestonesColor"), KPColor{1.0, 0.1, 0.1, 1.0});
    prefs.setColor(key("alert color"), KPColor{0.262, 0.582, 1.0, 1.0});

    // Every report flag starts on.
    for (const char *report : kReportKeys)
        prefs.setBool(key(report), true);
    prefs.setBool(key("print colors"), true);
    prefs.setBool(key("confirm delete"), true);
    // The trailing slash gives the default the same form importOldKeplanPrefs produces when it
    // migrates a folder.
    prefs.setString(key("projects path"), env.documentsFolder + u'/');
    prefs.setString(key("web path"), QStringLiteral("/Library/WebServer/Documents/"));
    prefs.setString(key("templates folder"), QString());
    prefs.setBool(key("global project"), true);

    // Both lists draw from the same source, but uniqueness holds only within each list, so an
    // action style and a link style may share an id.
    prefs.setObject(key("actions Styles"), defaultActionStyles(random));
    prefs.setObject(key("links Styles"), defaultLinkStyles(random));

    // The USA and French date lists get label lists in the same order as their dates; the GR list
    // gets none.
    prefs.setDateArray(key("USA no working days list"),
                       closedDays({"01/01/2004", "04/07/2004", "11/11/2004", "25/12/2004"}));
    prefs.setObject(key("USA no working days list labels"),
                    QStringList{QStringLiteral("New Year"), QStringLiteral("Independence Day"),
                                QStringLiteral("Veterans Day"), QStringLiteral("Christmas")});
    prefs.setDateArray(key("FR no working days list"),
                       closedDays({"01/01/2004", "01/05/2004", "08/05/2004", "14/07/2004",
                                   "15/08/2004", "01/11/2004", "11/11/2004", "25/12/2004"}));
    prefs.setObject(key("FR no working days list labels"),
                    QStringList{QStringLiteral("Jour de l'an"), QStringLiteral("Fête du travail"),
                                QStringLiteral("Armistice 1945"), QStringLiteral("Fête Nationale"),
                                QStringLiteral("Assomption"), QStringLiteral("Toussain"),
                                QStringLiteral("Armistice 1918"), QStringLiteral("Noël")});
    prefs.setDateArray(
        key("GR no working days list"),
        closedDays({"01/01/2004", "01/05/2004", "03/10/2004", "25/12/2004", "26/12/2004"}));

    prefs.setString(key("templates folder"),
                    env.resourcesFolder + QStringLiteral("/template.html"));
    // The closed-day shade is stored as a single number, not as a colour.
    prefs.setDouble(key("no working days color"), 0.2);
    // Flushes the first group before the remaining keys are written.
    prefs.synchronize();

    prefs.setBool(key("auto save"), false);
    prefs.setBool(key("KPInspectorPaneOpen"), true);
    prefs.setBool(key("KPProjectPaneOpen"), true);
    prefs.setBool(key("KPDisplayDivider"), false);
    prefs.setColor(key("KPBusyRessourceColor"), kOrange);
    prefs.setColor(key("KPRessourcesViewBackgroundColor"), kGreen);
    prefs.setColor(key("KPVeryBusyRessourceColor"), kRed);
    prefs.setColor(key("KPTooBusyRessourceColor"), kBlack);
    // Sunday first, as activeDays reads it: Monday to Friday on, the weekend off.
    prefs.setObject(key("active days"), QVariantList{0, 1, 1, 1, 1, 1, 0});
    prefs.setBool(key("active dot mac synching"), false);
    prefs.setBool(key("active ftp"), false);
    prefs.setBool(key("active network"), false);
    prefs.setBool(key("active web sharing"), false);
    // Alert hours are stored as two-digit strings; importOldKeplanPrefs migrates them as text too.
    prefs.setString(key("alerts end hour"), QStringLiteral("19"));
    prefs.setString(key("alerts start hour"), QStringLiteral("09"));
    prefs.setBool(key("auto move"), false);
    prefs.setBool(key("daily event info"), false);
    prefs.setInteger(key("default links Style"), 0);
    prefs.setInteger(key("default actions Style"), 0);
    prefs.setBool(key("display from yesterday on start"), true);
    prefs.setBool(key("first week on monday"), true);
    prefs.setBool(key("monday first"), false);
    prefs.setInteger(key("no working days"), 0);

    // Written after every other key and followed by the last flush, so its presence means all the
    // earlier writes were issued first.
    prefs.setBool(key("KPFirstLaunchDone"), true);
    prefs.synchronize();
}

// A missing or unreadable file, one over 64 MiB, data PlistVariant cannot parse, and a top level
// that is not a dictionary all give nullopt.
std::optional<QVariantMap> KPDefaults::readOldPreferences(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A preferences file is small; anything huge is not one.
    if (file.size() > 64 * 1024 * 1024)
        return std::nullopt;
    // readAll runs only after the size check, so an oversized file is never loaded.
    const auto value = PlistVariant::fromPlistData(file.readAll());
    if (!value || value->metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

// Runs over the defaults already in the store; copyKeys never removes anything, so a key missing
// from the old dictionary keeps its current value. The keys go in three batches, the last two each
// followed by a flush.
void KPDefaults::importOldKeplanPrefs(Preferences &prefs, const QVariantMap &old)
{
    copyKeys(prefs, old,
             {{"task color", Kind::List},
              {"global task color", Kind::List},
              {"alert color", Kind::List},
              {"user default date format", Kind::Text},
              {"report begin date", Kind::Number},
              {"report end date", Kind::Number},
              {"report owner", Kind::Number},
              {"report duration", Kind::Number},
              {"report cost", Kind::Number},
              {"report completion", Kind::Number},
              {"report task margin", Kind::Number},
              {"report left cost", Kind::Number},
              {"report global cost", Kind::Number},
              {"print colors", Kind::Number},
              {"confirm delete", Kind::Number}});

    // The old generation pointed "projects path" at a folder beside its
    // program, which rarely exists here: keep the Documents default unless
    // the old setting names a real folder.
    const QVariant oldProjects = old.value(key("projects path"));
    // A non-string value, an empty expansion or a path that is not a directory leaves the current
    // projects path untouched; a string naming a folder gets "/" appended unless it already ends
    // with one.
    if (oldProjects.metaType().id() == QMetaType::QString) {
        QString path = FileServices::expandPath(oldProjects.toString());
        if (!path.isEmpty() && QFileInfo(path).isDir()) {
            if (!path.endsWith(u'/'))
                path += u'/';
            prefs.setString(key("projects path"), path);
        }
    }

    // Style lists and closed-day lists are copied whole; only their outer kind is checked, not
    // their entries.
    copyKeys(prefs, old,
             {{"web path", Kind::Text},
              {"global project", Kind::Number},
              {"links Styles", Kind::List},
              {"actions Styles", Kind::List},
              {"USA no working days list", Kind::List},
              {"FR no working days list", Kind::List},
              {"GR no working days list", Kind::List},
              {"templates folder", Kind::Text},
              {"no working days color", Kind::Number}});
    prefs.synchronize();

    // This batch also brings the FTP settings, which createPrefs never writes, so they exist only
    // after a migration.
    copyKeys(prefs, old,
             {{"auto save", Kind::Number},
              {"active days", Kind::List},
              {"active ftp", Kind::Number},
              {"ftp pass", Kind::Text},
              {"ftp path", Kind::Text},
              {"ftp port", Kind::Text},
              {"ftp url", Kind::Text},
              {"ftp user", Kind::Text},
              {"active network", Kind::Number},
              {"active web sharing", Kind::Number},
              {"alerts end hour", Kind::Text},
              {"alerts start hour", Kind::Text},
              {"auto move", Kind::Number},
              {"daily event info", Kind::Number},
              {"default links Style", Kind::Number},
              {"default actions Style", Kind::Number},
              {"display from yesterday on start", Kind::Number},
              {"first week on monday", Kind::Number},
              {"monday first", Kind::Number},
              {"no working days", Kind::Number}});
    prefs.synchronize();
}

// Each key is written only when absent, so a user's own setting survives every start; e.g. an
// empty system symbol on a fresh store gives "$".
void KPDefaults::ensureCurrencyDefaults(Preferences &prefs, const QString &systemCurrencySymbol)
{
    if (!prefs.contains(key("currency symbol")))
        prefs.setString(key("currency symbol"), systemCurrencySymbol.isEmpty()
                                                    ? QStringLiteral("$")
                                                    : systemCurrencySymbol);
    if (!prefs.contains(key("currency symbol position")))
        prefs.setInteger(key("currency symbol position"), 0);
    if (!prefs.contains(key("decimal separator")))
        prefs.setString(key("decimal separator"), QStringLiteral("."));
    if (!prefs.contains(key("thousands separator")))
        prefs.setString(key("thousands separator"), QStringLiteral(","));
    if (!prefs.contains(key("has thousands separator")))
        prefs.setBool(key("has thousands separator"), true);
    prefs.synchronize();
}

// Unlike the currency step, this one does not flush.
void KPDefaults::ensureTimeFormat(Preferences &prefs)
{
    if (!prefs.contains(key("time format")))
        prefs.setInteger(key("time format"), 1);
}

// The choice is copied, not removed, so it is applied again at each start while it stays in the
// store.
void KPDefaults::applyNextLaunchChoices(Preferences &prefs)
{
    const QString next = key("use globalProject on next launch");
    if (prefs.contains(next))
        prefs.setBool(key("global project"), prefs.boolForKey(next));
}

// Uses defaultDateFormat, so the value follows the language of the run that adds it.
void KPDefaults::ensureDateFormat(Preferences &prefs)
{
    if (!prefs.contains(key("user default date format")))
        prefs.setString(key("user default date format"), defaultDateFormat());
}

// Keeps the user's records in order and appends project maps whose id is new, dropping repeats
// within the project too; e.g. user ids 31 and 40 with project ids 40, 55, 55 give 31, 40, 55.
// Non-map project entries are skipped, while user entries are kept as they are.
QVariantList KPDefaults::mergeStyleLists(const QVariantList &user, const QVariantList &project)
{
    QVariantList merged = user;
    QSet<qint64> ids;
    for (const QVariant &style : user)
        ids.insert(idOf(style).toLongLong());
    for (const QVariant &style : project) {
        if (style.metaType().id() != QMetaType::QVariantMap)
            continue;
        const qint64 id = idOf(style).toLongLong();
        if (ids.contains(id))
            continue;
        ids.insert(id);
        merged.append(style);
    }
    return merged;
}

// Writes both keys even when nothing new is added, so this overload always returns true.
bool KPDefaults::mergeStylesForProject(Preferences &prefs, const QVariantList &projectActionStyles,
                                       const QVariantList &projectLinkStyles)
{
    const QString actionsKey = key("actions Styles");
    const QString linksKey = key("links Styles");
    prefs.setObject(actionsKey,
                    mergeStyleLists(prefs.arrayForKey(actionsKey), projectActionStyles));
    prefs.setObject(linksKey, mergeStyleLists(prefs.arrayForKey(linksKey), projectLinkStyles));
    return true;
}

bool KPDefaults::mergeStylesForProject(Preferences &prefs, const QVariantList &projectStyles)
{
    // Needs at least two entries, both lists; the first is taken as the action styles and the
    // second as the link styles, and any further entries are ignored.
    if (projectStyles.size() < 2 || !isList(projectStyles.at(0)) || !isList(projectStyles.at(1)))
        return false;
    return mergeStylesForProject(prefs, projectStyles.at(0).toList(), projectStyles.at(1).toList());
}

// Falls back to Monday to Friday for a value that is not a list, a list without exactly seven
// entries, or any entry that is not a number.
std::array<bool, 7> KPDefaults::activeDays(const Preferences &prefs)
{
    constexpr std::array<bool, 7> mondayToFriday{false, true, true, true, true, true, false};
    const QVariant value = prefs.objectForKey(key("active days"));
    if (!isList(value))
        return mondayToFriday;
    const QVariantList list = value.toList();
    if (list.size() != 7)
        return mondayToFriday;
    std::array<bool, 7> days{};
    bool any = false;
    // Any non-zero number counts as a working day, e.g. 0.5 or true; seven zeros fall back to
    // Monday to Friday.
    for (int i = 0; i < 7; ++i) {
        if (!isNumberVariant(list.at(i)))
            return mondayToFriday;
        days[i] = list.at(i).toDouble() != 0.0;
        any = any || days[i];
    }
    return any ? days : mondayToFriday;
}
