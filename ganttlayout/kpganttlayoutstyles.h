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

    friend bool operator==(const KPActionStyle &, const KPActionStyle &) = default;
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

    friend bool operator==(const KPLinkStyle &, const KPLinkStyle &) = default;
};

class KPGanttStyles
{
public:
    // A list that is absent (not a list), empty or without a usable record
    // changes no style id: tasks and links keep theirs.
    static KPGanttStyles fromPreferenceValues(const QVariant &actionStyles,
                                              const QVariant &linkStyles);

    // Whether a preference value is a list of styles (an empty one too).
    static bool isStyleList(const QVariant &value);

    bool hasActionStyles() const { return m_hasActionStyles; }
    bool hasLinkStyles() const { return m_hasLinkStyles; }
    // Ids 0 or below and ids not in the list mean the default look: nullopt.
    std::optional<KPActionStyle> actionStyle(int id) const;
    std::optional<KPLinkStyle> linkStyle(int id) const;

    // Whether a stored id must go back to 0: only when the list holds styles
    // and lacks it (or the id is negative and there are styles).
    bool mustResetActionStyle(int id) const;
    bool mustResetLinkStyle(int id) const;

    void addActionStyle(const KPActionStyle &style);
    void addLinkStyle(const KPLinkStyle &style);

    friend bool operator==(const KPGanttStyles &, const KPGanttStyles &) = default;

private:
    bool m_hasActionStyles = false;
    bool m_hasLinkStyles = false;
    QHash<int, KPActionStyle> m_actionStyles;
    QHash<int, KPLinkStyle> m_linkStyles;
};
