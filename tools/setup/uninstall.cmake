# The uninstaller: its non-window layers (workers, core, controller), its windows and the
# program.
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

# The uninstaller's windows: the prompt, the progress window, the bridge that posts to them and
# the pictures they show, drawn by uninstall_art.py at build time.
set(_uninstall_art ${CMAKE_CURRENT_SOURCE_DIR}/uninstall/uninstall_art.py)
set(_uninstall_pack ${CMAKE_CURRENT_BINARY_DIR}/uninstall_pack.cpp)
set(_uninstall_icon ${CMAKE_CURRENT_BINARY_DIR}/uninstall.ico)
add_custom_command(OUTPUT ${_uninstall_pack}
  COMMAND ${QEGUI_PYTHON3} ${_uninstall_art} pack ${_uninstall_pack}
  DEPENDS ${_uninstall_art} ${QEGUI_PACK_TOOL}
  COMMENT "Drawing and packing the uninstaller's pictures")
add_custom_command(OUTPUT ${_uninstall_icon}
  COMMAND ${QEGUI_PYTHON3} ${_uninstall_art} icon ${_uninstall_icon}
  DEPENDS ${_uninstall_art} ${QEGUI_PACK_TOOL}
  COMMENT "Drawing the uninstaller's icon")
add_library(uninstallui STATIC
  src/uninstall_art.cpp
  src/uninstall_prompt_window.cpp
  src/uninstall_main_window.cpp
  src/uninstall_ui.cpp
  ${_uninstall_pack})
target_link_libraries(uninstallui PUBLIC uninstallcore qegui)

# Icon, version block and manifest, compiled the way the other programs' resources are.
set(_uninstall_rc ${CMAKE_CURRENT_BINARY_DIR}/uninstall.rc.obj)
add_custom_command(OUTPUT ${_uninstall_rc}
  COMMAND ${CMAKE_RC_COMPILER} -O coff -I ${CMAKE_CURRENT_SOURCE_DIR}/uninstall -I ${CMAKE_CURRENT_SOURCE_DIR}/res
          -I ${CMAKE_CURRENT_BINARY_DIR}
          ${CMAKE_CURRENT_SOURCE_DIR}/uninstall/uninstall.rc ${_uninstall_rc}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/uninstall/uninstall.rc
          ${CMAKE_CURRENT_SOURCE_DIR}/res/setup.manifest ${_uninstall_icon}
  COMMENT "Compiling the uninstaller's resources")
add_executable(uninstall WIN32 uninstall/uninstall_main.cpp ${_uninstall_rc})
target_link_libraries(uninstall PRIVATE uninstallui)
# A single file: the C and C++ runtimes are linked in (the temporary copy runs on its own).
target_link_options(uninstall PRIVATE -municode -static)

if(TANDREL_RUN_TESTS OR CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_SOURCE_DIR}/tests/uninstall_tests.cmake)
endif()
