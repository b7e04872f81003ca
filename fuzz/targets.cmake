# One entry per fuzz target: the target file is targets/<name>.cpp; the sources are the real
# code it feeds. Keep the list in the order the runner should go.

# Frames of the TCP connection cut out of a stream that arrives in pieces of any length.
fuzz_target(packet_sync
  SOURCES ${ROOT}/src/vqnetwork/packet_sync.cpp
  INCLUDES ${ROOT}/src/vqnetwork)

# The KCP core facing datagrams from an unchecked peer.
include(${ROOT}/platform/kcp/kcp_sources.cmake)
fuzz_target(kcp_core
  SOURCES ${KCP_CORE_SOURCES}
  INCLUDES ${KCP_CORE_INCLUDE_DIR} ${KCP_CORE_PRIVATE_DIR})

# The common library's JSON reader and hexadecimal text.
fuzz_target(json_hex NATIVE
  SOURCES ${ROOT}/platform/vqcommon/src/json.cpp ${ROOT}/platform/vqcommon/src/text.cpp
          ${ROOT}/platform/vqcommon/src/utf8.cpp
  INCLUDES ${ROOT}/platform/vqcommon/include ${ROOT}/platform/vqcommon/src)

# The client's readers of its servers' replies: update manifest, version text, form login reply.
fuzz_target(client_replies NATIVE
  SOURCES ${ROOT}/client/modules/update/Manifest.cpp ${ROOT}/client/modules/login/LoginKey.cpp
          ${ROOT}/client/framework/tolvik/util/StringUtil.cpp
          ${ROOT}/platform/vqcommon/src/json.cpp ${ROOT}/platform/vqcommon/src/text.cpp
          ${ROOT}/platform/vqcommon/src/utf8.cpp
  INCLUDES ${ROOT}/client/modules ${ROOT}/client/framework/tolvik
           ${ROOT}/platform/vqcommon/include ${ROOT}/platform/vqcommon/src)

# The framework's command-line splitting, resource addresses and the edit fields' text model.
fuzz_target(qegui_text NATIVE
  SOURCES ${ROOT}/gui/src/core/mempool.cpp ${ROOT}/gui/src/core/QeString.cpp
          ${ROOT}/gui/src/core/QeStringList.cpp ${ROOT}/gui/src/core/QeUrl.cpp
          ${ROOT}/gui/src/object/QeMetaClass.cpp ${ROOT}/gui/src/object/QeRttiObject.cpp
          ${ROOT}/gui/src/object/QeCountedRef.cpp ${ROOT}/gui/src/resource/QeAssignLib.cpp
          ${ROOT}/gui/src/text/QeTextDocument.cpp ${ROOT}/gui/src/text/QeTextCursor.cpp
          ${ROOT}/gui/src/text/QeDocumentValidater.cpp ${ROOT}/gui/src/text/QeCharFormat.cpp
          native/qe_font.cpp
  # The stand-in painter must shadow the framework's own header.
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/native/include ${ROOT}/gui/include)

# The uninstaller's command line.
fuzz_target(uninstall_command_line NATIVE
  SOURCES ${ROOT}/tools/setup/uninstall/src/uninstall_command_line.cpp
  INCLUDES ${ROOT}/tools/setup/uninstall/include)

# A KCP connection cutting frames out of its peer's messages (the library's KCP half as the
# library and the sanitizer build list it: connection, libuv endpoint, statistics, natively).
include(${ROOT}/src/vqnetwork/kcp_sources.cmake)
fuzz_target(kcp_frames NATIVE
  SOURCES ${KCP_CORE_SOURCES} ${VQNETWORK_KCP_SOURCES}
  INCLUDES ${VQNETWORK_KCP_DIR} ${VQNETWORK_KCP_DIR}/include ${KCP_CORE_INCLUDE_DIR}
  LIBS uv pthread)

# The login session's readers of the RPC channel: envelopes, the login reply and the pushes.
find_package(Protobuf REQUIRED)
set(WIRE_PROTOS common.ext.proto mars.ext.proto room.ext.proto rpcMessage.ext.proto
    user.ext.proto user_status.ext.proto)
set(WIRE_GEN ${CMAKE_BINARY_DIR}/wire)
set(WIRE_SOURCES "")
set(WIRE_PATHS "")
foreach(proto IN LISTS WIRE_PROTOS)
  list(APPEND WIRE_PATHS ${ROOT}/protos/${proto})
  string(REGEX REPLACE "\\.proto$" "" stem ${proto})
  list(APPEND WIRE_SOURCES ${WIRE_GEN}/${stem}.pb.cc)
endforeach()
add_custom_command(OUTPUT ${WIRE_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WIRE_GEN}
  COMMAND protobuf::protoc -I${ROOT}/protos --cpp_out=${WIRE_GEN} ${WIRE_PROTOS}
  WORKING_DIRECTORY ${ROOT}/protos
  DEPENDS ${WIRE_PATHS})
fuzz_target(login_reply
  SOURCES ${WIRE_SOURCES}
  INCLUDES ${WIRE_GEN} ${ROOT}/protos
  LIBS protobuf::libprotobuf)

# The installer's command line.
fuzz_target(install_command_line NATIVE
  SOURCES ${ROOT}/tools/setup/install/src/install_command_line.cpp
          ${ROOT}/gui/src/core/mempool.cpp ${ROOT}/gui/src/core/QeString.cpp
          ${ROOT}/gui/src/core/QeStringList.cpp
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/native/include ${ROOT}/tools/setup/install/include
           ${ROOT}/gui/include)
