# The room session and live voice, part of the client core; included by client/CMakeLists.txt
# after roomhost_core is defined.
target_sources(roomhost_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Room.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomLive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomLizard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomProbe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomPushes.cpp)
target_link_libraries(roomhost_core PUBLIC vqaudio)

add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests ${CMAKE_CURRENT_BINARY_DIR}/modules/room/tests)
