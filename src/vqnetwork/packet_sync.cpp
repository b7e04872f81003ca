#include "packet_sync.h"

#include "net_log.h"

#include <string.h>

#define NET_LOG_FILE "packet_sync"

namespace JZ {
namespace network {

namespace {

const char kFn[] = "JZ::network::PacketSync::recvdata";
// GBK (code page 936) texts, as the log routine's ANSI conversion expects them:
// "the body exceeds the largest buffer length" and "protocol parse failed, wrong header length".
const char kOverflowText[] =
    "\xb0\xfc\xcc\xe5\xb3\xac\xb9\xfd\xbb\xba\xb4\xe6\xd7\xee\xb4\xf3\xb3\xa4\xb6\xc8";
const char kBadHeaderText[] =
    "\xd0\xad\xd2\xe9\xbd\xe2\xce\xf6\xca\xa7\xb0\xdc\xa3\xac\xb0\xfc\xcd\xb7\xb3\xa4\xb6\xc8"
    "\xb2\xbb\xb6\xd4";

}  // namespace

PacketSync::PacketSync()
    : callback_(nullptr), user_(nullptr), buffer_(new char[kMaxFrame]), buffered_(0),
      frame_len_(0) {}

PacketSync::~PacketSync() { delete[] buffer_; }

int PacketSync::check_header(const char* header, int* frame_len) {
  if (load_be32(header) != static_cast<uint32_t>(kHeaderLen)) {
    NET_LOG(log_error, kFn, "%s", kBadHeaderText);
    return bad_header;
  }
  const uint32_t body_len = load_be32(header + 16);
  if (body_len > static_cast<uint32_t>(kMaxBody)) {
    NET_LOG(log_error, kFn, "%s", kOverflowText);
    return overflow;
  }
  *frame_len = kHeaderLen + static_cast<int>(body_len);
  return ok;
}

int PacketSync::recvdata(const char* data, int len) {
  while (len > 0) {
    if (buffered_ == 0) {
      // Frames that arrived whole go to the callback straight from the caller's bytes.
      if (len < kHeaderLen) break;
      int frame_len;
      const int r = check_header(data, &frame_len);
      if (r != ok) return r;
      if (len < frame_len) {
        frame_len_ = frame_len;
        break;
      }
      if (callback_) {
        const packet_header h = decode_tcp_header(data);
        callback_(&h, data + kHeaderLen, user_);
      }
      data += frame_len;
      len -= frame_len;
      continue;
    }
    if (buffered_ < kHeaderLen) {
      int n = kHeaderLen - buffered_;
      if (n > len) n = len;
      memcpy(buffer_ + buffered_, data, n);
      buffered_ += n;
      data += n;
      len -= n;
      if (buffered_ < kHeaderLen) return ok;
      const int r = check_header(buffer_, &frame_len_);
      if (r != ok) return r;
    }
    int n = frame_len_ - buffered_;
    if (n > len) n = len;
    memcpy(buffer_ + buffered_, data, n);
    buffered_ += n;
    data += n;
    len -= n;
    if (buffered_ < frame_len_) return ok;
    buffered_ = 0;
    if (callback_) {
      const packet_header h = decode_tcp_header(buffer_);
      callback_(&h, buffer_ + kHeaderLen, user_);
    }
  }
  // A cut frame (possibly only part of its header) waits in the buffer for the next read.
  if (len > 0) {
    memcpy(buffer_, data, len);
    buffered_ = len;
  }
  return ok;
}

}  // namespace network
}  // namespace JZ
