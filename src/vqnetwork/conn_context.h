// Records shared by the TCP client and the TCP server: the per-stream record and the pooled
// write request.
#pragma once

#include "packet_header.h"
#include "packet_sync.h"

#include <uv.h>

#include <deque>

namespace JZ {
namespace network {

class AcceptClient;

// Bytes libuv reads at once. Larger than a frame on purpose: frames that arrive whole are
// delivered straight from this buffer, so its size bounds only how many frames one read can
// carry, and every read is a system call.
constexpr unsigned kReadBufferSize = 65536;

// One TCP stream. The handle comes first so that a uv_handle_t* of the stream is also the
// record's address.
struct ConnContext {
  uv_tcp_t tcp;
  PacketSync* sync;         // reassembler, kMaxFrame bytes
  char* read_buf;           // libuv reads into this, kReadBufferSize bytes
  unsigned read_len;        // kReadBufferSize
  void* owner;              // the TCPClient or TCPServer of the stream
  int id;                   // server side: the connection id
  AcceptClient* client;     // server side: the connection object, null until wrapped

  explicit ConnContext(void* owner_)
      : sync(new PacketSync()), read_buf(new char[kReadBufferSize]),
        read_len(kReadBufferSize),
        owner(owner_), id(0), client(nullptr) {}
  ~ConnContext() {
    delete sync;
    delete[] read_buf;
  }
  ConnContext(const ConnContext&) = delete;
  ConnContext& operator=(const ConnContext&) = delete;
};

// The allocation callback of every stream's reads: they go into the record's read buffer.
inline void alloc_conn_read(uv_handle_t* handle, size_t, uv_buf_t* buf) {
  ConnContext* ctx = reinterpret_cast<ConnContext*>(handle);
  *buf = uv_buf_init(ctx->read_buf, ctx->read_len);
}

// One write in flight: the request, its buffer descriptor and the buffer's capacity.
struct WriteReq {
  uv_write_t req;
  uv_buf_t buf;
  unsigned capacity;

  WriteReq() : capacity(kMaxFrame) { buf = uv_buf_init(new char[kMaxFrame], kMaxFrame); }
  ~WriteReq() { delete[] buf.base; }
  WriteReq(const WriteReq&) = delete;
  WriteReq& operator=(const WriteReq&) = delete;
};

// Recycled records, touched on one loop thread only: the oldest is handed out first; at most
// kPoolKeep are kept and the rest are freed when given back.
template <typename T>
class RecordPool {
 public:
  static constexpr size_t kPoolKeep = 21;

  RecordPool() = default;
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;
  ~RecordPool() {
    for (T* p : items_) delete p;
  }
  // The oldest kept record, or null when none is kept.
  T* take() {
    if (items_.empty()) return nullptr;
    T* p = items_.front();
    items_.pop_front();
    return p;
  }
  void give(T* p) {
    if (items_.size() < kPoolKeep) {
      items_.push_back(p);
    } else {
      delete p;
    }
  }
  size_t size() const { return items_.size(); }

 private:
  std::deque<T*> items_;
};

}  // namespace network
}  // namespace JZ
