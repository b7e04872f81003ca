# The reliable-UDP half of vqnetwork: UDP endpoint, KCP connections and acceptor, statistics.
# Included by this folder's CMakeLists.txt. When the vqnetwork target already exists its sources
# are added to it; VQNETWORK_KCP_SOURCES also lists them for a CMakeLists that adds them itself.
set(VQNETWORK_KCP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/base_udp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kcp_acceptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kcp_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kcp_connect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kcp_factories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_report.cpp)

if(TARGET vqnetwork)
  target_sources(vqnetwork PRIVATE ${VQNETWORK_KCP_SOURCES})
  target_link_libraries(vqnetwork PRIVATE kcp tandrel::uv ws2_32)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/tests/kcp_tests.cmake)
