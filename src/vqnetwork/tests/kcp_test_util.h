// Sinks that record what the library tells them, and a raw KCP peer that can put any bytes on the
// wire, for the KCP connection and acceptor tests.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base_udp.h"
#include "ikcp.h"
#include "kcp_clock.h"
#include "packet_header.h"
#include "vqnetwork/vqnetwork.h"

namespace kcptest {

using namespace JZ::network;

// Polls pred until it holds or ms pass.
inline bool eventually(const std::function<bool()>& pred, int ms = 5000) {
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
  void on_disconnect(int reason) override {
    disconnected = true;
    std::lock_guard<std::mutex> lock(m_);
    disconnects.push_back(reason);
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

inline std::string host_frame(int kind, int seq, const std::string& body, uint32_t head_len = 20,
                              int64_t body_len = -1) {
  packet_header h = {head_len, 1, static_cast<uint32_t>(kind), static_cast<uint32_t>(seq),
                     body_len < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(body_len)};
  std::string out(reinterpret_cast<const char*>(&h), sizeof h);
  return out + body;
}

// A KCP peer driven by the test: its messages carry whatever bytes the test chooses, and it can
// send raw datagrams that are not KCP at all.
class raw_peer : public udp_callback {
 public:
  raw_peer(uint32_t conv, int server_port) : endpoint_(this), kcp_(ikcp_create(conv, this)) {
    ikcp_setoutput(kcp_, &raw_peer::output);
    ikcp_nodelay(kcp_, 1, 10, 2, 1);
    ikcp_wndsize(kcp_, 1024, 1024);
    ikcp_setmtu(kcp_, 1319);
    uv_ip4_addr("127.0.0.1", server_port, &server_);
  }
  ~raw_peer() {
    endpoint_.stop();
    ikcp_release(kcp_);
  }
  int start() { return endpoint_.start(0, 10); }
  // One KCP message, flushed at once.
  void send_message(const std::string& bytes) {
    endpoint_.post([this, bytes] {
      ikcp_update(kcp_, kcp_clock_ms());
      ikcp_send(kcp_, bytes.data(), static_cast<int>(bytes.size()));
      ikcp_flush(kcp_);
    });
  }
  void send_raw(const std::string& bytes) {
    endpoint_.post([this, bytes] {
      endpoint_.send(bytes.data(), static_cast<int>(bytes.size()),
                     reinterpret_cast<const sockaddr*>(&server_));
    });
  }

  void on_recv(const char* data, int len, const sockaddr*) override { ikcp_input(kcp_, data, len); }
  void on_sent(int, const sockaddr*) override {}
  void on_timer() override { ikcp_update(kcp_, kcp_clock_ms()); }

 private:
  static int output(const char* buf, int len, ikcpcb*, void* user) {
    raw_peer* self = static_cast<raw_peer*>(user);
    return self->endpoint_.send(buf, len, reinterpret_cast<const sockaddr*>(&self->server_));
  }
  base_udp endpoint_;
  ikcpcb* kcp_;
  sockaddr_in server_;
};

}  // namespace kcptest
