# The KCP core's sources and its tests' sources, as absolute paths. The core's own build and the
# native sanitizer and fuzzing builds all read them from here, so a file added here is built,
# tested and checked everywhere.
set(KCP_CORE_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/include)
set(KCP_CORE_PRIVATE_DIR ${CMAKE_CURRENT_LIST_DIR}/src)
set(KCP_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/kcp_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/kcp_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/kcp_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/kcp_receive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/kcp_segment.cpp)

set(KCP_CORE_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/tests)
set(KCP_CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/sim_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_delivery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_wire.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_congestion.cpp)
