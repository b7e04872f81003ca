// Cuts a received TCP byte stream back into frames (20-byte big-endian header, then the body).
// Plain C++ with no platform calls, so the fuzzer builds it natively.
#pragma once

#include "packet_header.h"

namespace JZ {
namespace network {

class PacketSync {
 public:
  // Called once per complete frame with a host-order copy of the header; body is valid only
  // during the call.
  typedef void (*frame_callback)(const packet_header* header, const char* body, void* user);

  enum result : int {
    ok = 0,
    overflow = -1,    // a header announces a frame larger than the reassembly buffer
    bad_header = -2,  // a header length word other than 20
  };

  PacketSync();
  virtual ~PacketSync();

  PacketSync(const PacketSync&) = delete;
  PacketSync& operator=(const PacketSync&) = delete;

  void set_callback(frame_callback cb, void* user) {
    callback_ = cb;
    user_ = user;
  }

  // Takes every byte of data and delivers each frame as soon as its last byte is in. A frame
  // that arrives whole is delivered straight from data; only a frame cut by the end of data is
  // copied, once, into the buffer. Each header is checked as soon as its 20 bytes are there,
  // before anything of its body is copied. After a failure the owner ends the stream (frames
  // completed earlier in the call have been delivered) and resets the reassembler.
  int recvdata(const char* data, int len);

  // Drops a partial frame.
  void reset() { buffered_ = 0; }
  int buffered() const { return buffered_; }

 private:
  // Checks a complete header; on success stores the whole frame length in *frame_len.
  static int check_header(const char* header, int* frame_len);

  frame_callback callback_;
  void* user_;
  char* buffer_;   // kMaxFrame bytes: the partial frame waiting for more bytes
  int buffered_;   // valid bytes at the start of buffer_
  int frame_len_;  // length of the buffered frame once its header is complete
};

}  // namespace network
}  // namespace JZ
