// A file download on the calling thread (the update's download thread). The bytes go to
// "<target>.part", which becomes the target only when the transfer completed with a 2xx status
// and the announced length; anything else removes the partial file and reports an error.
// A transfer that stalls (below 1 byte/s for HttpSettings::lowSpeedTime() s) ends as an error.
#pragma once

#include <string>

#include "http/BaseRequest.h"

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

 private:
  static int onProgress(void* user, long long total, long long now, long long, long long);

  ProgressCallback progress_ = nullptr;
  std::wstring fileName_;
  std::wstring target_;
};
