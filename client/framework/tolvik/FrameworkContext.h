// The client's process-wide context: session token, API and cache URLs, server type, the RPC
// socket, the event bus, the data reporter, the log sink and the live HTTP requests.
// Created on first use (on the UI thread at start-up) and never destroyed.
#pragma once

#include <list>
#include <mutex>
#include <string>

#include "ReportTimer.h"
#include "log/WriteLog.h"

class ServerSocket;
class DispatchEvent;
class HttpRequest;

class FrameworkContext {
 public:
  static FrameworkContext& instance();

  ServerSocket* getSocket() { return socket_; }
  DispatchEvent* getEventBus() { return bus_; }
  DataReporter* getReporter() { return reporter_; }
  LogSink* getLogSink() { return sink_; }
  int getServerType() const { return serverType_; }
  std::string getBaseUrl() const { return baseUrl_; }
  std::string getToken();

  void setBaseUrl(const std::string& url) { baseUrl_ = url; }
  void setCacheUrl(const std::string& url) { cacheUrl_ = url; }
  void setServerType(int type) { serverType_ = type; }
  void setToken(const std::string& token);

  // Purges one finished request, then makes a request with the cache URL and the current token.
  // The context owns it; the caller sets URL, method and callbacks and runs it.
  HttpRequest* newHttpRequest();
  // Frees the oldest request that is finished or has timed out (at most one per call); a
  // timed-out request's error callback runs after the context mutex is released.
  void purgeRequests();
  size_t requestCount();

 private:
  FrameworkContext();

  std::string token_;
  std::string baseUrl_;
  std::string cacheUrl_;
  int serverType_ = 0;
  std::list<HttpRequest*> requests_;
  std::recursive_mutex mutex_;
  ServerSocket* socket_;
  DispatchEvent* bus_;
  DataReporter* reporter_;
  LogSink* sink_;
};
