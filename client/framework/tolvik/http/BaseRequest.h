// One HTTP exchange over a libcurl easy handle, performed synchronously on the calling thread and
// run once. Certificate and host-name verification are always on (HttpSettings names an extra CA
// file when one is configured); no verbose trace is written, since it would carry the token.
#pragma once

#include <ctime>
#include <string>

typedef void CURL;
struct curl_slist;

class BaseRequest {
 public:
  typedef void (*SuccessCallback)(const char* data, int length, void* user);
  typedef void (*ErrorCallback)(int code, void* user);

  enum Method { METHOD_GET = 0, METHOD_POST = 1 };
  // Milliseconds of clock() after which an unfinished request counts as timed out.
  static const int kTimeoutMs = 60000;
  // The largest reply body run() collects; a longer one fails the request.
  static const size_t kMaxReplyBytes = 4u << 20;

  BaseRequest();
  virtual ~BaseRequest();
  BaseRequest(const BaseRequest&) = delete;
  BaseRequest& operator=(const BaseRequest&) = delete;

  virtual void dispatchData(const char* data, int length);

  void setCallbacks(SuccessCallback success, ErrorCallback error, void* user);
  // Calls the error callback and logs "http error:  code: %d error: %s ".
  void dispatchError(int code, const std::string& text);

  // Performs the request with the ordinary options (10 s connect and total time-outs, at most
  // one redirect, to https only); a reply is handed to dispatchData only with a 2xx status and
  // a body of at most kMaxReplyBytes.
  void run(const std::string& url, const char* body, long length);

  bool isFinished() const { return finished_ != 0; }
  bool isTimedOut() const {
    return static_cast<double>(clock()) - startTime_ > static_cast<double>(timeoutMs_);
  }
  void setTimeoutMs(int ms) { timeoutMs_ = ms; }

  const std::string& url() const { return url_; }
  void setUrl(const std::string& url) { url_ = url; }
  int method() const { return method_; }

 protected:
  // Verification on, the configured CA file, no signals.
  void applyTransportOptions();
  // The status of the last transfer, 0 when there was none.
  long responseStatus();
  void cleanup();

  SuccessCallback success_ = nullptr;
  ErrorCallback error_ = nullptr;
  void* user_ = nullptr;
  int timeoutMs_ = kTimeoutMs;
  double startTime_;
  std::string url_;
  int method_ = METHOD_GET;
  CURL* curl_ = nullptr;
  curl_slist* headers_ = nullptr;
  int finished_ = 0;
  char errorText_[256] = {0};
  std::string caPem_;
};
