# The windows' rules that need no window: tips, the volume number's place and the live-voice
# controller. The main window draws them; the room scenario driver runs the same controller.
add_library(window_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/windows/LiveVoiceController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windows/WindowRules.cpp)
target_include_directories(window_rules PUBLIC ${CMAKE_CURRENT_LIST_DIR}/windows)
target_link_libraries(window_rules PUBLIC roomhost_core)

# roomhost.dll: the client library. Its only export, RoomHostA, is called by the launcher; it
# holds the start-up, the windows and (through roomhost_core) the whole client. Extra sources come
# first in the link: the update build passes its own version object there.
function(tandrel_add_roomhost target)
  add_library(${target} SHARED
    ${ARGN}
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/app/Bootstrap.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/app/NamedIds.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/app/RoomHost.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/app/roomhost.rc
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/app/roomhost.def
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows/LoginDlg.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows/MainDlg.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows/SavedPassword.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows/SmallDialogs.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows/UpdateProgram.cpp
  )
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME roomhost)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/app
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/framework/log)
  target_link_libraries(${target} PRIVATE window_rules roomhost_core soui logstream vqcommon
    crypt32 user32 ws2_32)
  # The launcher loads it, with the skin package, live.dll and the voice SDK beside it.
  add_dependencies(${target} res live)
endfunction()
tandrel_add_roomhost(roomhost)

# The update build's client library (TANDREL_UPDATE_VERSION): the same sources, with the version
# object ahead of the core library's, in a folder of its own so that it never stands beside the
# programs in bin/. Only the jzsetup update build carries it.
if(TANDREL_RUN_TESTS)
  tandrel_add_client_version(client_version_update "${TANDREL_UPDATE_VERSION}")
  tandrel_add_roomhost(roomhost_update $<TARGET_OBJECTS:client_version_update>)
  set_target_properties(roomhost_update PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/update/client
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/update/client
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/update/lib)
endif()
