# kp_add_test(NAME SOURCES a.cpp ... [LIBS lib ...] [GUI] [LABELS l ...])
# Core tests carry the label "core" and run in the sanitizer build too.
# GUI tests run offscreen and are left out when only the core is built.
function(kp_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(T_GUI AND KP_CORE_ONLY)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE kpgui Qt6::Test ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE kpcore Qt6::Test ${T_LIBS})
  endif()
  target_compile_definitions(${name} PRIVATE
    KP_SHARED_DIR="${CMAKE_SOURCE_DIR}/../shared"
    KP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KP_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_test(NAME ${name} COMMAND ${name})
  set(labels ${T_LABELS})
  if(T_GUI)
    list(APPEND labels gui)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    list(APPEND labels core)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 600)
endfunction()
