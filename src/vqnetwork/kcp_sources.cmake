# The reliable-UDP half of vqnetwork.dll (UDP endpoint, KCP connections and acceptor with the
# create_kcp_client and create_kcp_server factories, statistics) and the tests of it that build
# these sources straight into their program, as absolute paths. The library's build, its tests'
# build and the native sanitizer build all read them from here, so a source or test added here
# is built and run everywhere.
set(VQNETWORK_KCP_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VQNETWORK_KCP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/base_udp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kcp_acceptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kcp_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kcp_connect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kcp_factories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_report.cpp)

# The tests' support: the lossy relay (benchmarks use it too) and the sink recorder, which also
# needs the thread end of its platform (tests/thread_end_win.cpp or tests/thread_end_posix.cpp).
set(VQNETWORK_KCP_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/tests)
set(VQNETWORK_KCP_RELAY_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/lossy_relay.cpp)
set(VQNETWORK_KCP_RECORDER_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/recording_sink.cpp)
# Every test of the endpoint, the statistics and the KCP connections and acceptor. Not here:
# tests/test_kcp_exports.cpp, whose point is the DLL's export table.
set(VQNETWORK_KCP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_base_udp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_net_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_connect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_acceptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_admission.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_last_acks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_report_end.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_reentry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_expiry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_stress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_acceptor_end.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_reorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_release.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_kcp_silence.cpp)
