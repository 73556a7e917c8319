#pragma once

#include <array>

// The main window's view modes, in the order of their buttons.
enum class View
{
    GanttWithRessources,
    GanttWithoutRessources,
    Report,
    Pert,
    RessourceLoad
};
inline constexpr std::array<View, 5> kAllViews = {View::GanttWithRessources,
                                                  View::GanttWithoutRessources, View::Report,
                                                  View::Pert, View::RessourceLoad};

// How much time the time-based views show, in the order of their buttons.
enum class DisplayPeriod
{
    All,
    Year,
    Month,
    Week,
    Day
};
inline constexpr std::array<DisplayPeriod, 5> kAllPeriods = {
    DisplayPeriod::All, DisplayPeriod::Year, DisplayPeriod::Month, DisplayPeriod::Week,
    DisplayPeriod::Day};

// What the Gantt chart draws.
enum class DrawingMode
{
    ByRessource,
    WithoutRessources,
    RessourceLoad
};

// The time ruler's own modes: a continuous time line or one day, week,
// month or year (the main window maps its periods onto them).
enum class RulerMode
{
    Continuous,
    OneDay,
    OneWeek,
    OneMonth,
    OneYear
};
