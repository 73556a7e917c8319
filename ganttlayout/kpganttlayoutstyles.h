#pragma once

#include "platform/valuetypes.h"

#include <QHash>
#include <QVariantList>

#include <optional>

// The action-style and link-style records of the preferences ("actions
// Styles", "links Styles"), read once per layout pass into plain values.
struct KPActionStyle
{
    int id = 0;
    int border = 0;
    KPColor borderColor;
    bool content = false;
    KPColor contentColor;
};

struct KPLinkStyle
{
    int id = 0;
    int thickness = 1;
    bool dashed = false;
    // 0 straight, 1 S-curve, 2 right angles; anything else draws no line.
    int direction = 0;
    KPColor color;
    bool arrow = false;
};

class KPGanttStyles
{
public:
    // A list that is absent (not a list) is kept apart from an empty one: a
    // task keeps its style id when there is no list at all.
    static KPGanttStyles fromPreferenceValues(const QVariant &actionStyles,
                                              const QVariant &linkStyles);

    bool hasActionStyles() const { return m_hasActionStyles; }
    bool hasLinkStyles() const { return m_hasLinkStyles; }
    // Ids 0 or below and ids not in the list mean the default look: nullopt.
    std::optional<KPActionStyle> actionStyle(int id) const;
    std::optional<KPLinkStyle> linkStyle(int id) const;

    // Whether a stored id must go back to 0: only when the list exists and
    // lacks it (or the id is negative and there is a list).
    bool mustResetActionStyle(int id) const;
    bool mustResetLinkStyle(int id) const;

    void addActionStyle(const KPActionStyle &style);
    void addLinkStyle(const KPLinkStyle &style);

private:
    bool m_hasActionStyles = false;
    bool m_hasLinkStyles = false;
    QHash<int, KPActionStyle> m_actionStyles;
    QHash<int, KPLinkStyle> m_linkStyles;
};
