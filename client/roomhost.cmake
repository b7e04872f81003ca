# roomhost.dll: the client library. Its only export, RoomHostA, is called by the launcher; it
# holds the start-up, the windows and (through roomhost_core) the whole client.
add_library(roomhost SHARED
  ${CMAKE_CURRENT_LIST_DIR}/app/Bootstrap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/NamedIds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/RoomHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/roomhost.rc
  ${CMAKE_CURRENT_LIST_DIR}/app/roomhost.def
  ${CMAKE_CURRENT_LIST_DIR}/windows/LoginDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windows/MainDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windows/SavedPassword.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windows/SmallDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windows/UpdateProgram.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windows/WindowRules.cpp
)
set_target_properties(roomhost PROPERTIES PREFIX "" OUTPUT_NAME roomhost)
target_include_directories(roomhost PRIVATE ${CMAKE_CURRENT_LIST_DIR}/app
  ${CMAKE_CURRENT_LIST_DIR}/windows ${CMAKE_CURRENT_LIST_DIR}/framework/log)
target_link_libraries(roomhost PRIVATE roomhost_core soui logstream vqcommon crypt32 user32 ws2_32)
# The launcher loads it, with the skin package, live.dll and the voice SDK beside it.
add_dependencies(roomhost res live)

# The windows' rules that need no window.
tandrel_add_gtest(window_rules_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows/tests/window_rules_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/windows/WindowRules.cpp
  LIBS roomhost_core)
target_include_directories(window_rules_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/windows)
