/*
 * Downloads one URL into a file in the temporary folder with libcurl, on the calling thread.
 * download() builds the target path, creates a DownloadFile there, and runs the transfer with
 * writeFile feeding the file and onProgress reporting percentages. The result is judged only after
 * the transfer ends. On success it sends FINISHED with 100. Any failure resets file_, which
 * removes the unsealed file, and goes to the error callback.
 */
#include "http/DownloadRequest.h"

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <ctime>

#include <curl/curl.h>

#include "http/HttpSettings.h"
#include "log/WriteLog.h"
#include "vqcommon/util.h"

namespace {

// The last percent reported, for the whole process (downloads run one at a time).
std::atomic<int> g_lastPercent{-1};

// Returning fewer bytes than libcurl offered makes it abort with a write error, so a failed file
// write ends the download.
size_t writeFile(char* data, size_t size, size_t count, void* file) {
  return static_cast<DownloadFile*>(file)->write(data, size * count) ? size * count : 0;
}

}  // namespace

int DownloadRequest::onProgress(void* user, long long total, long long now, long long,
                                long long) {
  auto* self = static_cast<DownloadRequest*>(user);
  if (total > 0) {
    // Whole percent, truncated: 512 of 1024 bytes gives 50. exchange stores the new value and
    // returns the old one, so only a change is dispatched.
    int percent = static_cast<int>(now * 100 / total);
    if (percent != g_lastPercent.exchange(percent))
      self->dispatchProgress(PROGRESS, self->target_.c_str(), percent);
  }
  return 0;
}

void DownloadRequest::dispatchProgress(int type, const wchar_t* path, int percent) {
  if (progress_) progress_(type, path, percent, user_);
}

void DownloadRequest::download(ProgressCallback progress, ErrorCallback error, void* user) {
  progress_ = progress;
  setCallbacks(nullptr, error, user);
  if (method_ != METHOD_GET) return;

  char clockText[32];
  snprintf(clockText, sizeof clockText, "%ld", static_cast<long>(clock()));
  std::string url = url_ + "?t=" + clockText;

  wchar_t folder[MAX_PATH + 1] = {0};
  GetTempPathW(MAX_PATH, folder);
  wchar_t path[MAX_PATH + 1] = {0};
  // Both buffers are zeroed and at most MAX_PATH characters are written, so a cut path still ends
  // in a null.
  if (!fileName_.empty())
    _snwprintf(path, MAX_PATH, L"%ls%ls", folder, fileName_.c_str());
  else
    _snwprintf(path, MAX_PATH, L"%lsvq%I64u.vq", folder,
               static_cast<unsigned long long>(JZ::util::GetTimeStampMs()));
  target_ = path;

  file_.reset(new DownloadFile);
  // This early return leaves finished_ unset.
  if (!curl_ || !file_->create(target_)) {
    file_.reset();
    dispatchError(-1, "FILE Error");
    return;
  }
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, writeFile);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, file_.get());
  curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl_, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, HttpSettings::lowSpeedTime());
  applyTransportOptions();

  CURLcode rc = curl_easy_perform(curl_);
  long status = responseStatus();
  curl_off_t announced = -1, received = 0;
  curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  curl_easy_getinfo(curl_, CURLINFO_SIZE_DOWNLOAD_T, &received);

  int code = rc;
  std::string text = errorText_[0] ? errorText_ : curl_easy_strerror(rc);
  // A curl failure keeps its own code and text. A completed transfer starts out as an HTTP error
  // and becomes 0 only when every check passes. For example, status 200 with 900 of 1000 announced
  // bytes gives "length 900 of 1000". An unknown length (-1) skips the length check.
  if (rc == CURLE_OK) {
    code = CURLE_HTTP_RETURNED_ERROR;
    char why[96] = {0};
    if (status < 200 || status > 299)
      snprintf(why, sizeof why, "http status %ld", status);
    else if (announced >= 0 && announced != received)
      snprintf(why, sizeof why, "length %lld of %lld", static_cast<long long>(received),
               static_cast<long long>(announced));
    else if (!file_->seal())
      snprintf(why, sizeof why, "file changed or unreadable"), code = -1;
    else
      code = 0;
    text = why;
  }
  // cleanup() runs before either callback is made.
  cleanup();
  if (code == 0) {
    dispatchProgress(FINISHED, target_.c_str(), 100);
  } else {
    file_.reset();  // removes what was written
    dispatchError(code, text);
  }
  finished_ = 1;
}
