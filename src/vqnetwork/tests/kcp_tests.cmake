# Tests of the UDP endpoint, the statistics and the KCP connections. They build the library's
# KCP sources straight into the test program, so internal classes (base_udp, kcp_acceptor with
# small limits) can be driven directly. Everything talks to 127.0.0.1 only.
set(_kcp_test_dir ${CMAKE_CURRENT_LIST_DIR})
set(_vqnet_dir ${CMAKE_CURRENT_LIST_DIR}/..)

add_library(vqnetwork_kcp_testlib STATIC ${VQNETWORK_KCP_SOURCES} ${_kcp_test_dir}/lossy_relay.cpp)
target_include_directories(vqnetwork_kcp_testlib PUBLIC ${_vqnet_dir} ${_vqnet_dir}/include ${_kcp_test_dir})
# The test program holds these sources itself: their exports need no import.
target_compile_definitions(vqnetwork_kcp_testlib PUBLIC VQNETWORK_BUILD)
target_link_libraries(vqnetwork_kcp_testlib PUBLIC kcp tandrel::uv ws2_32)

# The sink recorder every vqnetwork test uses.
set(_recorder_sources ${_kcp_test_dir}/recording_sink.cpp ${_kcp_test_dir}/thread_end_win.cpp)

tandrel_add_gtest(vqnetwork_kcp_tests
  SOURCES
    ${_recorder_sources}
    ${_kcp_test_dir}/test_base_udp.cpp
    ${_kcp_test_dir}/test_net_report.cpp
    ${_kcp_test_dir}/test_kcp_connect.cpp
    ${_kcp_test_dir}/test_kcp_acceptor.cpp
    ${_kcp_test_dir}/test_kcp_reentry.cpp
    ${_kcp_test_dir}/test_kcp_expiry.cpp
    ${_kcp_test_dir}/test_kcp_stress.cpp
    ${_kcp_test_dir}/test_kcp_acceptor_end.cpp
    ${_kcp_test_dir}/test_kcp_reorder.cpp
    ${_kcp_test_dir}/test_kcp_release.cpp
    ${_kcp_test_dir}/test_kcp_silence.cpp
  LIBS vqnetwork_kcp_testlib)

# The same objects through vqnetwork.dll's exports, as another module uses them.
tandrel_add_gtest(vqnetwork_kcp_export_tests
  SOURCES ${_kcp_test_dir}/test_kcp_exports.cpp ${_recorder_sources}
  LIBS vqnetwork tandrel::uv ws2_32)
target_include_directories(vqnetwork_kcp_export_tests PRIVATE ${_kcp_test_dir})
