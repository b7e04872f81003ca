# Tests of the UDP endpoint, the statistics and the KCP connections. They build the library's
# KCP sources straight into the test program, so internal classes (base_udp, kcp_acceptor with
# small limits) can be driven directly. Everything talks to 127.0.0.1 only. The sources and the
# tests come from ../kcp_sources.cmake, which the native sanitizer build reads too.
set(_kcp_test_dir ${VQNETWORK_KCP_TEST_DIR})
set(_vqnet_dir ${VQNETWORK_KCP_DIR})

add_library(vqnetwork_kcp_testlib STATIC ${VQNETWORK_KCP_SOURCES} ${VQNETWORK_KCP_RELAY_SOURCES})
target_include_directories(vqnetwork_kcp_testlib PUBLIC ${_vqnet_dir} ${_vqnet_dir}/include ${_kcp_test_dir})
# The test program holds these sources itself: their exports need no import.
target_compile_definitions(vqnetwork_kcp_testlib PUBLIC VQNETWORK_BUILD)
target_link_libraries(vqnetwork_kcp_testlib PUBLIC kcp tandrel::uv ws2_32)

# The sink recorder every vqnetwork test uses.
set(_recorder_sources ${VQNETWORK_KCP_RECORDER_SOURCES} ${_kcp_test_dir}/thread_end_win.cpp)

tandrel_add_gtest(vqnetwork_kcp_tests
  SOURCES ${_recorder_sources} ${VQNETWORK_KCP_TEST_SOURCES}
  LIBS vqnetwork_kcp_testlib)

# The same objects through vqnetwork.dll's exports, as another module uses them.
tandrel_add_gtest(vqnetwork_kcp_export_tests
  SOURCES ${_kcp_test_dir}/test_kcp_exports.cpp ${_recorder_sources}
  LIBS vqnetwork tandrel::uv ws2_32)
target_include_directories(vqnetwork_kcp_export_tests PRIVATE ${_kcp_test_dir})
