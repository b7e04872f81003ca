# The uninstaller: its non-window layers (workers, core, controller) and the program, whose
# silent run models work without windows.
add_library(uninstallcore STATIC
  src/uninstall_folder.cpp
  src/uninstall_cleaner.cpp
  src/uninstall_check.cpp
  src/run_exe_file.cpp
  src/uninstall_core.cpp
  src/uninstall_removals.cpp
  src/uninstall_command_line.cpp
  src/uninstall_control.cpp)
target_link_libraries(uninstallcore PUBLIC setupcore shlwapi advapi32 ole32)

# Version block and manifest, compiled the way the other programs' resources are.
set(_uninstall_rc ${CMAKE_CURRENT_BINARY_DIR}/uninstall.rc.obj)
add_custom_command(OUTPUT ${_uninstall_rc}
  COMMAND ${CMAKE_RC_COMPILER} -O coff -I ${CMAKE_CURRENT_SOURCE_DIR}/uninstall -I ${CMAKE_CURRENT_SOURCE_DIR}/res
          ${CMAKE_CURRENT_SOURCE_DIR}/uninstall/uninstall.rc ${_uninstall_rc}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/uninstall/uninstall.rc
          ${CMAKE_CURRENT_SOURCE_DIR}/res/setup.manifest
  COMMENT "Compiling the uninstaller's resources")
add_executable(uninstall WIN32 uninstall/uninstall_main.cpp ${_uninstall_rc})
target_link_libraries(uninstall PRIVATE uninstallcore)
# A single file: the C and C++ runtimes are linked in (the temporary copy runs on its own).
target_link_options(uninstall PRIVATE -municode -static)

if(TANDREL_RUN_TESTS OR CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_SOURCE_DIR}/tests/uninstall_tests.cmake)
endif()
