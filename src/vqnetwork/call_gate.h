// Lets an owner wait until no user thread is inside any of its objects' calls any more, and
// turns later calls away. The KCP acceptor shares one with its connections: Close shuts it
// before it gives the connections back, so a call that a user thread began before Close
// finishes on a live object, and one that begins after it is refused.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

namespace JZ {
namespace network {

class call_gate {
 public:
  // False once shut: the call must not touch its object.
  bool enter() {
    std::lock_guard<std::mutex> lock(m_);
    if (shut_) return false;
    ++inside_;
    if (mine_ == nullptr || mine_ == this) {
      mine_ = this;
      ++mine_depth_;
    }
    return true;
  }
  void leave() {
    std::lock_guard<std::mutex> lock(m_);
    if (mine_ == this && --mine_depth_ == 0) mine_ = nullptr;
    --inside_;
    idle_.notify_all();
  }
  // Refuses every later enter() and waits for the calls already inside, except those of the
  // calling thread itself (it may shut the gate from inside a sink call of such a call).
  void shut_and_wait() {
    std::unique_lock<std::mutex> lock(m_);
    shut_ = true;
    const int own = mine_ == this ? mine_depth_ : 0;
    idle_.wait(lock, [this, own] { return inside_ <= own; });
  }

 private:
  // The gate the current thread is inside, and how deeply (calls from inside sink calls).
  static thread_local const call_gate* mine_;
  static thread_local int mine_depth_;

  std::mutex m_;
  std::condition_variable idle_;
  int inside_ = 0;
  bool shut_ = false;
};

inline thread_local const call_gate* call_gate::mine_ = nullptr;
inline thread_local int call_gate::mine_depth_ = 0;

// One user call inside a gate; a null gate lets every call through. The pass holds the gate:
// a sink called from inside the call may delete the acceptor, and the call's own hold on its
// connection, let go before the pass, may then be the last one on the gate too.
class gate_pass {
 public:
  explicit gate_pass(std::shared_ptr<call_gate> gate)
      : gate_(std::move(gate)), open_(!gate_ || gate_->enter()) {}
  ~gate_pass() {
    if (gate_ && open_) gate_->leave();
  }
  explicit operator bool() const { return open_; }
  gate_pass(const gate_pass&) = delete;
  gate_pass& operator=(const gate_pass&) = delete;

 private:
  std::shared_ptr<call_gate> gate_;
  bool open_;
};

}  // namespace network
}  // namespace JZ
