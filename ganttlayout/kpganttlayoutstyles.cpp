/*
 * Turns the action-style and link-style preference lists into tables keyed by id, and tells
 * callers which stored ids no longer match a style. fromPreferenceValues reads each record through
 * intValue and colorValue, which fall back to defaults instead of failing. It hands each record to
 * addActionStyle or addLinkStyle, which also mark that the list holds styles. The lookups and
 * reset checks depend on both the tables and those flags.
 */
#include "ganttlayout/kpganttlayoutstyles.h"

#include "model/kpstylecolor.h"

#include <QVariantMap>

namespace {

// Style records come from preferences and project files: numbers may be
// stored as any numeric kind, colours as archived data.
int intValue(const QVariantMap &record, const char *key, int fallback = 0)
{
    // A missing key or a value with no integer reading fails toLongLong and gives the fallback, as
    // does any number beyond plus or minus one million.
    const QVariant value = record.value(QString::fromLatin1(key));
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok)
        return fallback;
    if (n > 1000000 || n < -1000000)
        return fallback;
    return int(n);
}

KPColor colorValue(const QVariantMap &record, const char *key)
{
    // Only archived byte data is decoded; any other value, or data that fromData rejects, gives
    // opaque black.
    const QVariant value = record.value(QString::fromLatin1(key));
    if (value.typeId() == QMetaType::QByteArray) {
        if (const std::optional<KPColor> color = KPStyleColor::fromData(value.toByteArray()))
            return *color;
    }
    return KPColor{0.0, 0.0, 0.0, 1.0};
}

} // namespace

bool KPGanttStyles::isStyleList(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

KPGanttStyles KPGanttStyles::fromPreferenceValues(const QVariant &actionStyles,
                                                  const QVariant &linkStyles)
{
    KPGanttStyles styles;
    // A list counts once it holds a style: an empty one, like a missing
    // one, draws the default look and leaves the stored ids alone.
    if (isStyleList(actionStyles)) {
        for (const QVariant &entry : actionStyles.toList()) {
            // An entry that is not a map reads as an empty one. Like any record without an id, it
            // is skipped and does not mark the list as holding styles.
            const QVariantMap record = entry.toMap();
            if (!record.contains(QStringLiteral("id")))
                continue;
            KPActionStyle style;
            style.id = intValue(record, "id");
            style.border = qMax(0, intValue(record, "border"));
            style.borderColor = colorValue(record, "border color");
            style.content = intValue(record, "content") > 0;
            style.contentColor = colorValue(record, "content color");
            styles.addActionStyle(style);
        }
    }
    if (isStyleList(linkStyles)) {
        for (const QVariant &entry : linkStyles.toList()) {
            const QVariantMap record = entry.toMap();
            if (!record.contains(QStringLiteral("id")))
                continue;
            KPLinkStyle style;
            style.id = intValue(record, "id");
            // Thickness defaults to 1 when absent and is kept within 0 to 100. dashed and arrow
            // need exactly 1, content needs any positive value, and border is at least 0.
            style.thickness = qBound(0, intValue(record, "thickness", 1), 100);
            style.dashed = intValue(record, "style") == 1;
            style.direction = intValue(record, "direction");
            style.color = colorValue(record, "color");
            style.arrow = intValue(record, "arrow") == 1;
            styles.addLinkStyle(style);
        }
    }
    return styles;
}

void KPGanttStyles::addActionStyle(const KPActionStyle &style)
{
    // The flag is set even when the id repeats and the record is dropped.
    m_hasActionStyles = true;
    // The first record of an id wins, as a search of the list would find it.
    if (!m_actionStyles.contains(style.id))
        m_actionStyles.insert(style.id, style);
}

void KPGanttStyles::addLinkStyle(const KPLinkStyle &style)
{
    m_hasLinkStyles = true;
    if (!m_linkStyles.contains(style.id))
        m_linkStyles.insert(style.id, style);
}

std::optional<KPActionStyle> KPGanttStyles::actionStyle(int id) const
{
    // No lookup answers for an id of 0 or below, even if a record stored one.
    if (id <= 0)
        return std::nullopt;
    const auto it = m_actionStyles.constFind(id);
    if (it == m_actionStyles.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<KPLinkStyle> KPGanttStyles::linkStyle(int id) const
{
    if (id <= 0)
        return std::nullopt;
    const auto it = m_linkStyles.constFind(id);
    if (it == m_linkStyles.constEnd())
        return std::nullopt;
    return *it;
}

bool KPGanttStyles::mustResetActionStyle(int id) const
{
    if (!m_hasActionStyles || id == 0)
        return false;
    // For example, with styles 1 and 3 stored, ids 2 and -4 must reset while ids 1 and 0 stay.
    // With no styles, nothing resets.
    return id < 0 || !m_actionStyles.contains(id);
}

bool KPGanttStyles::mustResetLinkStyle(int id) const
{
    if (!m_hasLinkStyles || id == 0)
        return false;
    return id < 0 || !m_linkStyles.contains(id);
}
