#pragma once

#include "model/kpgeometry.h"
#include "model/kptask.h"

#include <QList>
#include <QString>

#include <vector>

class KPProject;

// What the PERT chart shows and at which size. Box sizes follow the scale
// and the bands shown: one band for the name, one more with the begin date
// and duration (BD), one more with the earliest and latest begins (EL).
class KPPertOptions
{
public:
    // The slider's value: 1 shrinks to two thirds, 2 is the natural size,
    // s >= 3 enlarges s - 1 times.
    void setScale(int scale);
    void setSwitchDraw(int look) { m_switchDraw = look; }
    void setCP(bool on) { m_CP = on; }
    void setEL(bool on)
    {
        m_EL = on;
        calcVert();
    }
    void setBD(bool on)
    {
        m_BD = on;
        calcVert();
    }
    void calcVert();

    int policeSize() const { return m_policeSize; }
    float vert() const { return m_vert; }
    float horz() const { return m_horz; }
    float margin() const { return m_margin; }
    int switchDraw() const { return m_switchDraw; }
    float mCoef() const { return m_mCoef; }
    bool CP() const { return m_CP; }
    bool EL() const { return m_EL; }
    bool BD() const { return m_BD; }
    // Links are drawn thicker only when enlarged.
    float lineWidth() const { return m_mCoef > 1.0f ? m_mCoef * 1.5f : 1.0f; }

private:
    int m_policeSize = 9;
    float m_vert = 50.0f;
    float m_horz = 144.0f;
    float m_margin = 40.0f;
    int m_switchDraw = 0;
    float m_mCoef = 1.0f;
    bool m_CP = true;
    bool m_EL = false;
    bool m_BD = true;
};

// One text of a box, centred in its rectangle.
struct KPPertBand
{
    KPRect rect;
    QString text;
};

struct KPPertBox
{
    KPTaskPtr task;
    KPRect rect;
    // On the critical path with CP on: drawn red.
    bool critical = false;
    QList<KPPertBand> bands;
};

struct KPPertLink
{
    KPPoint from;
    KPPoint to;
    bool critical = false;
};

// Everything the PERT chart draws, computed once per change so painting
// only reads it.
class KPPertLayout
{
public:
    KPPertLayout() = default;
    // Lays out the project's plain tasks by PERT level and position (which
    // calcPertValues must have set) and stores each box in its task's
    // pertRect. `dateFormat` is the user's date format.
    KPPertLayout(KPProject &project, const KPPertOptions &options, const QString &dateFormat);

    const std::vector<KPPertBox> &boxes() const { return m_boxes; }
    const std::vector<KPPertLink> &links() const { return m_links; }
    float width() const { return m_width; }
    float height() const { return m_height; }

    // Indexes of the boxes and links that may meet the area.
    std::vector<int> boxesIn(const KPRect &area) const;
    std::vector<int> linksIn(const KPRect &area) const;

    // The earliest and latest begins' format: "%Y" becomes "%y" within the
    // first 8 characters, where a date format keeps its day, month and year.
    static QString shortYearFormat(const QString &dateFormat);

private:
    std::vector<KPPertBox> m_boxes;
    std::vector<KPPertLink> m_links;
    // m_columns[level][position]: the box there, or -1.
    std::vector<std::vector<int>> m_columns;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_horz = 0.0f;
    float m_vert = 0.0f;
    float m_margin = 0.0f;
};
