#pragma once

#include "scheduling/kppertlayout.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QPointer>

#include <functional>

class KPProject;

// The PERT chart of a project: one box per plain task in columns by PERT
// level and rows by position, straight lines for the links. The chart is a
// virtual canvas (the layout's size, raised to the viewport) scrolled in
// place: a long chain at a large scale is wider than any widget may be.
// A paint draws the exposed area from the last layout and changes nothing.
class KPPertView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // The picture of a box look (1-10), normal or critical, at a size in
    // device pixels.
    using LookImages = std::function<QImage(int look, bool critical, const QSize &size)>;

    explicit KPPertView(QWidget *parent = nullptr);
    ~KPPertView() override;

    // Lays the project out (its PERT values must be current); none: the
    // view draws nothing at all.
    void setProject(KPProject *project);
    KPProject *project() const { return m_project; }
    // The user's date format for the begin, earliest and latest dates.
    void setDateFormat(const QString &format);
    void setLookImages(LookImages images);

    const KPPertOptions &options() const { return m_options; }
    // Several options at once, then one layout.
    void setOptions(const KPPertOptions &options);
    void setScale(int scale);
    void setCP(bool on);
    void setEL(bool on);
    void setBD(bool on);
    // Only repaints: the boxes stay where they are.
    void setSwitchDraw(int look);

    // A new layout of the project shown, after its PERT values changed.
    void layoutChart();
    const KPPertLayout &chartLayout() const { return m_layout; }
    // The canvas: the layout's size, at least the viewport's.
    QSize canvasSize() const;
    // Draws the area of the canvas (canvas coordinates), as a paint does.
    void drawArea(QPainter &painter, const QRectF &area);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    const QImage &lookImage(int look, bool critical, const QSize &size);

    QPointer<KPProject> m_project;
    QString m_dateFormat = QStringLiteral("%d/%m/%Y");
    KPPertOptions m_options;
    KPPertLayout m_layout;
    LookImages m_lookImages;
    // Scaled look pictures, for the current box size.
    QHash<int, QImage> m_lookCache;
    QSize m_lookCacheSize;
};
