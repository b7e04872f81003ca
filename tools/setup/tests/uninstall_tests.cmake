# Tests of the uninstaller.
set(_ut ${CMAKE_CURRENT_SOURCE_DIR})

# A stand-in for the temporary copy: records its command line and program path beside itself.
add_executable(uninstall_copy_recorder ${_ut}/uninstall_copy_recorder.cpp)
target_link_options(uninstall_copy_recorder PRIVATE -municode)

# Folder, install record, process and command-line cases: nothing shared with other tests, run in parallel.
tandrel_add_gtest(uninstall_tests
  SOURCES
    ${_ut}/uninstall_workers_test.cpp
    ${_ut}/uninstall_control_test.cpp
    ${_ut}/install_record_test.cpp
  LIBS uninstallcore
  ENV SETUP_TEST_PREFIX_READY=1
  PROPERTIES FIXTURES_REQUIRED setup_prefix)
add_dependencies(uninstall_tests setup_standin_client)

# Cases that touch what the installer's tests also touch (the product's registry keys, the
# shortcuts, the netsh record, the temporary copies): run alone.
tandrel_add_gtest(uninstall_system_tests
  SOURCES
    ${_ut}/uninstall_core_test.cpp
  LIBS uninstallcore
  ENV SETUP_TEST_PREFIX_READY=1
  PROPERTIES FIXTURES_REQUIRED setup_prefix RUN_SERIAL ON)
add_dependencies(uninstall_system_tests uninstall_copy_recorder uninstall setup_netsh_recorder
                 setup_standin_client)
target_include_directories(uninstall_tests PRIVATE ${_ut})
target_include_directories(uninstall_system_tests PRIVATE ${_ut})

# Joins the setup tests' fixture: every test that needs the prefix prepared waits for it.
if(TANDREL_RUN_TESTS)
  add_test(NAME uninstall_prefix_fixture
    COMMAND sh ${_ut}/prepare_uninstall_prefix.sh)
  set_tests_properties(uninstall_prefix_fixture PROPERTIES FIXTURES_SETUP setup_prefix)
endif()

# The uninstaller's windows in-process on Wine's null graphics driver.
# The refused second stage's case reads a link the fixture planted.
tandrel_add_gtest(uninstall_window_tests
  SOURCES ${_ut}/uninstall_windows_test.cpp
  LIBS uninstallui
  ENV SETUP_TEST_PREFIX_READY=1
  PROPERTIES FIXTURES_REQUIRED setup_prefix)
# The windows' own headers are private to the uninstaller's window library.
set(_uninstall_window_headers ${CMAKE_CURRENT_SOURCE_DIR}/../uninstall/src)
target_include_directories(uninstall_window_tests PRIVATE ${_uninstall_window_headers})

# Screenshots of the three prompt forms and of the finish page under Xvfb (a private copy of the
# test prefix on the X11 driver); the pictures stay in build/screenshots/uninstall.
add_executable(uninstall_shots ${_ut}/uninstall_shots.cpp)
target_link_libraries(uninstall_shots PRIVATE uninstallui)
target_include_directories(uninstall_shots PRIVATE ${_uninstall_window_headers})
target_link_options(uninstall_shots PRIVATE -municode)
if(TANDREL_RUN_TESTS)
  add_test(NAME UninstallWindows.ScreenshotsUnderXvfb
    COMMAND bash ${_ut}/uninstall_screenshots.sh ${CMAKE_BINARY_DIR}/bin
            ${CMAKE_BINARY_DIR}/screenshots/uninstall)
  set_tests_properties(UninstallWindows.ScreenshotsUnderXvfb PROPERTIES TIMEOUT 600)
endif()

# The program file's icon, for both targets (the i686 build is read, not run).
if(TANDREL_RUN_TESTS)
  add_test(NAME UninstallProgram.IconGroup
    COMMAND ${QEGUI_PYTHON3} -m pytest -q -p no:cacheprovider ${_ut}/test_uninstall_program.py)
  get_filename_component(_uninstall_build_root ${CMAKE_BINARY_DIR} DIRECTORY)
  set_tests_properties(UninstallProgram.IconGroup PROPERTIES
    ENVIRONMENT "PYTHONPATH=${CMAKE_CURRENT_SOURCE_DIR}/../payload;SETUP_BUILD_ROOT=${_uninstall_build_root}")
endif()
