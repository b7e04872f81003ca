// Loopback benchmark of the framed TCP client and server against the same exchange written
// directly on libuv in this program. Not a test: run it on demand and read the ratios.
//
//   bench_tcp_frames [round_trips] [pump_MiB] [part] [runs]
//
// ping-pong: one frame (20-byte header, 64-byte body) goes back and forth; round trips/s.
// pump:      a user thread sends 1024-byte frames as fast as the connection takes them; the
//            server counts whole frames; bytes/s of frames delivered.
// Both sides of the plain version keep the library's shape: a user thread hands frames to a
// loop thread through a mutex-guarded queue and an async wake-up, the receiver cuts frames.
#include "vqnetwork/vqnetwork.h"

#include <uv.h>

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Frames are a 20-byte header of five big-endian 32-bit words (header length, the constant 1,
// kind, seq, body length) and then the body. Cutter reads the body length at offset 16, and the
// ping-pong side reads seq at offset 12.
constexpr int kHeader = 20;
constexpr int kPingBody = 64;
constexpr int kPumpBody = 1024;

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Writes the most significant byte first. For example, 1044 becomes the bytes 00 00 04 14.
void put_be32(char* p, uint32_t v) {
  p[0] = static_cast<char>(v >> 24);
  p[1] = static_cast<char>(v >> 16);
  p[2] = static_cast<char>(v >> 8);
  p[3] = static_cast<char>(v);
}

uint32_t get_be32(const char* p) {
  // Reading the bytes as unsigned keeps a byte of 0x80 or more from sign-extending into the upper
  // bits.
  const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// Builds a whole frame with its body filled with 'b'. A ping frame is 20 + 64 = 84 bytes and a
// pump frame is 20 + 1024 = 1044 bytes.
std::string make_frame(int kind, int seq, int body_len) {
  std::string f(static_cast<size_t>(kHeader + body_len), 'b');
  put_be32(&f[0], kHeader);
  put_be32(&f[4], 1);
  put_be32(&f[8], static_cast<uint32_t>(kind));
  put_be32(&f[12], static_cast<uint32_t>(seq));
  put_be32(&f[16], static_cast<uint32_t>(body_len));
  return f;
}

// Binds port 0 on loopback so the system picks an unused port, reads the port back and closes the
// socket. The port is free only at that moment, which is why LibraryPair::open tries up to five
// ports.
int free_port() {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  closesocket(s);
  return ntohs(a.sin_port);
}

// A one-shot event a test thread waits for.
class Signal {
 public:
  // The flag is never cleared, so each Signal serves one event, and a wait that starts after set()
  // returns true at once.
  void set() {
    {
      // Setting the flag under the mutex means a waiter that is checking the predicate cannot miss
      // it. The notify then happens after the lock is released.
      std::lock_guard<std::mutex> l(m_);
      done_ = true;
    }
    cv_.notify_all();
  }
  // True when set() happened before the call or within ms milliseconds; false on timeout.
  bool wait(int ms) {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, std::chrono::milliseconds(ms), [this] { return done_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
};

// ==== plain libuv ============================================================================

// Cuts frames out of a stream: frames that arrive whole are used in place; only a frame cut by
// the end of a read is copied.
struct Cutter {
  std::string pending;
  template <typename F>
  void feed(const char* data, size_t len, F&& on_frame) {
    // First finishes a frame that an earlier read cut off. The header comes first, because the
    // body length in it tells how many bytes the frame still needs.
    while (!pending.empty()) {
      if (pending.size() < static_cast<size_t>(kHeader)) {
        const size_t take = std::min(kHeader - pending.size(), len);
        pending.append(data, take);
        data += take;
        len -= take;
        // All of this read went into the header, so the rest waits for the next read.
        if (pending.size() < static_cast<size_t>(kHeader)) return;
      }
      // For example, with 10 bytes of a ping frame pending, the body length 64 gives need = 84,
      // and up to 74 more bytes are taken from data.
      const size_t need = kHeader + get_be32(pending.data() + 16);
      const size_t take = std::min(need - pending.size(), len);
      pending.append(data, take);
      data += take;
      len -= take;
      if (pending.size() < need) return;
      // The frame points into pending, so it is valid only during the callback. The clear
      // afterwards lets the loop fall through to the in-place path.
      on_frame(pending.data(), pending.size());
      pending.clear();
    }
    // Whole frames are handed out straight from the read buffer without a copy. The pointer is
    // valid only until on_frame returns, because the buffer is reused for the next read.
    while (len >= static_cast<size_t>(kHeader)) {
      const size_t total = kHeader + get_be32(data + 16);
      if (len < total) break;
      on_frame(data, total);
      data += total;
      len -= total;
    }
    // A partial header or body is left over. pending is empty at this point, since the first loop
    // only exits with pending empty, so assign starts it fresh.
    if (len > 0) pending.assign(data, len);
  }
};

// req must stay the first member: the write callback casts the uv_write_t* straight back to
// PlainWrite* to delete it. bytes owns the written data until the write completes.
struct PlainWrite {
  uv_write_t req;
  std::string bytes;
};

// One stream on a loop: frames queued by any thread go out through an async wake-up.
struct PlainConn {
  uv_tcp_t tcp;
  uv_loop_t* loop = nullptr;
  uv_async_t* wake = nullptr;
  std::mutex mutex;
  std::string queued;  // framed bytes waiting for the loop
  // The queue's cap in bytes. For example, nine pump frames (9396 bytes) fit and a tenth (10440)
  // is refused, so a fast sender must retry instead of growing the queue.
  size_t limit = 10240;
  // One buffer serves every read. That works because Cutter copies out any frame left unfinished
  // at the end of a read.
  char read_buf[65536];
  Cutter cutter;
  // Called on the loop thread for each whole frame. The pointer lives only for the duration of the
  // call.
  std::function<void(PlainConn*, const char*, size_t)> on_frame;

  // Any thread: false when the queue is full.
  bool send(const std::string& frame, bool on_loop) {
    {
      std::lock_guard<std::mutex> l(mutex);
      // Refuses the whole frame rather than a part, so frames stay intact in the queue.
      if (queued.size() + frame.size() > limit) return false;
      queued += frame;
    }
    // Callbacks already on the loop thread write at once. Other threads only wake the loop, and
    // several wake-ups may merge into one callback, which is why flush takes everything queued.
    if (on_loop) {
      flush();
    } else {
      uv_async_send(wake);
    }
    return true;
  }
  // Loop thread.
  void flush() {
    // Allocated before the lock so the lock covers only the swap. The swap moves the whole queue
    // into this write and leaves queued empty for new frames.
    PlainWrite* w = new PlainWrite();
    {
      std::lock_guard<std::mutex> l(mutex);
      if (queued.empty()) {
        delete w;
        return;
      }
      w->bytes.swap(queued);
    }
    // The buffer points into w->bytes, which stays alive until the write callback deletes w.
    uv_buf_t buf = uv_buf_init(&w->bytes[0], static_cast<unsigned>(w->bytes.size()));
    w->req.data = this;
    uv_write(&w->req, reinterpret_cast<uv_stream_t*>(&tcp), &buf, 1, [](uv_write_t* r, int) {
      delete reinterpret_cast<PlainWrite*>(r);
    });
  }
  void start_reading() {
    tcp.data = this;
    // tcp.data lets both callbacks find this PlainConn. The alloc callback hands out read_buf
    // every time and ignores the suggested size.
    uv_read_start(
        reinterpret_cast<uv_stream_t*>(&tcp),
        [](uv_handle_t* h, size_t, uv_buf_t* b) {
          PlainConn* c = static_cast<PlainConn*>(h->data);
          *b = uv_buf_init(c->read_buf, sizeof c->read_buf);
        },
        [](uv_stream_t* s, ssize_t n, const uv_buf_t* b) {
          PlainConn* c = static_cast<PlainConn*>(s->data);
          // Errors and end of stream are ignored here; handles are closed only through
          // PlainLoop::stop.
          if (n <= 0) return;
          c->cutter.feed(b->base, static_cast<size_t>(n), [c](const char* f, size_t len) {
            c->on_frame(c, f, len);
          });
        });
  }
};

// A loop on its own thread with one wake-up handle; stop() closes everything and joins.
struct PlainLoop {
  uv_loop_t loop;
  uv_async_t wake;
  std::vector<PlainConn*> conns;
  // Atomic because stop() sets it on another thread and the wake-up callback reads it on the loop
  // thread.
  std::atomic<bool> stopping{false};
  std::thread thread;

  PlainLoop() {
    uv_loop_init(&loop);
    uv_async_init(&loop, &wake, [](uv_async_t* a) {
      PlainLoop* self = static_cast<PlainLoop*>(a->data);
      // When stopping, every handle on the loop is closed, including wake itself. With no open
      // handles left, uv_run returns and the loop thread ends.
      if (self->stopping) {
        uv_walk(
            &self->loop,
            [](uv_handle_t* h, void*) {
              if (!uv_is_closing(h)) uv_close(h, nullptr);
            },
            nullptr);
        return;
      }
      // One wake-up handle per loop serves all its connections, so each one flushes whatever it
      // has queued.
      for (PlainConn* c : self->conns) c->flush();
    });
    wake.data = this;
  }
  void run() {
    thread = std::thread([this] { uv_run(&loop, UV_RUN_DEFAULT); });
  }
  // The flag is set before the wake-up so the callback sees it. uv_loop_close runs only after
  // join, once uv_run has returned.
  void stop() {
    stopping = true;
    uv_async_send(&wake);
    thread.join();
    uv_loop_close(&loop);
  }
};

// Member order matters: both loops are constructed before the listener and connections that are
// initialised on them.
struct PlainPair {
  PlainLoop server_loop, client_loop;
  uv_tcp_t listener;
  PlainConn server_conn, client_conn;
  uv_connect_t connect_req;
  Signal accepted, connected;

  // Sets up everything before the loop threads exist, so the accept and connect callbacks only run
  // once run() starts the loops.
  explicit PlainPair(int port) {
    uv_tcp_init(&server_loop.loop, &listener);
    listener.data = this;
    sockaddr_in addr;
    uv_ip4_addr("0.0.0.0", port, &addr);
    uv_tcp_bind(&listener, reinterpret_cast<sockaddr*>(&addr), 0);
    // The accept callback runs on the server loop thread. It takes the connection into
    // server_conn, turns on TCP_NODELAY and starts reading, and only then signals accepted.
    uv_listen(reinterpret_cast<uv_stream_t*>(&listener), 16, [](uv_stream_t* l, int) {
      PlainPair* self = static_cast<PlainPair*>(l->data);
      PlainConn* c = &self->server_conn;
      uv_tcp_init(l->loop, &c->tcp);
      uv_accept(l, reinterpret_cast<uv_stream_t*>(&c->tcp));
      uv_tcp_nodelay(&c->tcp, 1);
      c->start_reading();
      self->accepted.set();
    });
    server_conn.loop = &server_loop.loop;
    server_conn.wake = &server_loop.wake;
    server_loop.conns.push_back(&server_conn);
    client_conn.loop = &client_loop.loop;
    client_conn.wake = &client_loop.wake;
    client_loop.conns.push_back(&client_conn);
    uv_tcp_init(&client_loop.loop, &client_conn.tcp);
    uv_tcp_nodelay(&client_conn.tcp, 1);
    uv_ip4_addr("127.0.0.1", port, &addr);
    connect_req.data = this;
    uv_tcp_connect(&connect_req, &client_conn.tcp, reinterpret_cast<sockaddr*>(&addr),
                   [](uv_connect_t* r, int status) {
                     PlainPair* self = static_cast<PlainPair*>(r->data);
                     // Reading starts only on success, but connected is signalled either way, so a
                     // successful wait does not prove the connection exists.
                     if (status == 0) self->client_conn.start_reading();
                     self->connected.set();
                   });
  }
  void run() {
    server_loop.run();
    client_loop.run();
  }
  // The client loop stops first, then the server loop. Each stop joins its thread.
  void stop() {
    client_loop.stop();
    server_loop.stop();
  }
};

double plain_ping_pong(int round_trips) {
  PlainPair pair(free_port());
  std::atomic<int> done(0);
  Signal finished;
  const std::string ping = make_frame(1, 0, kPingBody);
  // The server echoes each frame unchanged. Since callbacks run on the loop thread, send is called
  // with on_loop true.
  pair.server_conn.on_frame = [](PlainConn* c, const char* f, size_t len) {
    c->send(std::string(f, len), true);
  };
  pair.client_conn.on_frame = [&](PlainConn* c, const char* f, size_t len) {
    const int seq = static_cast<int>(get_be32(f + 12));
    // The client bumps seq on each echo and stops once seq + 1 reaches round_trips. For example,
    // with 3 round trips it resends seq 1 and seq 2, and on the echo of seq 2 it sets done to 3.
    if (seq + 1 >= round_trips) {
      done = seq + 1;
      finished.set();
      return;
    }
    std::string next(f, len);
    put_be32(&next[12], static_cast<uint32_t>(seq + 1));
    c->send(next, true);
  };
  pair.run();
  pair.connected.wait(5000);
  pair.accepted.wait(5000);
  const Clock::time_point start = Clock::now();
  // Only the first ping comes from the main thread, so it goes through the queue and the async
  // wake-up.
  pair.client_conn.send(ping, false);
  finished.wait(120000);
  // If the 120 s wait times out, done is still 0 and the rate is 0.
  const double rate = done / seconds_since(start);
  pair.stop();
  return rate;
}

double plain_pump(long long bytes) {
  PlainPair pair(free_port());
  std::atomic<long long> received(0);
  Signal finished;
  const std::string frame = make_frame(2, 0, kPumpBody);
  // The byte count is rounded down to whole frames. For example, 200 MiB = 209715200 bytes gives
  // 200876 frames of 1044 bytes.
  const long long frames = bytes / static_cast<long long>(frame.size());
  pair.server_conn.on_frame = [&](PlainConn*, const char*, size_t len) {
    // Counts bytes of whole frames. All frames have the same length, so frames * len is the total
    // to wait for.
    if ((received += static_cast<long long>(len)) >= frames * static_cast<long long>(len)) {
      finished.set();
    }
  };
  pair.run();
  pair.connected.wait(5000);
  pair.accepted.wait(5000);
  const Clock::time_point start = Clock::now();
  for (long long i = 0; i < frames; ++i) {
    while (!pair.client_conn.send(frame, false)) std::this_thread::yield();
  }
  finished.wait(120000);
  // Bytes delivered per second, measured from the first send until the server counted the last
  // frame.
  const double rate = received / seconds_since(start);
  pair.stop();
  return rate;
}

// ==== the library ==============================================================================

// The accepted connection's sink: echoes (ping-pong) or counts (pump).
class EchoConnection : public JZ::network::connect_sink {
 public:
  void on_report(int, void*, int) override {}
  // kHeader is added to each body length so the count compares with the plain side's whole-frame
  // bytes.
  void on_data(int kind, int seq, const char* body, int body_len) override {
    received += body_len + kHeader;
    // The body is echoed with the same kind and seq; the ping side does the counting.
    if (echo) conn->async_write(body, static_cast<unsigned>(body_len), kind, seq);
    // A target of 0 (the ping-pong case) never signals done.
    if (target > 0 && received >= target) done.set();
  }
  void on_connect(int) override {}
  void on_disconnect(int) override {}
  void on_release() override {}

  JZ::network::iconnect* conn = nullptr;
  bool echo = true;
  long long target = 0;
  std::atomic<long long> received{0};
  Signal done;
};

class EchoServer : public JZ::network::acceptor_sink {
 public:
  void on_accept(JZ::network::iconnect* c) override {
    connection.conn = c;
    c->set_sink(&connection);
    int on = 1;
    // TCP_NODELAY on the accepted connection, as on the plain side.
    c->set_opt(JZ::network::opt_nodelay, &on, 4);
    accepted.set();
  }
  void on_close() override {}
  void on_release() override { released.set(); }

  EchoConnection connection;
  Signal accepted, released;
};

class PingClient : public JZ::network::connect_sink {
 public:
  void on_report(int, void*, int) override {}
  void on_data(int kind, int seq, const char* body, int body_len) override {
    // The same stop rule as plain_ping_pong; seq + 1 goes back with the body.
    if (seq + 1 >= round_trips) {
      done = seq + 1;
      finished.set();
      return;
    }
    if (pong) client->async_write(body, static_cast<unsigned>(body_len), kind, seq + 1);
  }
  void on_connect(int status) override {
    if (status == 0) connected.set();
  }
  void on_disconnect(int) override {}
  void on_release() override { released.set(); }

  JZ::network::iconnect* client = nullptr;
  bool pong = true;
  int round_trips = 0;
  std::atomic<int> done{0};
  Signal connected, finished, released;
};

struct LibraryPair {
  EchoServer server_sink;
  PingClient client_sink;
  JZ::network::iserver* server = nullptr;
  JZ::network::iconnect* client = nullptr;

  bool open() {
    server = JZ::network::create_tcp_server(&server_sink);
    int port = 0;
    // Up to five ports are tried, since a port picked by free_port may be taken before start()
    // binds it. A return of 0 from start() means success.
    for (int i = 0; i < 5; ++i) {
      port = free_port();
      if (server->start(port) == 0) break;
      port = 0;
    }
    if (port == 0) return false;
    client = JZ::network::create_tcp_client();
    client_sink.client = client;
    client->set_sink(&client_sink);
    int on = 1;
    client->set_opt(JZ::network::opt_nodelay, &on, 4);
    if (client->connect("127.0.0.1", port) != 0) return false;
    // Fails unless the client connects and the server accepts within 5 s each.
    return client_sink.connected.wait(5000) && server_sink.accepted.wait(5000);
  }
  void close() {
    // The client is disconnected and released first, and the code waits for its on_release before
    // releasing the server. Each wait is capped at 30 s.
    client->disconnect();
    client->release();
    if (!client_sink.released.wait(30000)) fprintf(stderr, "client not released\n");
    server->release();
    if (!server_sink.released.wait(30000)) fprintf(stderr, "server not released\n");
  }
};

double library_ping_pong(int round_trips) {
  LibraryPair pair;
  pair.client_sink.round_trips = round_trips;
  if (!pair.open()) return 0;
  const std::string body(kPingBody, 'b');
  const Clock::time_point start = Clock::now();
  pair.client->async_write(body.data(), kPingBody, 1, 0);
  pair.client_sink.finished.wait(120000);
  const double rate = pair.client_sink.done / seconds_since(start);
  pair.close();
  return rate;
}

double library_pump(long long bytes) {
  LibraryPair pair;
  pair.server_sink.connection.echo = false;
  // The same whole-frame count as plain_pump, so both sides move the same bytes.
  const long long frames = bytes / (kHeader + kPumpBody);
  pair.server_sink.connection.target = frames * (kHeader + kPumpBody);
  if (!pair.open()) return 0;
  const std::string body(kPumpBody, 'b');
  const Clock::time_point start = Clock::now();
  for (long long i = 0; i < frames; ++i) {
    // A return of -3 is taken as a full queue: the loop yields and resends the same frame. Any
    // other result counts as sent.
    while (pair.client->async_write(body.data(), kPumpBody, 2, static_cast<int>(i)) == -3) {
      std::this_thread::yield();
    }
  }
  pair.server_sink.connection.done.wait(120000);
  const double rate = pair.server_sink.connection.received / seconds_since(start);
  pair.close();
  return rate;
}

}  // namespace

int main(int argc, char** argv) {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  const int round_trips = argc > 1 ? atoi(argv[1]) : 20000;
  // The second argument is in MiB. The default of 200 gives 209715200 bytes.
  const long long pump_bytes = (argc > 2 ? atoll(argv[2]) : 200) * 1024 * 1024;
  const int runs = argc > 4 ? atoi(argv[4]) : 5;
  // A third argument picks one part: ping-pong, plain-pump or library-pump.
  const std::string only = argc > 3 ? argv[3] : "";
  // A single pump part runs once, with no comparison.
  if (only == "plain-pump" || only == "library-pump") {
    const double r = only == "plain-pump" ? plain_pump(pump_bytes) : library_pump(pump_bytes);
    printf("%s: %.1f MiB/s\n", only.c_str(), r / (1024 * 1024));
    return 0;
  }

  // The two sides take turns, so that a change in the machine's load hits both alike; the
  // best run of each counts.
  double plain_rt = 0, lib_rt = 0;
  // Taking the best (max) rate of each side.
  for (int i = 0; i < runs; ++i) {
    plain_rt = std::max(plain_rt, plain_ping_pong(round_trips));
    lib_rt = std::max(lib_rt, library_ping_pong(round_trips));
  }
  printf("ping-pong  %d round trips of a %d-byte frame (best of %d)\n", round_trips,
         kHeader + kPingBody, runs);
  // Time per round trip is 1e6 / rate. For example, 25000 round trips/s prints 40.0 us.
  printf("  plain libuv : %10.0f round trips/s  (%.1f us each)\n", plain_rt, 1e6 / plain_rt);
  printf("  vqnetwork   : %10.0f round trips/s  (%.1f us each)\n", lib_rt, 1e6 / lib_rt);
  // Above 1 means the library was faster than the plain version.
  printf("  ratio       : %10.3f\n", lib_rt / plain_rt);
  fflush(stdout);
  // Only the ping-pong part was requested, so the pump part is skipped.
  if (only == "ping-pong") return 0;

  double plain_pump_rate = 0, lib_pump_rate = 0;
  for (int i = 0; i < runs; ++i) {
    plain_pump_rate = std::max(plain_pump_rate, plain_pump(pump_bytes));
    lib_pump_rate = std::max(lib_pump_rate, library_pump(pump_bytes));
  }
  printf("pump  %lld MiB in %d-byte frames (best of %d)\n", pump_bytes / (1024 * 1024),
         kHeader + kPumpBody, runs);
  printf("  plain libuv : %10.1f MiB/s\n", plain_pump_rate / (1024 * 1024));
  printf("  vqnetwork   : %10.1f MiB/s\n", lib_pump_rate / (1024 * 1024));
  printf("  ratio       : %10.3f\n", lib_pump_rate / plain_pump_rate);
  fflush(stdout);
  return 0;
}
