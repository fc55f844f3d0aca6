# Most of a test program's compile time goes to the same few headers: GoogleTest's and, in the
# window tests, Qt Widgets'. A test program compiles them once, as a precompiled header, or takes
# the one of a program built with the same flags.
#
# zelton_precompile_test_headers(target [QT header...]): GoogleTest and the standard library
# headers the tests share, plus the Qt headers named (only those of modules the target links).
# zelton_precompile_test_headers(target REUSE_FROM other): the precompiled header of `other`.
#
# A header that cannot be used is reported (-Winvalid-pch): with warnings as errors the build
# stops rather than quietly compiling every header again.
function(zelton_precompile_test_headers target)
  cmake_parse_arguments(ARG "" "REUSE_FROM" "QT" ${ARGN})
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  if(ARG_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
    return()
  endif()
  set(headers
    <gtest/gtest.h> <algorithm> <array> <chrono> <functional> <memory> <optional> <string>
    <thread> <vector>)
  foreach(header IN LISTS ARG_QT)
    list(APPEND headers <${header}>)
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# The Qt Widgets headers most window tests include, directly or through the window's classes.
set(ZELTON_TEST_WIDGETS_HEADERS
  QApplication QWidget QComboBox QCheckBox QLabel QPushButton QRadioButton QString QTimer)
