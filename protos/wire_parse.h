// Reading a message body off the wire with a result the caller must look at.
//
// The generated ParseFromArray leaves whatever it decoded before a fault in the message and only
// says so through its return value. A reply read that way without the check turns a corrupt
// login reply into a login with account 0. parseBody reports the failure and leaves the message
// cleared, so nothing half-read can pass for a reply.
#pragma once

#include <climits>
#include <cstddef>

#include <google/protobuf/message_lite.h>

namespace wire {

enum {
  WIRE_PARSE_OK = 0,
  WIRE_PARSE_EINVAL = -1,    // no data pointer for a non-empty body
  WIRE_PARSE_ETOOBIG = -2,   // longer than the runtime can take in one piece
  WIRE_PARSE_EBADBODY = -3,  // not a complete, valid encoding of the message (incl. bad UTF-8)
};

// Parses `len` bytes at `data` into `msg` (cleared first). An empty body is a message with every
// field at its default. Returns WIRE_PARSE_OK or a negative WIRE_PARSE_* code; on failure `msg`
// is left cleared.
[[nodiscard]] inline int parseBody(google::protobuf::MessageLite& msg, const void* data,
                                   size_t len) {
  if (len == 0) {
    msg.Clear();
    return WIRE_PARSE_OK;
  }
  if (data == nullptr) {
    msg.Clear();
    return WIRE_PARSE_EINVAL;
  }
  if (len > static_cast<size_t>(INT_MAX)) {
    msg.Clear();
    return WIRE_PARSE_ETOOBIG;
  }
  if (!msg.ParseFromArray(data, static_cast<int>(len))) {
    msg.Clear();
    return WIRE_PARSE_EBADBODY;
  }
  return WIRE_PARSE_OK;
}

}  // namespace wire
