#pragma once

#include "model/kpdependency.h"
#include "model/kptask.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <variant>

class KPProject;
class KPProjectView;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QKeyEvent;

// Mouse and keyboard editing on the Gantt chart. Attached to a chart widget
// as an event filter, it turns presses, drags and releases into model edits:
// selecting, moving and resizing bars, moving a bar to another resource's
// row, creating tasks and links by dragging, renaming in place and the
// arrow and delete keys. A drag is a plain press/move/release sequence on
// the widget (Qt's implicit mouse grab), never a nested event loop; the
// model follows the mouse live and the date rules with it. Each finished
// gesture marks the project modified once: snapshots are suspended from
// the press to the release.
//
// What belongs to the main window (the selection panel, the inspector, the
// outline, the delete command, the context menu) is asked for by signal.
class KPGanttInteraction : public QObject
{
    Q_OBJECT

public:
    using Hit = std::variant<std::monostate, KPTaskPtr, KPDependencyPtr>;

    // Both ends of a bar within this distance start a resize.
    static constexpr float kEdgeWidth = 5.0f;
    // A vertical move shorter than this keeps the task on its row.
    static constexpr float kRowSlack = 10.0f;

    explicit KPGanttInteraction(KPProjectView *view);
    ~KPGanttInteraction() override;

    KPProjectView *view() const { return m_view; }

    // The global project new tasks and links are also added to (may be none);
    // while it is displayed the chart is not editable.
    void setFusion(KPProject *fusion);
    void setGlobalProjectDisplayed(bool on) { m_globalProjectDisplayed = on; }

    // The link, else the bar, under a point: links first, then bars, each in
    // drawing order, the first that contains the point winning.
    Hit didClickedOnSomething(const QPointF &point) const;
    // The bar's task under a point (links ignored) and the resource of its row.
    KPTaskPtr taskUnder(const QPointF &point, KPRessourceRecordPtr *ressource = nullptr) const;

    const KPTaskList &selectedTasks() const { return m_selectedTasks; }
    // Makes the task the whole selection, here and in its flag.
    void selectTask(const KPTaskPtr &task);
    void removeSelectedTasks();
    // The chart shows another project (or none): the selection, a gesture
    // and in-place editing end.
    void forgetSelection();
    bool spaceBarDown() const { return m_spaceBarDown; }
    bool isEditingName() const { return m_nameField != nullptr; }
    // Ends in-place name editing without changing the name.
    void removeTextFields();

    // The context menu for the selection (a task or a link); none otherwise.
    // The caller owns it. A right click pops it up unless setShowsMenus(false).
    QMenu *menuForSelectedObject(QWidget *parent = nullptr);
    void setShowsMenus(bool on) { m_showsMenus = on; }

    // The texts of the selection panel.
    static QString selectionText(const KPTaskList &selection);
    static QString movedTaskText(const KPTask &task);

Q_SIGNALS:
    void selectionInfoRequested(const QString &text, const QPointF &globalPos);
    void selectionInfoHidden();
    void inspectorRefreshRequested();
    void outlineReloadRequested();
    // The outline's row under a click in the resource-load view.
    void rowSelected(int row);
    // The delete keys: the main window deletes the selection.
    void deleteRequested();
    // The task menu: the inspector on the task's page; the selected task off
    // the selected resource row.
    void inspectorRequested();
    void removeFromRessourceRequested();
    // The task inspector is hidden while a name is edited in place.
    void taskInspectorVisibilityRequested(bool visible);
    // After a right click selected the object under it: the main window
    // shows its menu for the selection there.
    void contextMenuRequested(const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Gesture
    {
        None,
        ResizeLeft,
        ResizeRight,
        MoveOne,
        MoveMany,
        Link,
        DrawPending
    };

    KPProject *project() const;
    bool isByRessource() const;
    void mousePress(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void mouseRelease(QMouseEvent *event);
    void mouseDoubleClick(QMouseEvent *event);
    bool keyPress(QKeyEvent *event);
    bool keyRelease(QKeyEvent *event);
    void contextMenu(const QPoint &pos, const QPoint &globalPos);

    void beginGesture(Gesture gesture, const QPointF &point);
    void endGesture();
    void deselectAll();
    int rowAt(float y, int *subRow) const;
    KPRessourceRecordPtr ressourceOfRow(int row) const;
    bool isResourceRow(int row) const;

    void resizeTo(const QPointF &q);
    // Moves the tasks by whole days; false when the date rules refused it.
    bool shiftTask(KPTask &task, int days);
    bool moveBy(const QPointF &q);
    void moveToRow(const QPointF &q);
    void dragLink(const QPointF &q);
    void dropLink(const QPointF &q);
    KPTaskPtr drawTask(int row, int subRow, float x);
    void startNameEditing(const KPTaskPtr &task, int row);
    void arrowKey(int days);
    void showSelectionInfo(const QPointF &point);

    KPProjectView *m_view = nullptr;
    QPointer<KPProject> m_fusion;
    bool m_globalProjectDisplayed = false;
    KPTaskList m_selectedTasks;
    bool m_spaceBarDown = false;
    bool m_hasHidTaskInspector = false;
    QLineEdit *m_nameField = nullptr;
    KPTaskPtr m_nameTask;
    bool m_showsMenus = true;
    int m_menuRow = -1;

    // The gesture in progress.
    Gesture m_gesture = Gesture::None;
    QPointer<KPProject> m_gestureProject;
    KPTaskPtr m_task;
    QPointF m_press;
    QPointF m_anchor;
    int m_sourceRow = -1;
    int m_pressRow = -1;
    int m_pressSubRow = 1;
    KPRessourceRecordPtr m_linkRessource;
    bool m_moved = false;
    bool m_changed = false;
};
