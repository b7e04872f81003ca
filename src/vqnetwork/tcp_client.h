// Framed TCP client with automatic reconnection, running its own libuv loop on its own thread.
#pragma once

#include "conn_context.h"
#include "loop_wake.h"
#include "stream_ring.h"
#include "vqnetwork/vqnetwork.h"

#include <uv.h>

#include <atomic>
#include <stdint.h>
#include <string>

namespace JZ {
namespace network {

class TCPClient final : public iconnect {
 public:
  TCPClient();

  // iconnect. async_write, set_opt, get_opt, disconnect and release may be called from any
  // thread, also from inside sink calls on the loop thread.
  void set_sink(connect_sink* sink) override;
  int async_write(const void* body, unsigned len, int kind, int seq) override;
  int connect(const char* host, int port) override;
  int set_opt(int type, int* value, int size) override;
  int get_opt(int type, int* value, int size) override;
  int disconnect() override;
  int release() override;
  int get_report(net_stats* stats) override;

  // Connection states.
  enum { state_connected = 1, state_failed = 2, state_idle = 3 };

  static constexpr int64_t kFirstDelayMs = 1000;
  static constexpr int64_t kMaxDelayMs = 10000;

 private:
  ~TCPClient() override;  // reached through release() only

  int Connect(const char* host, int port);
  bool init();
  void finish_setup_failure();
  static void run(void* arg);

  static void on_wake(uv_async_t* handle);
  void closeinl();
  static void AfterConnect(uv_connect_t* req, int status);
  void attempt_failed(int status, bool close_handle);
  static void AfterRecv(uv_stream_t* stream, ssize_t nread, const uv_buf_t* buf);
  static void deliver_frame(const packet_header* header, const char* body, void* user);
  void lose_connection(int reason);
  static void AfterClientClose(uv_handle_t* handle);
  static void ReconnectTimer(uv_timer_t* timer);
  void restart_timer_doubled(bool capped);
  void send_inl(WriteReq* done);
  static void AfterSend(uv_write_t* req, int status);
  void apply_options();

  bool on_loop_thread() const;
  void set_last_error(int code);

  std::atomic<connect_sink*> sink_;
  ConnContext* context_;
  LoopWake wake_;
  uv_loop_t loop_;
  std::atomic<bool> not_running_;
  std::atomic<bool> close_requested_;
  bool released_;  // under life_mutex_
  uv_thread_t thread_;
  uv_connect_t connect_req_;
  int state_;
  RecordPool<WriteReq> idle_;
  StreamRing ring_;
  uv_timer_t reconnect_timer_;
  bool reconnecting_;
  int64_t reconnect_delay_;
  std::string address_;
  int port_;
  std::string last_error_;

  // Who finishes the object: release() or the end of the loop thread; decided under this lock.
  uv_mutex_t life_mutex_;
  bool loop_alive_;            // under life_mutex_: a loop thread exists and has not ended
  bool started_;               // a loop thread was started once; connect() refuses afterwards
  std::atomic<uint64_t> last_fill_log_;  // tick of the last "buffer fill" line, 0 never
  std::atomic<unsigned long> loop_thread_id_;

  // Loop-thread state beside the Part's fields.
  bool closing_;               // closeinl has run
  bool handle_open_;           // the stream handle is initialised and its close not completed
  bool loss_close_;            // the stream is being closed after a lost connection
  bool tearing_down_;          // finish_setup_failure is closing the handles
  int writes_in_flight_;

  // Options set by set_opt, applied on the loop thread to every connection.
  std::atomic<int> opt_nodelay_;    // -1 never set, else 0 or 1
  std::atomic<int> opt_keepalive_;  // -1 never set, else the delay in seconds
  std::atomic<bool> opts_dirty_;
};

}  // namespace network
}  // namespace JZ
