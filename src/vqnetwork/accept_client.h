// One stream accepted by a TCPServer, served through the connection contract. Owned by its
// server, which deletes it once the stream's close has completed.
#pragma once

#include "conn_context.h"
#include "stream_ring.h"
#include "vqnetwork/vqnetwork.h"

#include <uv.h>

#include <atomic>
#include <string>

namespace JZ {
namespace network {

class TCPServer;

class AcceptClient final : public iconnect {
 public:
  AcceptClient(int id, ConnContext* context, TCPServer* server);
  ~AcceptClient() override;  // by the server only, after the close: calls on_release

  int init();

  // iconnect. async_write may be called from any thread; disconnect, release and set_opt from
  // other threads than the server's loop are carried over to it.
  void set_sink(connect_sink* sink) override;
  int async_write(const void* body, unsigned len, int kind, int seq) override;
  int connect(const char* host, int port) override;
  int set_opt(int type, int* value, int size) override;
  int get_opt(int type, int* value, int size) override;
  int disconnect() override;
  int release() override;
  int get_report(net_stats* stats) override;

  // ---- the server's loop thread ----
  int id() const { return id_; }
  ConnContext* context() const { return context_; }
  connect_sink* sink() const { return sink_.load(); }
  bool closing() const { return closing_.load(); }
  bool close_started() const { return close_started_; }
  // Starts the libuv close of the stream unless it is under way.
  void start_close();
  // Hands the ring's bytes to libuv.
  void send_inl();
  // A write of this stream has completed.
  void write_done(WriteReq* req, int status);
  // Work asked for from other threads: a close, options.
  void run_requests();
  // The stream's close has completed.
  void mark_closed() { closed_.store(true); }
  // Listed for the flush that follows the current loop callback.
  bool flush_listed = false;

 private:
  void request_close();
  void apply_options();

  int id_;
  ConnContext* context_;
  std::atomic<bool> closed_;
  std::string last_error_;
  TCPServer* server_;
  std::atomic<connect_sink*> sink_;
  StreamRing ring_;
  std::atomic<bool> closing_;  // a close was asked for (any thread)
  bool close_started_;         // loop thread: uv_close was called
  int writes_in_flight_;
  std::atomic<int> opt_nodelay_;    // -1 never set, else 0 or 1
  std::atomic<int> opt_keepalive_;  // -1 never set, else the delay in seconds
  std::atomic<bool> opts_dirty_;
};

}  // namespace network
}  // namespace JZ
