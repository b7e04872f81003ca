# One entry per fuzz target: the target file is targets/<name>.cpp; the sources are the real
# code it feeds. Keep the list in the order the runner should go.

# Frames of the TCP connection cut out of a stream that arrives in pieces of any length.
fuzz_target(packet_sync
  SOURCES ${ROOT}/src/vqnetwork/packet_sync.cpp
  INCLUDES ${ROOT}/src/vqnetwork)

# The KCP core facing datagrams from an unchecked peer.
set(KCP_SOURCES
  ${ROOT}/platform/kcp/src/kcp_control.cpp ${ROOT}/platform/kcp/src/kcp_input.cpp
  ${ROOT}/platform/kcp/src/kcp_output.cpp ${ROOT}/platform/kcp/src/kcp_receive.cpp
  ${ROOT}/platform/kcp/src/kcp_segment.cpp)
fuzz_target(kcp_core
  SOURCES ${KCP_SOURCES}
  INCLUDES ${ROOT}/platform/kcp/include ${ROOT}/platform/kcp/src)
