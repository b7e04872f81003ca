# The windows' rules that need no window: tips, the volume number's place and the live-voice
# controller. The main window draws them; the room scenario driver runs the same controller.
add_library(window_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/windows/LiveVoiceController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windows/WindowRules.cpp)
target_include_directories(window_rules PUBLIC ${CMAKE_CURRENT_LIST_DIR}/windows)
target_link_libraries(window_rules PUBLIC roomhost_core)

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
)
set_target_properties(roomhost PROPERTIES PREFIX "" OUTPUT_NAME roomhost)
target_include_directories(roomhost PRIVATE ${CMAKE_CURRENT_LIST_DIR}/app
  ${CMAKE_CURRENT_LIST_DIR}/windows ${CMAKE_CURRENT_LIST_DIR}/framework/log)
target_link_libraries(roomhost PRIVATE window_rules roomhost_core soui logstream vqcommon crypt32 user32
  ws2_32)
# The launcher loads it, with the skin package, live.dll and the voice SDK beside it.
add_dependencies(roomhost res live)

# The windows' rules that need no window.
tandrel_add_gtest(window_rules_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows/tests/window_rules_test.cpp
  LIBS window_rules)
