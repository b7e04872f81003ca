# The installer's windows under Wine's null graphics driver.
tandrel_add_gtest(setup_window_tests
  SOURCES setup_windows_test.cpp
  LIBS setupui)
# The windows' own headers are private to the installer's window library.
set(_setup_window_headers ${CMAKE_CURRENT_SOURCE_DIR}/../install/src)
target_include_directories(setup_window_tests PRIVATE ${_setup_window_headers})

# The windows under Xvfb, photographed (a private copy of the Wine prefix on the X11 driver);
# the pictures stay in build/screenshots/setup.
add_executable(setup_window_demo setup_window_demo.cpp)
target_link_libraries(setup_window_demo PRIVATE setupui)
target_include_directories(setup_window_demo PRIVATE ${_setup_window_headers})
if(TANDREL_RUN_TESTS)
  add_test(NAME SetupScreenshots.WindowsUnderXvfb
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/screenshots.sh ${CMAKE_BINARY_DIR}/bin
            ${CMAKE_BINARY_DIR}/screenshots/setup)
  set_tests_properties(SetupScreenshots.WindowsUnderXvfb PROPERTIES TIMEOUT 300 RUN_SERIAL ON)
  add_dependencies(setup_window_tests setup_window_demo)
endif()
