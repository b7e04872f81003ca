# Anchors and positioners of qegui (included by this folder's list).
target_sources(qegui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/item/QeAnchors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/item/QePositioner.cpp)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/anchors/CMakeLists.txt)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests/anchors ${CMAKE_CURRENT_BINARY_DIR}/tests_anchors)
endif()
