# The layers of the tree, lowest first: each folder, then the folders its
# files may include from directly (and, through them, everything below).
# The core libraries link in this order (top-level CMakeLists.txt), and the
# test check_layers fails on an include that goes the other way.
set(KP_LAYERS
  "platform"
  "model platform"
  "scheduling model"
  "ganttlayout scheduling"
  "exchange scheduling"
  # Above the core: the programs and the GUI layers.
  "importer exchange ganttlayout"
  "skiffer platform"
  "publishing platform"
  "exchange/gui exchange"
  "gantt ganttlayout"
  # The views beside the chart: PERT, report, the alerts of a day.
  "views gantt"
  # The windows of the shell, each folder one piece of the main window.
  "app/calendars gantt"
  "app/sheets app/calendars gantt"
  "app/contacts gantt"
  "app/inspector app/calendars app/sheets app/contacts gantt"
  "app app/inspector app/calendars app/sheets app/contacts views gantt exchange/gui publishing exchange")

# Sets `out` to the folders `folder` may include from, itself included.
function(kp_layer_reach folder out)
  set(reach ${folder})
  set(pending ${folder})
  while(pending)
    list(POP_FRONT pending current)
    foreach(entry ${KP_LAYERS})
      string(REPLACE " " ";" entry "${entry}")
      list(POP_FRONT entry name)
      if(name STREQUAL current)
        foreach(below ${entry})
          if(NOT below IN_LIST reach)
            list(APPEND reach ${below})
            list(APPEND pending ${below})
          endif()
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# Sets `out` to the folders `folder` builds on directly.
function(kp_layer_below folder out)
  set(result)
  foreach(entry ${KP_LAYERS})
    string(REPLACE " " ";" entry "${entry}")
    list(POP_FRONT entry name)
    if(name STREQUAL folder)
      set(result ${entry})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
