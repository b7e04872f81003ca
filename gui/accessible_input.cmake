# Accessibility of qegui: the accessible interfaces of items, windows and the application, and
# the bridge that hands them to Active Accessibility clients (included by this folder's list).
target_sources(qegui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/access/QeAccessibleInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/access/QeAccessibleItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/access/QeAccessibleItemTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/access/QeAccessibleApplication.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/access/QeAccessibleEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/access/QeAccessible.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/access/QeAccessibleMethods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/access/QeAccessibleDispatch.cpp)
# BSTRs and variants come from OLE automation; the interface ids from uuid.
target_link_libraries(qegui PUBLIC oleaut32 uuid)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/access/CMakeLists.txt)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests/access ${CMAKE_CURRENT_BINARY_DIR}/tests_access)
endif()
