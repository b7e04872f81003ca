/*
 * Provides Winsock helpers for the tests: a log capture filtered to one source file, loopback port
 * picking, a raw listener and client, deadline-bound receives, and frame encoding through the
 * library's header codec. Every helper that opens a socket first calls ensure_winsock, which runs
 * WSAStartup once through a function-local static. The receive helpers share one pattern: take the
 * milliseconds left until a deadline, select on the socket for that long, then recv. recv_frame
 * builds on recv_exact by reading the fixed-size header first and then body_len bytes. SourceLog
 * installs itself as the log capture on construction and removes the capture on destruction.
 */
#include "net_test_support.h"

#include "packet_header.h"

#include <ws2tcpip.h>

#include <gtest/gtest.h>

namespace nettest {

SourceLog::SourceLog(const char* file) : file_(file) {
  JZ::log::SetMaxLogLevel(0xFFFF);
  JZ::log::SetLogCapture(&SourceLog::capture, this);
}

SourceLog::~SourceLog() { JZ::log::SetLogCapture(nullptr, nullptr); }

void SourceLog::capture(void* user, const JZ::log::LogRecord& r) {
  SourceLog* self = static_cast<SourceLog*>(user);
  // Records without a file, or from another file, are ignored; comparing std::string with a C
  // string compares contents.
  if (r.file == nullptr || self->file_ != r.file) return;
  Event e;
  const std::wstring text = r.text ? r.text : L"";
  // Each wide character is narrowed one by one, which keeps ASCII text as it is.
  e.what = std::string(text.begin(), text.end());
  self->lines.add(e);
}

void ensure_winsock() {
  // The lambda runs once, even when threads call this at the same time for the first time; later
  // calls do nothing.
  static bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

int free_port() {
  ensure_winsock();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  // Port 0 lets the system pick a free port, which getsockname then reads back.
  bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  int len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  // Closing releases the port, so the caller can bind it.
  closesocket(s);
  return ntohs(addr.sin_port);
}

// b - a is truncated to whole milliseconds and is negative when b comes before a.
int ms_between(Clock::time_point a, Clock::time_point b) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count());
}

RawListener::RawListener(int backlog) : sock_(INVALID_SOCKET), port_(0) {
  ensure_winsock();
  sock_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The address is zeroed, so the port is 0 and the system picks one, read back below.
  bind(sock_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  listen(sock_, backlog);
  int len = sizeof addr;
  getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
}

RawListener::~RawListener() { close(); }

void RawListener::close() {
  if (sock_ != INVALID_SOCKET) closesocket(sock_);
  sock_ = INVALID_SOCKET;
}

SOCKET RawListener::accept(int timeout_ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(sock_, &set);
  // Splits milliseconds into seconds and microseconds, e.g. 1500 gives {1, 500000}.
  timeval tv = {timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  // The first argument is ignored by Winsock. Only a result of 1 means a pending connection; a
  // time-out (0) or an error (-1) gives INVALID_SOCKET.
  if (select(0, &set, nullptr, nullptr, &tv) != 1) return INVALID_SOCKET;
  return ::accept(sock_, nullptr, nullptr);
}

SOCKET raw_connect(int port) {
  ensure_winsock();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<u_short>(port));
  // A blocking connect; on failure the socket is closed, so the caller gets either a connected
  // socket or INVALID_SOCKET.
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

SOCKET raw_connect_async(int port) {
  ensure_winsock();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  u_long nonblocking = 1;
  // Non-blocking is set before connect so the call returns at once; its result is ignored, and the
  // socket stays non-blocking for the caller.
  ioctlsocket(s, FIONBIO, &nonblocking);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<u_short>(port));
  ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  return s;
}

bool send_all(SOCKET s, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const int n = send(s, bytes.data() + at, static_cast<int>(bytes.size() - at), 0);
    // Zero or a negative result ends the write with false; a partial send continues from the new
    // offset.
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

bool recv_exact(SOCKET s, size_t n, std::string* out, int timeout_ms) {
  out->clear();
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  char buf[4096];
  while (out->size() < n) {
    // The time left is recomputed on each pass, so the whole read shares one deadline instead of
    // one per chunk.
    const int left = ms_between(Clock::now(), end);
    if (left <= 0) return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv = {left / 1000, (left % 1000) * 1000};
    if (select(0, &set, nullptr, nullptr, &tv) != 1) return false;
    size_t want = n - out->size();
    // Never asks for more than is still needed, so bytes of the next frame stay in the socket.
    if (want > sizeof buf) want = sizeof buf;
    const int got = recv(s, buf, static_cast<int>(want), 0);
    // 0 means the peer closed; a negative value is an error.
    if (got <= 0) return false;
    out->append(buf, static_cast<size_t>(got));
  }
  return true;
}

bool wait_peer_closed(SOCKET s, int timeout_ms) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  char buf[4096];
  for (;;) {
    const int left = ms_between(Clock::now(), end);
    if (left <= 0) return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv = {left / 1000, (left % 1000) * 1000};
    if (select(0, &set, nullptr, nullptr, &tv) != 1) return false;
    // Data that still arrives is read and discarded; only a recv of 0 or an error ends the wait
    // with true.
    if (recv(s, buf, sizeof buf, 0) <= 0) return true;
  }
}

void close_socket(SOCKET s) {
  if (s != INVALID_SOCKET) closesocket(s);
}

std::string frame(int kind, int seq, const std::string& body) {
  // kHeaderLen zero bytes are filled in place by the library's encoder, then the body is appended.
  std::string out(JZ::network::kHeaderLen, '\0');
  JZ::network::encode_tcp_header(&out[0], kind, seq, static_cast<uint32_t>(body.size()));
  return out + body;
}

bool recv_frame(SOCKET s, int* kind, int* seq, std::string* body, int timeout_ms) {
  std::string header;
  if (!recv_exact(s, JZ::network::kHeaderLen, &header, timeout_ms)) return false;
  const JZ::network::packet_header h = JZ::network::decode_tcp_header(header.data());
  *kind = static_cast<int>(h.kind);
  *seq = static_cast<int>(h.seq);
  // A zero-length body needs no read and leaves body empty.
  if (h.body_len == 0) {
    body->clear();
    return true;
  }
  // The body gets a fresh time-out, so one frame can take up to twice timeout_ms.
  return recv_exact(s, h.body_len, body, timeout_ms);
}

}  // namespace nettest
