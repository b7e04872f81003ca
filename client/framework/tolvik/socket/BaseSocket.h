// The RPC channel: one framed TCP connection of the network library carrying RPCInput requests,
// RPCOutput replies and ServerPush pushes, turned into bus events.
//
// Locking: the socket lock guards the connection, the counter and the pending map; it is a leaf
// lock (only the network library is called under it) and every fire happens after it is released.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include <google/protobuf/message_lite.h>

namespace JZ {
namespace network {
class iconnect;
}
}  // namespace JZ

class BaseSocket {
 public:
  BaseSocket();
  virtual ~BaseSocket();
  BaseSocket(const BaseSocket&) = delete;
  BaseSocket& operator=(const BaseSocket&) = delete;

  // Releases the current connection (if any) and starts a new one to the stored host and port.
  // What the network library's connect returned: 0 started, negative when it could not start.
  int connect();
  // Disconnects and releases the current connection; nothing without one.
  void close();
  bool isConnected() const { return connected_.load(); }

  // Sends one request; its sequence number, or 0 without a connection object.
  int sendRpc(const std::string& method, const google::protobuf::MessageLite& request, int kind,
              const std::string& object);
  int sendRpcWithOpts(const std::string& method, const google::protobuf::MessageLite& request,
                      int kind, const std::string& object,
                      const std::map<std::string, std::string>& opts);
  // Kind 5 ("other") requests.
  int sendRpc(const std::string& method, const google::protobuf::MessageLite& request,
              const std::string& object) {
    return sendRpc(method, request, 5, object);
  }

 protected:
  std::string host_;
  int port_ = 0;

 private:
  class Link;
  friend class Link;

  // Connection events, forwarded by the connection's Link only while it is the current one.
  void onData(Link* link, int kind, int seq, const char* body, int length);
  void onConnect(Link* link, int status);
  void onDisconnect(Link* link, int reason);
  void onRelease(Link* link);
  bool isCurrent(Link* link);

  void dispatchData(int seq, const char* body, int length);
  void dispatchPushData(const char* body, int length);
  void dropConnectionLocked();

  JZ::network::iconnect* conn_ = nullptr;
  Link* link_ = nullptr;
  int seq_ = 0;
  std::map<int, std::string> pending_;
  std::recursive_mutex mutex_;
  std::atomic<bool> connected_{false};
};
