// Sinks that record what the library tells them, for tests that drive KCP connections and
// acceptors (through the exported factories or the classes themselves).
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_waits.h"
#include "vqnetwork/vqnetwork.h"

namespace kcptest {

using namespace JZ::network;

// Polls pred until it holds or ms pass.
inline bool eventually(const std::function<bool()>& pred, int ms = nettest_waits::kLongWaitMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return pred();
}

struct frame {
  int kind;
  int seq;
  std::string body;
};

class conn_events : public connect_sink {
 public:
  void on_report(int type, void* data, int len) override {
    std::lock_guard<std::mutex> lock(m_);
    if (type == report_send_backlog) {
      backlog_reports.push_back(*static_cast<int*>(data));
      if (backlog_override >= 0) *static_cast<int*>(data) = backlog_override;
    } else if (type == report_rtt && len == static_cast<int>(sizeof(rtt_report))) {
      rtts.push_back(*static_cast<rtt_report*>(data));
    }
  }
  void on_data(int kind, int seq, const char* body, int body_len) override {
    if (disconnected) ++data_after_disconnect;
    std::lock_guard<std::mutex> lock(m_);
    frames.push_back({kind, seq, std::string(body, body + body_len)});
  }
  void on_connect(int status) override {
    std::lock_guard<std::mutex> lock(m_);
    connects.push_back(status);
  }
  // The reason is stored before the flag is raised, so a test that has seen the flag can read
  // `disconnects`.
  void on_disconnect(int reason) override {
    {
      std::lock_guard<std::mutex> lock(m_);
      disconnects.push_back(reason);
    }
    disconnected = true;
  }
  void on_release() override { ++releases; }

  size_t frame_count() {
    std::lock_guard<std::mutex> lock(m_);
    return frames.size();
  }
  std::vector<frame> frames_copy() {
    std::lock_guard<std::mutex> lock(m_);
    return frames;
  }
  template <class F>
  auto with_lock(F f) {
    std::lock_guard<std::mutex> lock(m_);
    return f();
  }

  std::vector<frame> frames;
  std::vector<int> connects;
  std::vector<int> disconnects;
  std::vector<int> backlog_reports;
  std::vector<rtt_report> rtts;
  std::atomic<int> backlog_override{-1};
  std::atomic<bool> disconnected{false};
  std::atomic<int> data_after_disconnect{0};
  std::atomic<int> releases{0};

 private:
  std::mutex m_;
};

// Gives every accepted connection a conn_events of its own, set in on_accept so that no frame
// is missed.
class server_events : public acceptor_sink {
 public:
  void on_accept(iconnect* conn) override {
    std::lock_guard<std::mutex> lock(m_);
    sinks_.emplace_back();
    conn->set_sink(&sinks_.back());
    accepted_.push_back(conn);
  }
  void on_close() override {
    close_thread = GetCurrentThreadId();
    order.push_back("close");
  }
  void on_release() override {
    release_thread = GetCurrentThreadId();
    order.push_back("release");
  }

  size_t accepted_count() {
    std::lock_guard<std::mutex> lock(m_);
    return accepted_.size();
  }
  iconnect* conn(size_t i) {
    std::lock_guard<std::mutex> lock(m_);
    return accepted_.at(i);
  }
  conn_events& events(size_t i) {
    std::lock_guard<std::mutex> lock(m_);
    return sinks_.at(i);
  }

  std::atomic<unsigned long> close_thread{0};
  std::atomic<unsigned long> release_thread{0};
  std::vector<std::string> order;

 private:
  std::mutex m_;
  std::deque<conn_events> sinks_;
  std::vector<iconnect*> accepted_;
};

}  // namespace kcptest
