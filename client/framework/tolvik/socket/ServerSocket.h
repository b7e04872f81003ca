// The client's one RPC channel, owned by the framework context.
#pragma once

#include "socket/BaseSocket.h"

class ServerSocket : public BaseSocket {
 public:
  // Stores the socket server's host and port; does not connect.
  void setServer(const std::string& host, int port) {
    host_ = host;
    port_ = port;
  }
  const std::string& host() const { return host_; }
  int port() const { return port_; }
};
