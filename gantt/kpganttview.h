#pragma once

#include <QScrollArea>

class KPCalendar;
class KPGanttInteraction;
class KPProject;
class KPProjectView;
class KPRulerView;
class Preferences;

// The right side of the Gantt split view: the time ruler above the chart,
// scrolling together. The chart scrolls in this area; the ruler sits in its
// top margin, exactly as wide as the visible part of the chart, and follows
// the horizontal scroll bar (a drag on the ruler moves it). The resource rows
// pane beside it follows verticalScrollBar().
//
// The calendar's visible width is kept equal to the chart's visible width.
class KPGanttView : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int kDefaultRulerHeight = 56;

    KPGanttView(KPCalendar *calendar, Preferences *prefs, QWidget *parent = nullptr);
    ~KPGanttView() override;

    KPRulerView *rulerView() const { return m_ruler; }
    KPProjectView *projectView() const { return m_chart; }
    // Mouse and keyboard editing on the chart.
    KPGanttInteraction *interaction() const { return m_interaction; }

    // Gives the project to the ruler and the chart.
    void setProject(KPProject *project);

    void setRulerHeight(int height);
    int rulerHeight() const { return m_rulerHeight; }

    // Scrolls ruler and chart so that x is the left edge of the visible area.
    void scrollViewToPoint(float x);
    // To that percentage (0-100) of the scrollable width.
    void scrollProjectView(int percent);
    float visibleWidth() const;

    // Shown over the chart's area while no project is open (owned by the
    // caller; may be none).
    void setEmptyProjectView(QWidget *view);

Q_SIGNALS:
    // The visible area moved (either direction).
    void viewScrolled();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void placeRuler();
    void updateEmptyView();

    KPRulerView *m_ruler = nullptr;
    KPProjectView *m_chart = nullptr;
    KPGanttInteraction *m_interaction = nullptr;
    QWidget *m_emptyView = nullptr;
    int m_rulerHeight = kDefaultRulerHeight;
};
