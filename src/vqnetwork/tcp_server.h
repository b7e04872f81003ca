// Framed TCP server: listens on all IPv4 addresses of one port, runs its own libuv loop on its
// own thread and serves each accepted stream as an AcceptClient on that loop.
#pragma once

#include "conn_context.h"
#include "loop_wake.h"
#include "vqnetwork/vqnetwork.h"

#include <uv.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace JZ {
namespace network {

class AcceptClient;

class TCPServer final : public iserver {
 public:
  explicit TCPServer(acceptor_sink* sink);

  // iserver; any thread.
  int start(int port) override;
  int Close() override;
  int release() override;

  // Start results.
  enum {
    start_init_failed = -1,  // also: already running or released
    start_bind_failed = -2,  // address not parsed, or the port is in use
    start_listen_failed = -3,
    start_thread_failed = -4,
    start_timed_out = -5,
  };

  // ---- used by the connections ----
  // Signals the wake-up handle unless it is closed (any thread).
  void wake() { wake_.signal(); }
  bool on_loop_thread() const;
  // A connection queued bytes on the loop thread: it is flushed when the current callback ends.
  void note_loop_write(AcceptClient* client);
  RecordPool<WriteReq>& write_pool() { return write_pool_; }
  // Close callback of an accepted stream; write completion of every stream.
  static void AfterClientClose(uv_handle_t* handle);
  static void AfterSend(uv_write_t* req, int status);

 private:
  ~TCPServer() override;

  int Start(const char* ip, int port);
  int init();
  int bind();
  int listen();
  void teardown_failed_start();
  static void StartThread(void* arg);

  static void on_wake(uv_async_t* handle);
  void closeinl();
  static void AfterServerClose(uv_handle_t* handle);
  static void AcceptConnection(uv_stream_t* listener, int status);
  static void AfterRecv(uv_stream_t* stream, ssize_t nread, const uv_buf_t* buf);
  static void on_frame(const packet_header* header, const char* body, void* user);
  static void ReturnContext(uv_handle_t* handle);
  void SubClientClosed(int id);
  void report_close_when_done();
  void flush_listed();
  void set_last_error(int code);

  uv_loop_t loop_;
  uv_tcp_t listener_;
  LoopWake wake_;
  std::atomic<bool> not_initialised_;
  std::atomic<bool> close_requested_;
  bool release_requested_;  // under life_mutex_
  std::map<int, AcceptClient*> clients_;
  uv_mutex_t map_mutex_;
  uv_thread_t thread_;
  std::atomic<int> start_state_;
  std::string last_error_;
  std::string address_;
  int port_;
  RecordPool<ConnContext> context_pool_;
  RecordPool<WriteReq> write_pool_;
  acceptor_sink* sink_;

  // Who finishes the object (release() or the end of the loop thread), and whether a start may
  // go ahead, are decided under this lock.
  uv_mutex_t life_mutex_;
  bool loop_alive_;
  std::atomic<unsigned long> loop_thread_id_;
  bool closing_;                           // loop thread: closeinl has run
  bool listener_closed_ = false;           // loop thread: the listener's close has completed
  bool close_reported_ = false;            // loop thread: on_close has been called
  std::vector<AcceptClient*> flush_list_;  // loop thread
};

}  // namespace network
}  // namespace JZ
