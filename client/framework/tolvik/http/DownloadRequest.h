// A file download on the calling thread (the update's download thread). The bytes go to the
// target through a DownloadFile (anything already under that name is removed first; nobody else
// can change the file while it is written), which counts as complete only when the transfer
// ended with a 2xx status and the announced length and the file was sealed; anything else
// removes it and reports an error. A transfer that stalls (below 1 byte/s for
// HttpSettings::lowSpeedTime() s) ends as an error.
#pragma once

#include <memory>
#include <string>

#include "http/BaseRequest.h"
#include "http/DownloadFile.h"

class DownloadRequest : public BaseRequest {
 public:
  typedef void (*ProgressCallback)(int type, const wchar_t* path, int percent, void* user);
  enum { PROGRESS = 0, FINISHED = 1 };

  // File name in the temporary folder; empty: "vq<ms>.vq".
  void setFileName(const std::wstring& name) { fileName_ = name; }

  // Runs the download: type 0 reports for every new whole percent (a process-wide last value),
  // type 1 with 100 once the file is in place; errors through the error callback (-1: the
  // file cannot be created, the request stays unfinished).
  void download(ProgressCallback progress, ErrorCallback error, void* user);

  virtual void dispatchProgress(int type, const wchar_t* path, int percent);

  // The target path of the last download (empty before).
  const std::wstring& targetPath() const { return target_; }
  // The sealed file of a complete download (null otherwise), for whoever starts it: it stays
  // unchangeable as long as it is held.
  std::unique_ptr<DownloadFile> takeFile() {
    return file_ && file_->isSealed() ? std::move(file_) : nullptr;
  }

 private:
  static int onProgress(void* user, long long total, long long now, long long, long long);

  ProgressCallback progress_ = nullptr;
  std::wstring fileName_;
  std::wstring target_;
  std::unique_ptr<DownloadFile> file_;
};
