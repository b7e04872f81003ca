#include "stream_ring.h"

#include "vqnetwork/vqnetwork.h"

namespace JZ {
namespace network {

StreamRing::StreamRing() : init_status_(uv_mutex_init(&mutex_)), ring_(kMaxFrame), used_(0) {}

StreamRing::~StreamRing() { uv_mutex_destroy(&mutex_); }

int StreamRing::queue(const void* body, unsigned len, int kind, int seq) {
  if (len > 0 && body == nullptr) return net_refused;
  // len + 20 without overflow: anything above the largest body cannot fit an empty ring.
  const int need = len > static_cast<unsigned>(kMaxBody) ? kMaxFrame + 1
                                                        : static_cast<int>(len) + kHeaderLen;
  char header[kHeaderLen];
  encode_tcp_header(header, kind, seq, len);
  // A writer retrying on a full ring is answered without the lock the flush needs.
  if (used_.load(std::memory_order_relaxed) > kMaxFrame - need) return net_ring_full;
  uv_mutex_lock(&mutex_);
  if (ring_.free_space() < need) {
    uv_mutex_unlock(&mutex_);
    return net_ring_full;
  }
  ring_.write(header, kHeaderLen);
  if (len > 0) ring_.write(static_cast<const char*>(body), static_cast<int>(len));
  used_.store(ring_.used(), std::memory_order_relaxed);
  uv_mutex_unlock(&mutex_);
  return net_ok;
}

int StreamRing::used() {
  uv_mutex_lock(&mutex_);
  const int n = ring_.used();
  uv_mutex_unlock(&mutex_);
  return n;
}

void StreamRing::clear() {
  uv_mutex_lock(&mutex_);
  ring_.clear();
  used_.store(0, std::memory_order_relaxed);
  uv_mutex_unlock(&mutex_);
}

int StreamRing::flush(uv_stream_t* stream, RecordPool<WriteReq>& pool, int& writes_in_flight,
                      void* data, uv_write_cb done) {
  while (writes_in_flight < kMaxWritesInFlight) {
    WriteReq* req = pool.take();
    uv_mutex_lock(&mutex_);
    // With a write in flight, less than half a ring waits for its completion: bytes trickling
    // in from writers then leave in large chunks instead of many small writes.
    if (ring_.empty() || (writes_in_flight > 0 && ring_.used() < kMaxFrame / 2)) {
      uv_mutex_unlock(&mutex_);
      if (req) pool.give(req);
      return 0;
    }
    if (req == nullptr) req = new WriteReq();
    // Straight from the ring into the request's buffer: one copy per byte.
    req->buf.len = ring_.read(req->buf.base, static_cast<int>(req->capacity));
    used_.store(ring_.used(), std::memory_order_relaxed);
    uv_mutex_unlock(&mutex_);
    req->req.data = data;
    const int r = uv_write(&req->req, stream, &req->buf, 1, done);
    if (r != 0) {
      pool.give(req);
      return r;
    }
    ++writes_in_flight;
  }
  return 0;
}

}  // namespace network
}  // namespace JZ
