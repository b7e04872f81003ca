// Signal templates over the common library's receiver and connection bases: signal1 and signal2
// (one argument, two arguments), each with its own lock, and the xsignals::signal wrapper that
// names them by call signature. A receiver derives from sigslot::has_slots; once it is destroyed
// its connections are never called again and are dropped by the next connect, disconnect or
// emission.
#pragma once

#include <list>
#include <utility>

#include "vqcommon/sigslot_base.h"

namespace sigslot {

// One CRITICAL_SECTION per signal object.
class multi_threaded_local {
 public:
  multi_threaded_local() { InitializeCriticalSection(&cs_); }
  multi_threaded_local(const multi_threaded_local&) { InitializeCriticalSection(&cs_); }
  multi_threaded_local& operator=(const multi_threaded_local&) { return *this; }
  ~multi_threaded_local() { DeleteCriticalSection(&cs_); }
  void lock() { EnterCriticalSection(&cs_); }
  void unlock() { LeaveCriticalSection(&cs_); }

 private:
  CRITICAL_SECTION cs_;
};

template <class mt_policy>
class lock_block {
 public:
  explicit lock_block(mt_policy* m) : m_(m) { m_->lock(); }
  ~lock_block() { m_->unlock(); }
  lock_block(const lock_block&) = delete;
  lock_block& operator=(const lock_block&) = delete;

 private:
  mt_policy* m_;
};

// A connection to one member function of one receiver. Its emitter value is the address of this
// instance's invoker, which the signal calls with the connection and the arguments.
template <class Dest, class... Args>
class _connection : public _connection_base {
 public:
  typedef void (Dest::*Fn)(Args...);
  typedef void (*Invoker)(_connection_base*, Args...);

  _connection(Dest* dest, Fn fn)
      : _connection_base(dest ? static_cast<has_slots*>(dest)->get_receiver() : slot_holder(),
                         reinterpret_cast<void*>(&invoke)),
        fn_(fn) {}

  _connection_base* clone() const override { return new _connection(*this); }

  _connection_base* duplicate(has_slots* newdest) const override {
    return new _connection(static_cast<Dest*>(newdest), fn_);
  }

  bool equals(const _connection_base& other) const override {
    if (other.get_emitter() != get_emitter()) return false;  // another destination or signature
    const _connection& o = static_cast<const _connection&>(other);
    return o.receiver().same_receiver(receiver()) && o.fn_ == fn_;
  }

  // Arguments arrive by value; the member function gets its own copy.
  static void invoke(_connection_base* c, Args... args) {
    dest_lock alive(c->receiver());  // the receiver cannot finish dying during the call
    has_slots* dest = alive.get();
    if (!dest) return;
    (static_cast<Dest*>(dest)->*static_cast<_connection*>(c)->fn_)(args...);
  }

 private:
  _connection(const _connection&) = default;
  Fn fn_;
};

template <class mt_policy, class... Args>
class _signal_base : public mt_policy {
 public:
  typedef std::list<connection_holder> connections_list;
  typedef void (*Invoker)(_connection_base*, Args...);

  _signal_base() = default;
  _signal_base(const _signal_base&) = delete;
  _signal_base& operator=(const _signal_base&) = delete;
  // Destroying a signal disconnects every receiver.
  ~_signal_base() { disconnect_all(); }

  // Adds a connection unless an equal one (same receiver, same member function) is there.
  template <class Dest>
  void connect(Dest* dest, void (Dest::*fn)(Args...)) {
    connection_holder fresh(new _connection<Dest, Args...>(dest, fn));
    lock_block<mt_policy> lock(this);
    drop_dead();
    for (const connection_holder& c : connected_)
      if (c->equals(*fresh.get())) return;
    connected_.push_back(std::move(fresh));
  }

  // Removes every connection to dest, and those whose receiver is gone.
  void disconnect(has_slots* dest) {
    connections_list dropped;
    {
      lock_block<mt_policy> lock(this);
      for (auto it = connected_.begin(); it != connected_.end();) {
        has_slots* d = (*it)->getdest();
        auto next = std::next(it);
        if (d == nullptr || d == dest) dropped.splice(dropped.end(), connected_, it);
        it = next;
      }
    }
  }

  void disconnect_all() {
    connections_list dropped;
    lock_block<mt_policy> lock(this);
    dropped.swap(connected_);
  }

  // Calls every connection in the order of connecting. The list is copied under the lock and
  // called outside it, so a slot may connect or disconnect (also on this signal) or destroy
  // its own receiver; such changes take effect from the next emission.
  void emit(Args... args) {
    connections_list snapshot;
    {
      lock_block<mt_policy> lock(this);
      drop_dead();
      snapshot = connected_;
    }
    for (const connection_holder& c : snapshot)
      reinterpret_cast<Invoker>(c->get_emitter())(c.get(), args...);
  }

  void operator()(Args... args) { emit(args...); }

  // Live connections, for diagnostics and tests.
  size_t connection_count() {
    lock_block<mt_policy> lock(this);
    size_t n = 0;
    for (const connection_holder& c : connected_) n += c.alive() ? 1 : 0;
    return n;
  }

  // Entries in the list, dead ones included until they are dropped.
  size_t slot_count() {
    lock_block<mt_policy> lock(this);
    return connected_.size();
  }

 private:
  void drop_dead() {
    connected_.remove_if([](const connection_holder& c) { return !c.alive(); });
  }

  connections_list connected_;
};

template <class arg1_type, class mt_policy = multi_threaded_local>
class signal1 : public _signal_base<mt_policy, arg1_type> {};

template <class arg1_type, class arg2_type, class mt_policy = multi_threaded_local>
class signal2 : public _signal_base<mt_policy, arg1_type, arg2_type> {};

}  // namespace sigslot

namespace xsignals {

// signal<void(A)> is a signal1, signal<void(A, B)> a signal2; each owns its lock.
template <class Signature>
class signal;

template <class A1>
class signal<void(A1)> : public sigslot::signal1<A1, sigslot::multi_threaded_local> {};

template <class A1, class A2>
class signal<void(A1, A2)> : public sigslot::signal2<A1, A2, sigslot::multi_threaded_local> {};

}  // namespace xsignals
