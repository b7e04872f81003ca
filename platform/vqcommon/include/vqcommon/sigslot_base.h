// Base classes of the signal library. The signal templates live with their users; this DLL
// holds what every module must agree on: the receiver record and the connection base.
//
// How the pieces fit:
//   * A receiver class derives from sigslot::has_slots. Its has_slots part owns a shared,
//     reference-counted receiver record; get_receiver() hands out a counted reference to it
//     (slot_holder). ~has_slots clears the record, so every connection to the receiver sees
//     getdest() == nullptr from then on; the connections themselves are dropped lazily by the
//     signals that hold them.
//   * A connection template derives from _connection_base, passing the receiver's
//     get_receiver() and an opaque emitter pointer (by convention the address of the
//     template instance's static invoker function), and adds the member function pointer:
//
//       template <class Dest, class Arg>
//       class _connection : public _connection_base {
//        public:
//         typedef void (Dest::*Fn)(Arg);
//         _connection(Dest* d, Fn fn)
//             : _connection_base(d ? d->get_receiver() : slot_holder(),
//                                reinterpret_cast<void*>(&invoke)), fn_(fn) {}
//         _connection_base* clone() const override { return new _connection(*this); }
//         _connection_base* duplicate(has_slots* nd) const override {
//           return new _connection(static_cast<Dest*>(nd), fn_); }
//         bool equals(const _connection_base& o) const override {
//           if (o.get_emitter() != get_emitter()) return false;  // another instance
//           auto& c = static_cast<const _connection&>(o);
//           return c.receiver().same_receiver(receiver()) && c.fn_ == fn_; }
//         static void invoke(_connection_base* c, Arg a) {
//           dest_lock lock(c->receiver());            // keeps the receiver from dying mid-call
//           if (has_slots* d = lock.get())
//             (static_cast<Dest*>(d)->*static_cast<_connection*>(c)->fn_)(a); }
//        private:
//         Fn fn_;
//       };
//
//   * A signal keeps std::list<connection_holder> (each holder owns one connection; copying
//     a holder clones the connection) under a lock of its own. connect: lock, drop holders
//     whose getdest() is null, append the new connection unless one in the list equals() it.
//     disconnect(d): lock, remove holders whose getdest() is d or null. emit(a): lock, drop
//     dead holders, copy the list, unlock, then for each copy call
//     reinterpret_cast<void (*)(_connection_base*, Arg)>(c->get_emitter())(c.get(), a).
//
// Thread safety: getdest() and the record are safe from any thread. A receiver that may be
// destroyed on one thread while a signal emits to it on another should call disconnect_all()
// first thing in its own destructor (before its members go), and invokers should hold a
// dest_lock during the call: ~has_slots / disconnect_all() wait for calls in progress on
// other threads (a slot may destroy its own receiver on the calling thread).
#pragma once

#include "vqcommon/export.h"

namespace sigslot {

class has_slots;

namespace detail {
struct receiver_record;
}

// Counted reference to a receiver's record. Empty holders refer to no receiver.
class VQCOMMON_API slot_holder {
 public:
  slot_holder() noexcept;
  slot_holder(const slot_holder& other) noexcept;
  slot_holder(slot_holder&& other) noexcept;
  slot_holder& operator=(const slot_holder& other) noexcept;
  slot_holder& operator=(slot_holder&& other) noexcept;
  ~slot_holder();

  // The receiver, or null once it has been destroyed (and for an empty holder).
  has_slots* get() const;
  bool empty() const { return rec_ == nullptr; }
  // True when both refer to the same receiver record (also after the receiver is gone).
  bool same_receiver(const slot_holder& other) const { return rec_ == other.rec_; }

 private:
  friend class has_slots;
  friend class dest_lock;
  explicit slot_holder(detail::receiver_record* rec) noexcept;  // takes one reference
  detail::receiver_record* rec_;
};

// Holds the receiver's record lock: while it exists the receiver cannot finish dying on another
// thread. Reentrant on one thread.
class VQCOMMON_API dest_lock {
 public:
  explicit dest_lock(const slot_holder& holder);
  ~dest_lock();
  dest_lock(const dest_lock&) = delete;
  dest_lock& operator=(const dest_lock&) = delete;

  has_slots* get() const { return dest_; }

 private:
  detail::receiver_record* rec_;
  has_slots* dest_;
};

// Base of every receiver.
class VQCOMMON_API has_slots {
 public:
  has_slots();
  // A copy is a new receiver with no connections.
  has_slots(const has_slots&);
  has_slots& operator=(const has_slots&) { return *this; }
  virtual ~has_slots();

  const slot_holder& get_receiver() const { return self_; }

 protected:
  // Marks this receiver gone now: every connection to it reads getdest() == nullptr and is never
  // called again. Waits for calls into it in progress on other threads. Idempotent.
  void disconnect_all();

 private:
  slot_holder self_;
};

// Base of a connection: the receiver record and an opaque emitter value. The virtual
// operations after the destructor are, in order, clone, duplicate and equals.
class VQCOMMON_API _connection_base {
 public:
  _connection_base(const slot_holder& dest, void* emitter);
  virtual ~_connection_base();

  virtual _connection_base* clone() const = 0;
  virtual _connection_base* duplicate(has_slots* newdest) const = 0;
  virtual bool equals(const _connection_base& other) const = 0;

  // The receiver, null once it is destroyed. Any thread.
  has_slots* getdest() const { return dest_.get(); }
  void* get_emitter() const { return emitter_; }
  const slot_holder& receiver() const { return dest_; }

 protected:
  _connection_base(const _connection_base&) = default;
  _connection_base& operator=(const _connection_base&) = default;

 private:
  slot_holder dest_;
  void* emitter_;
};

// Owns one connection. Copying clones the connection; moving hands it over.
class VQCOMMON_API connection_holder {
 public:
  connection_holder() noexcept : conn_(nullptr) {}
  explicit connection_holder(_connection_base* conn) noexcept : conn_(conn) {}
  connection_holder(const connection_holder& other);
  connection_holder(connection_holder&& other) noexcept : conn_(other.conn_) {
    other.conn_ = nullptr;
  }
  connection_holder& operator=(const connection_holder& other);
  connection_holder& operator=(connection_holder&& other) noexcept;
  ~connection_holder();

  _connection_base* get() const { return conn_; }
  _connection_base* operator->() const { return conn_; }
  explicit operator bool() const { return conn_ != nullptr; }
  // True while the connection exists and its receiver is alive.
  bool alive() const { return conn_ != nullptr && conn_->getdest() != nullptr; }
  _connection_base* release() noexcept {
    _connection_base* c = conn_;
    conn_ = nullptr;
    return c;
  }

 private:
  _connection_base* conn_;
};

}  // namespace sigslot
