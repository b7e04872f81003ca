// libFuzzer target of the login session's readers of the RPC channel: the reply envelope and the
// "Login" reply inside it, and the push envelope and the "logged in elsewhere" push inside it.
//
// Every read gives one of the documented results (read, or refused as a bad body); a refused
// read leaves the message empty, so nothing half-read can pass for a reply (no login with a
// stray account); what is read writes back to bytes that read again to an equal message.
#include <stdlib.h>

#include <string>

#include <google/protobuf/util/message_differencer.h>

#include "fuzz_check.h"
#include "mars.ext.pb.h"
#include "rpcMessage.ext.pb.h"
#include "user_status.ext.pb.h"
#include "wire_parse.h"

namespace {

// Reads size bytes into a message and checks what the reader promises. True when read.
template <class Message>
bool read(Message& msg, const void* data, size_t size) {
  const int rc = wire::parseBody(msg, data, size);
  FUZZ_CHECK(rc == wire::WIRE_PARSE_OK || rc == wire::WIRE_PARSE_EBADBODY);
  if (rc != wire::WIRE_PARSE_OK) {
    FUZZ_CHECK(msg.ByteSizeLong() == 0);
    return false;
  }
  const std::string bytes = msg.SerializeAsString();
  Message again;
  FUZZ_CHECK(wire::parseBody(again, bytes.data(), bytes.size()) == wire::WIRE_PARSE_OK);
  FUZZ_CHECK(google::protobuf::util::MessageDifferencer::Equals(again, msg));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The runtime's complaints about bad text fields would drown the fuzzer's own output.
  google::protobuf::SetLogHandler(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pb::RPCOutput output;
  if (read(output, data, size) && output.ret() == 0) {
    pb::LoginRes login;
    if (!read(login, output.rsp().data(), output.rsp().size())) FUZZ_CHECK(login.account_id() == 0);
  }
  pb::ServerPush push;
  if (read(push, data, size)) {
    pb::BroadcastRelogin relogin;
    if (!read(relogin, push.body().data(), push.body().size()))
      FUZZ_CHECK(relogin.deviceid().empty() && relogin.device_type() == 0);
  }
  // A body that is there but not given is refused, never read.
  pb::LoginRes login;
  if (size > 0) FUZZ_CHECK(wire::parseBody(login, nullptr, size) == wire::WIRE_PARSE_EINVAL);
  return 0;
}
