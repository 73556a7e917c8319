#pragma once

#include "gantt/kpviewmodes.h"

// Tags of the menu items: the enabling rules go by tag. Tags outside 0-104
// are always enabled.
namespace KPMenuTag {

// View modes (the tag is the mode, except the resource load).
inline constexpr int GanttWithRessources = 0;
inline constexpr int GanttWithoutRessources = 1;
inline constexpr int Report = 2;
inline constexpr int Pert = 3;
inline constexpr int RessourceLoad = 53;

// File and project.
inline constexpr int SaveAs = 5;
inline constexpr int Print = 6;
inline constexpr int ExportImage = 9;
inline constexpr int Export = 10;
inline constexpr int Publish = 11;
inline constexpr int CriticalPath = 12;
inline constexpr int SelectionInfo = 18;
inline constexpr int Save = 20;
inline constexpr int Close = 54;

// Editing.
inline constexpr int NewTask = 1;
inline constexpr int NewMilestone = 3;
inline constexpr int NewDailyEvent = 4;
inline constexpr int DeleteRessource = 7;
inline constexpr int LockTask = 8;
inline constexpr int Delete = 13;
inline constexpr int NewGroup = 14;
inline constexpr int NewProcess = 15;
inline constexpr int SelectTasksOfRessource = 17;
inline constexpr int MoveAllTasks = 19;
inline constexpr int AddFileToProject = 21;
inline constexpr int ProjectPassword = 22;
inline constexpr int Undo = 24;
inline constexpr int Redo = 25;
inline constexpr int ClearCriticalPath = 26;

// Display.
inline constexpr int GanttDisplayOption = 23;
inline constexpr int ShowAllTask = 50;
inline constexpr int ClosedDaysUp = 51;
inline constexpr int Divider = 52;
inline constexpr int GoLeft = 60;
inline constexpr int GoToToday = 61;
inline constexpr int GoRight = 62;
inline constexpr int PeriodBase = 100; // 100 all ... 104 day

// Always enabled.
inline constexpr int NewProject = 200;
inline constexpr int Open = 201;
inline constexpr int Quit = 202;
inline constexpr int Preferences = 203;
inline constexpr int About = 204;
inline constexpr int Help = 205;
inline constexpr int ProjectPane = 210;
inline constexpr int InspectorPane = 211;
inline constexpr int RessourcePane = 212;
inline constexpr int IncreaseScale = 213;
inline constexpr int DecreaseScale = 214;
inline constexpr int CustomizeToolbar = 215;
inline constexpr int SelectionInfoPanel = 216;

// File menu: the recent files, home projects, imports and exports. The two
// iCalendar exports keep the tags their rules go by.
inline constexpr int ExportIcalRessource = SelectTasksOfRessource;
inline constexpr int ExportIcalAllTasks = MoveAllTasks;
inline constexpr int OpenRecent = 220;
inline constexpr int OpenHomeProject = 221;
inline constexpr int SaveAll = 222;
inline constexpr int CloseAll = 223;
inline constexpr int ImportMspdi = 224;
inline constexpr int ImportMpx = 225;
inline constexpr int ImportKpm = 226;
inline constexpr int ImportHpf = 227;
inline constexpr int ExportTaskToCalendar = 228;
inline constexpr int ExportText = 229;
inline constexpr int ExportOwnXml = 230;
inline constexpr int ExportMspdi = 231;
inline constexpr int ExportRessources = 232;
inline constexpr int ClearRecent = 233;

// The view a view-mode item's tag stands for, and back.
constexpr View viewForTag(int tag)
{
    switch (tag) {
    case GanttWithoutRessources:
        return View::GanttWithoutRessources;
    case Report:
        return View::Report;
    case Pert:
        return View::Pert;
    case RessourceLoad:
        return View::RessourceLoad;
    default:
        return View::GanttWithRessources;
    }
}
constexpr int tagForView(View view)
{
    switch (view) {
    case View::GanttWithoutRessources:
        return GanttWithoutRessources;
    case View::Report:
        return Report;
    case View::Pert:
        return Pert;
    case View::RessourceLoad:
        return RessourceLoad;
    case View::GanttWithRessources:
        break;
    }
    return GanttWithRessources;
}

// The period a period item's tag stands for (none outside 100-104), and back.
constexpr bool isPeriodTag(int tag)
{
    return tag >= PeriodBase && tag <= PeriodBase + 4;
}
constexpr DisplayPeriod periodForTag(int tag)
{
    return isPeriodTag(tag) ? DisplayPeriod(tag - PeriodBase) : DisplayPeriod::All;
}
constexpr int tagForPeriod(DisplayPeriod period)
{
    return PeriodBase + int(period);
}

} // namespace KPMenuTag
