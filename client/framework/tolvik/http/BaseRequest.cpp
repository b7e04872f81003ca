#include "http/BaseRequest.h"

#include <curl/curl.h>

#include <mutex>

#include "http/HttpSettings.h"
#include "log/WriteLog.h"

namespace {

const char kFile[] = "framework\\tolvik\\http\\BaseRequest.cpp";

struct Reply {
  std::string bytes;
  bool tooLarge = false;
};

// Collects the reply; a reply beyond the cap ends the transfer (libcurl then fails it).
size_t receive(char* data, size_t size, size_t count, void* user) {
  Reply* reply = static_cast<Reply*>(user);
  size_t n = size * count;
  if (n > BaseRequest::kMaxReplyBytes - reply->bytes.size()) {
    reply->tooLarge = true;
    return 0;
  }
  reply->bytes.append(data, n);
  return n;
}

}  // namespace

BaseRequest::BaseRequest() : startTime_(static_cast<double>(clock())) {
  // curl_global_init is not safe to run on two threads at once (UI and download thread).
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
  curl_ = curl_easy_init();
}

BaseRequest::~BaseRequest() { cleanup(); }

void BaseRequest::cleanup() {
  if (headers_) curl_slist_free_all(headers_);
  headers_ = nullptr;
  if (curl_) curl_easy_cleanup(curl_);
  curl_ = nullptr;
}

void BaseRequest::setCallbacks(SuccessCallback success, ErrorCallback error, void* user) {
  success_ = success;
  error_ = error;
  user_ = user;
}

void BaseRequest::dispatchData(const char* data, int length) {
  if (success_) success_(data, length, user_);
}

void BaseRequest::dispatchError(int code, const std::string& text) {
  if (error_) error_(code, user_);
  writeLog("BaseRequest::dispatchError", kFile, __LINE__, LOG_ERROR,
           "http error:  code: %d error: %s ", code, text.c_str());
}

void BaseRequest::applyTransportOptions() {
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
  // Always an explicit set of roots, even an empty one (which then trusts nothing): left to
  // itself the TLS layer may accept any certificate.
  caPem_ = HttpSettings::caPem();
  curl_blob blob;
  blob.data = caPem_.empty() ? nullptr : &caPem_[0];
  blob.len = caPem_.size();
  blob.flags = CURL_BLOB_NOCOPY;  // caPem_ lives as long as the handle
  curl_easy_setopt(curl_, CURLOPT_CAINFO_BLOB, &blob);
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl_, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText_);
}

long BaseRequest::responseStatus() {
  long status = 0;
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

void BaseRequest::run(const std::string& url, const char* body, long length) {
  writeLog("BaseRequest::run", kFile, __LINE__, LOG_INFO, "http run:  url: %s", url.c_str());
  if (!curl_) {
    dispatchError(CURLE_FAILED_INIT, "no easy handle");
    finished_ = 1;
    return;
  }
  Reply reply;
  if (headers_) curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
  if (method_ == METHOD_POST) {
    curl_easy_setopt(curl_, CURLOPT_POST, 1L);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, length > 0 ? body : "");
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, length > 0 ? length : 0L);
  }
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, receive);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl_, CURLOPT_AUTOREFERER, 1L);
  curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, 1L);
  // A redirect may not leave TLS: a 307 keeps the method and body, so a login form would go
  // out in clear.
  curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 10L);
  applyTransportOptions();

  CURLcode rc = curl_easy_perform(curl_);
  long status = rc == CURLE_OK ? responseStatus() : 0;
  if (reply.tooLarge) {
    char text[64];
    snprintf(text, sizeof text, "reply larger than %u bytes",
             static_cast<unsigned>(kMaxReplyBytes));
    dispatchError(rc, text);
  } else if (rc != CURLE_OK) {
    dispatchError(rc, errorText_[0] ? errorText_ : curl_easy_strerror(rc));
  } else if (status < 200 || status > 299) {
    // An error page is not a reply: its body must not be read as one.
    char text[64];
    snprintf(text, sizeof text, "http status %ld", status);
    dispatchError(CURLE_HTTP_RETURNED_ERROR, text);
  } else if (!reply.bytes.empty()) {
    dispatchData(reply.bytes.data(), static_cast<int>(reply.bytes.size()));
  } else {
    dispatchError(0, " reply data empty");
  }
  finished_ = 1;
  cleanup();
}
