// The version check and the installer download of the login object.
#include <winsock2.h>
#include <windows.h>

#include "FrameworkContext.h"
#include "LoginControl.h"
#include "Manifest.h"
#include "UpdateReport.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "http/DownloadRequest.h"
#include "http/HttpRequest.h"
#include "log/WriteLog.h"
#include "util/StringUtil.h"
#include "vqcommon/text.h"

#ifndef TANDREL_UPDATE_HOST
#error TANDREL_UPDATE_HOST must name the update host (a build setting)
#endif

namespace {

const char kFile[] = "modules\\login\\LoginControl.cpp";

// The report lives on this stack frame, and listeners get its address only for the duration of the
// fire.
void fireReport(const std::wstring& path, int percent, int type) {
  UpdateReport report;
  report.path = path;
  report.percent = percent;
  report.type = type;
  FrameworkContext::instance().getEventBus()->fire(EVENT_UPDATE_VERSION,
                                                    reinterpret_cast<intptr_t>(&report));
}

}  // namespace

std::string LoginControl::updateBase() { return std::string("https://") + TANDREL_UPDATE_HOST; }

std::string LoginControl::getLocalVersion() {
  // The version is cut to 259 characters so the buffer always ends in a terminator.
  char buffer[260] = {0};
  ::getLocalVersion(buffer, sizeof buffer);
  return buffer;
}

std::string LoginControl::getRemoteVersion() { return remoteVersion_; }

int LoginControl::checkVersion() {
  // Once a manifest has given a mode above 0, that mode is returned and no further request is
  // made. Before then the request is asynchronous, so the call returns the old value (0 at first),
  // and the result arrives later through EVENT_VERSION.
  if (updateMode_ > 0) return updateMode_;
  HttpRequest* request = FrameworkContext::instance().newHttpRequest();
  request->setUrl(updateBase() + "/pc_assistant/vqpcversion.js");
  request->send(onManifestData, onManifestError, this);
  return updateMode_;
}

void LoginControl::onManifestData(const char* data, int length, void* user) {
  static_cast<LoginControl*>(user)->handleManifest(data, length);
}

// A failed check is only logged; updateMode_ and remoteVersion_ keep their old values, so a later
// checkVersion asks again.
void LoginControl::onManifestError(int code, void* /*user*/) {
  writeLog("LoginControl::onManifestError", kFile, __LINE__, LOG_ERROR,
           "login:  http check Version error code:%d", code);
}

void LoginControl::handleManifest(const char* data, int length) {
  ManifestResult manifest = readManifest(std::string(data, static_cast<size_t>(length)),
                                         getLocalVersion());
  if (manifest.hasVersion) {
    remoteVersion_ = manifest.version;
    // A mode of 0 still records the remote version but fires nothing and keeps any earlier mode.
    if (manifest.updateMode > 0) {
      updateMode_ = manifest.updateMode;
      FrameworkContext::instance().getEventBus()->fire(EVENT_VERSION);
    }
  } else {
    writeLog("LoginControl::handleManifest", kFile, __LINE__, LOG_WARNING,
             "login:  manifest without a usable version");
  }
  writeLog("LoginControl::handleManifest", kFile, __LINE__, LOG_INFO,
           "login:  http check Version success code:%d", updateMode_.load());
}

std::wstring LoginControl::installerName() {
  return L"Tandrel_" + JZ::text::toWideString(remoteVersion_.c_str(), -1, CP_UTF8) +
         L"_Setup.exe";
}

void LoginControl::startUpdate() {
  // The version goes into a file name and a URL, so it is checked first; an empty one (no manifest
  // read yet) reports FAILED.
  if (!isVersionText(remoteVersion_)) {
    fireReport(std::wstring(), 0, UpdateReport::FAILED);
    return;
  }
  // The exchange lets only one caller through; a second call made during a download logs and
  // returns without starting another thread.
  if (downloading_.exchange(true)) {
    writeLog("LoginControl::startUpdate", kFile, __LINE__, LOG_WARNING,
             "login:  update download already running");
    return;
  }
  wchar_t folder[MAX_PATH + 1] = {0};
  // GetTempPathW returns the folder with a trailing backslash, so the name is appended directly.
  GetTempPathW(MAX_PATH, folder);
  std::wstring path = std::wstring(folder) + installerName();
  // A path too long for MAX_PATH skips the check for an existing file and goes straight to the
  // download.
  if (path.size() < MAX_PATH) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      // Only complete downloads ever get this name (they are renamed from ".part").
      CloseHandle(file);
      // The flag is cleared before READY fires, because a listener may start the installer or
      // another update from inside the fire.
      downloading_ = false;
      fireReport(path, 0, UpdateReport::READY);
      return;
    }
  }
  // The thread gets this as its argument; the login object is never destroyed, so it outlives the
  // thread.
  HANDLE thread = CreateThread(nullptr, 0, downloadThread, this, 0, nullptr);
  if (!thread) {
    downloading_ = false;
    fireReport(std::wstring(), 0, UpdateReport::FAILED);
    return;
  }
  // Only the handle is closed; the thread keeps running on its own.
  CloseHandle(thread);
}

unsigned long __stdcall LoginControl::downloadThread(void* self) {
  auto* login = static_cast<LoginControl*>(self);
  // A new request for each download (its easy handle serves one run), owned by this thread.
  DownloadRequest request;
  std::wstring name = login->installerName();
  request.setUrl(updateBase() + "/pc_assistant/" +
                 JZ::text::toNarrowString(name.c_str(), -1, CP_UTF8));
  request.setFileName(name);
  request.download(onDownloadProgress, onDownloadError, login);
  // download() returns only when the run has ended, so the flag is cleared here whether the run
  // succeeded, failed or never started.
  login->downloading_ = false;  // also when the download could not even start
  return 0;
}

void LoginControl::onDownloadProgress(int type, const wchar_t* path, int percent, void* user) {
  // The last report may start the installer or a new download: the run is over by then.
  if (type == DownloadRequest::FINISHED) static_cast<LoginControl*>(user)->downloading_ = false;
  fireReport(path ? path : L"", percent, type);
  writeLog("LoginControl::onDownloadProgress", kFile, __LINE__, LOG_INFO,
           "login:  http update Version success ");
}

void LoginControl::onDownloadError(int code, void* user) {
  // The flag is cleared before FAILED fires, so a listener may call startUpdate again from inside
  // the fire.
  static_cast<LoginControl*>(user)->downloading_ = false;
  fireReport(std::wstring(), 0, UpdateReport::FAILED);
  writeLog("LoginControl::onDownloadError", kFile, __LINE__, LOG_ERROR,
           "login:  http update Version error code:%d", code);
}
