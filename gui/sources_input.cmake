# Items, events, dispatch, timers and animations of qegui (included by this folder's list).
target_sources(qegui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/item/QeGraphicsItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/item/QeItemChangeListener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/event/QeEvent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/event/QeEventsMore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/event/QeEventSignalDispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/event/QeEventHandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/event/QeDefaultItemEventHandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/event/QeEventDispatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/event/QeDefaultSceneHandlers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/item/QeCursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/item/QeSimpleItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/item/QeGraphicsFrameItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/scene/QeGraphicsSceneIndex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/scene/QeGraphicsScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/scene/QeGraphicsSceneDraw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/view/QeGraphicsView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/view/QeWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/view/QeWindowAdapter.cpp)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/item/CMakeLists.txt)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests/item ${CMAKE_CURRENT_BINARY_DIR}/tests_item)
endif()
target_sources(qegui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/app/QeTimer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/app/QeElapsedTimer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/app/QeEasingCurve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/app/QeDeleteLaterTicker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/app/QeAnimation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/app/QeAnimationDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/app/QeApplication.cpp)
