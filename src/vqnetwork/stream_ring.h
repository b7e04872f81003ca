// The send side of a framed TCP stream, shared by the TCP client and the streams a TCP server
// accepted: writers on any thread queue whole frames into one ring under a lock of its own, and
// the stream's loop thread hands the ring's bytes to libuv in pooled write requests.
#pragma once

#include "conn_context.h"
#include "pod_circular_buffer.h"

#include <uv.h>

#include <atomic>

namespace JZ {
namespace network {

class StreamRing {
 public:
  // Chunks handed to libuv and not yet completed; beyond this the bytes wait in the ring, so a
  // slow peer pushes back on writers (-3) instead of growing memory without bound.
  static constexpr int kMaxWritesInFlight = 16;

  StreamRing();  // a ring of kMaxFrame bytes
  ~StreamRing();
  StreamRing(const StreamRing&) = delete;
  StreamRing& operator=(const StreamRing&) = delete;

  // The result of initialising the lock (0, or a libuv error).
  int init_status() const { return init_status_; }

  // Any thread: queues one frame, header first. net_refused for a body that is missing,
  // net_ring_full when the whole frame does not fit (a body above kMaxBody never does).
  int queue(const void* body, unsigned len, int kind, int seq);
  // Any thread: the bytes waiting, read under the lock.
  int used();
  // Drops every byte waiting.
  void clear();

  // Loop thread: hands the ring's bytes to libuv in chunks of up to a request's capacity, each
  // request taken from pool (or made) and tagged with data, while fewer than kMaxWritesInFlight
  // are in flight. Returns 0, or the error of a uv_write that failed; that request went back to
  // the pool and its bytes are lost.
  int flush(uv_stream_t* stream, RecordPool<WriteReq>& pool, int& writes_in_flight, void* data,
            uv_write_cb done);

 private:
  uv_mutex_t mutex_;
  int init_status_;
  PodCircularBuffer<char> ring_;
  std::atomic<int> used_;  // ring_.used() as of the last change, read without the lock
};

}  // namespace network
}  // namespace JZ
