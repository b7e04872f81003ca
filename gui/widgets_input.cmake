# Widgets of qegui: the widget base, frame window, title bar, label, image widget, buttons and
# composite widgets, scroll bar and scroll area, and the edit widgets with the caret painter and
# the clipboard (included by this folder's list).
target_sources(qegui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/widget/QeWidgetItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/widget/QeFrameWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/widget/QeLabel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/widget/QeImageWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/widget/QePushButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/widget/QeTitleBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/widget/QeCheckBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/widget/QeProgressBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/widget/QeMessageBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/widget/QeScrollBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/widget/QeScrollArea.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/edit/QeInputFocusPainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/edit/QeClipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/edit/QeGraphicsEditText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/edit/QeSimpleEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/edit/QeSimpleEditEventHandler.cpp)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/widget/CMakeLists.txt)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests/widget ${CMAKE_CURRENT_BINARY_DIR}/tests_widget)
endif()
