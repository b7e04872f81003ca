// The receiver record behind has_slots and the connection bases.
#include "vqcommon/sigslot_base.h"

#include <atomic>

namespace sigslot {
namespace detail {

// Shared by a receiver and every connection to it. dest is read without the lock (getdest
// must never wait, or a signal's lock and a slot call could deadlock); the lock only orders
// the receiver's end against calls in progress.
struct receiver_record {
  // Starts at 1 for the receiver's own self_ holder. Each copied slot_holder and each live
  // dest_lock adds one, so the record can outlive its receiver.
  std::atomic<long> refs{1};
  // Cleared by disconnect_all; holders then get nullptr from get().
  std::atomic<has_slots*> dest{nullptr};
  CRITICAL_SECTION lock;

  explicit receiver_record(has_slots* d) : dest(d) { InitializeCriticalSection(&lock); }
  ~receiver_record() { DeleteCriticalSection(&lock); }
};

namespace {
void AddRef(receiver_record* r) {
  if (r) r->refs.fetch_add(1, std::memory_order_relaxed);
}
void Release(receiver_record* r) {
  // acq_rel makes the thread that deletes the record see every earlier write to it.
  if (r && r->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete r;
}
}  // namespace

}  // namespace detail

slot_holder::slot_holder() noexcept : rec_(nullptr) {}
slot_holder::slot_holder(detail::receiver_record* rec) noexcept : rec_(rec) {}
slot_holder::slot_holder(const slot_holder& other) noexcept : rec_(other.rec_) {
  detail::AddRef(rec_);
}
slot_holder::slot_holder(slot_holder&& other) noexcept : rec_(other.rec_) {
  other.rec_ = nullptr;
}

slot_holder& slot_holder::operator=(const slot_holder& other) noexcept {
  // AddRef comes before Release, and equal records are skipped, so assigning a holder that shares
  // this record never drops the count to zero.
  if (rec_ != other.rec_) {
    detail::AddRef(other.rec_);
    detail::Release(rec_);
    rec_ = other.rec_;
  }
  return *this;
}

slot_holder& slot_holder::operator=(slot_holder&& other) noexcept {
  if (this != &other) {
    detail::Release(rec_);
    rec_ = other.rec_;
    other.rec_ = nullptr;
  }
  return *this;
}

slot_holder::~slot_holder() { detail::Release(rec_); }

has_slots* slot_holder::get() const {
  // Lock-free read, so get() never waits on a dest_lock held elsewhere.
  return rec_ ? rec_->dest.load(std::memory_order_acquire) : nullptr;
}

// Holds the record's critical section for its whole life, so disconnect_all on another thread
// waits until the slot call ends. The extra reference keeps the record alive if the receiver is
// destroyed meanwhile.
dest_lock::dest_lock(const slot_holder& holder) : rec_(holder.rec_), dest_(nullptr) {
  if (rec_ == nullptr) return;
  detail::AddRef(rec_);
  EnterCriticalSection(&rec_->lock);
  dest_ = rec_->dest.load(std::memory_order_acquire);
}

dest_lock::~dest_lock() {
  if (rec_ == nullptr) return;
  LeaveCriticalSection(&rec_->lock);
  detail::Release(rec_);
}

has_slots::has_slots() : self_(new detail::receiver_record(this)) {}

// A copied receiver gets its own record, so connections to the original do not reach the copy.
has_slots::has_slots(const has_slots&) : self_(new detail::receiver_record(this)) {}

// Clears dest; destroying self_ afterwards releases the receiver's own reference.
has_slots::~has_slots() { disconnect_all(); }

void has_slots::disconnect_all() {
  detail::receiver_record* r = self_.rec_;
  // Taking the lock waits for any dest_lock in progress on another thread before dest is cleared.
  EnterCriticalSection(&r->lock);
  r->dest.store(nullptr, std::memory_order_release);
  LeaveCriticalSection(&r->lock);
}

_connection_base::_connection_base(const slot_holder& dest, void* emitter)
    : dest_(dest), emitter_(emitter) {}

_connection_base::~_connection_base() = default;

connection_holder::connection_holder(const connection_holder& other)
    : conn_(other.conn_ ? other.conn_->clone() : nullptr) {}

connection_holder& connection_holder::operator=(const connection_holder& other) {
  if (this != &other) {
    // The clone is made before the old connection is deleted.
    _connection_base* copy = other.conn_ ? other.conn_->clone() : nullptr;
    delete conn_;
    conn_ = copy;
  }
  return *this;
}

connection_holder& connection_holder::operator=(connection_holder&& other) noexcept {
  if (this != &other) {
    delete conn_;
    conn_ = other.conn_;
    other.conn_ = nullptr;
  }
  return *this;
}

connection_holder::~connection_holder() { delete conn_; }

}  // namespace sigslot
