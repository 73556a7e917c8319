#pragma once

#include <QIcon>
#include <QImage>

// The application's pictures: every button and toolbar icon, drawn in code
// on a 24-point grid so they stay sharp at any size and share one look.
namespace KPArtwork {

enum class Symbol
{
    GanttRessources,
    GanttTasks,
    Report,
    Pert,
    RessourceLoad,
    ProjectPane,
    InspectorPane,
    ShowAllTasks,
    Divider,
    ClosedDaysUp,
    RessourceNames,
    GoLeft,
    GoRight,
    Today,
    NewProject,
    NewTask,
    NewGroup,
    NewProcess,
    NewMilestone,
    NewDailyEvent,
    Delete,
    Print,
    Ressources,
    Preferences,
    Customize,
    Help,
    Calendar,
    Open,
    Save,
    AppIcon
};

QIcon icon(Symbol symbol);
// The picture alone, at a size in device pixels.
QImage image(Symbol symbol, int size);
// The attached-files picture (14 x 18 design), one page or a stack.
QImage documentImage(bool many);

// The PERT chart's box looks 1-10, normal or on the critical path, filling
// a box of `size` device pixels; opaque, light enough for black text.
QImage pertLook(int look, bool critical, const QSize &size);
// The PERT toggles' pictures, on and off: 3 the critical path, 2 the
// earliest and latest begins, 1 the begin date and duration.
QIcon pertToggle(int which);

} // namespace KPArtwork
