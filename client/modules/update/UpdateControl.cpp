/*
 * Runs the version check and the installer download. checkVersion requests the manifest over HTTP,
 * and the data callback passes the body to readManifest. When the result is newer, it stores the
 * remote version and mode and fires EVENT_VERSION. startUpdate checks the remote version, claims
 * the `downloading_` flag, and then either reports the held installer as READY or starts a thread
 * that runs a fresh DownloadRequest. Progress and error callbacks receive that run's Download,
 * report through EVENT_UPDATE_VERSION and clear the flag. `installer_` is shared between the
 * download thread and startUpdate under `installerLock_`.
 */
#include "update/UpdateControl.h"

#include <winsock2.h>
#include <windows.h>

#include "FrameworkContext.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "http/DownloadFile.h"
#include "http/DownloadRequest.h"
#include "http/HttpRequest.h"
#include "log/WriteLog.h"
#include "util/StringUtil.h"
#include "update/Manifest.h"
#include "update/UpdateReport.h"
#include "vqcommon/text.h"

#ifndef TANDREL_UPDATE_HOST
#error TANDREL_UPDATE_HOST must name the update host (a build setting)
#endif

namespace {

// The source path passed to every writeLog call in this file.
const char kFile[] = "modules\\update\\UpdateControl.cpp";

void fireReport(const std::wstring& path, int percent, int type) {
  // The report lives on the stack and goes out by address, so listeners must copy what they need
  // during the fire.
  UpdateReport report;
  report.path = path;
  report.percent = percent;
  report.type = type;
  FrameworkContext::instance().getEventBus()->fire(EVENT_UPDATE_VERSION,
                                                    reinterpret_cast<intptr_t>(&report));
}

}  // namespace

// One download run: the object that started it and the request it runs.
struct UpdateControl::Download {
  // The object whose flags and installer the callbacks update.
  UpdateControl* control;
  // Used for a single run and destroyed together with the Download.
  DownloadRequest request;
};

UpdateControl::UpdateControl() = default;
UpdateControl::~UpdateControl() = default;

std::string UpdateControl::updateBase() { return std::string("https://") + TANDREL_UPDATE_HOST; }

std::string UpdateControl::getLocalVersion() {
  // Zero-filled so the buffer is a terminated string even if nothing is written into it.
  char buffer[260] = {0};
  ::getLocalVersion(buffer, sizeof buffer);
  return buffer;
}

std::string UpdateControl::getRemoteVersion() { return remoteVersion_; }

int UpdateControl::checkVersion() {
  // Once a newer version has been recorded, later calls answer from memory and send no request.
  // Otherwise the return is the mode as it stands right after the send.
  if (updateMode_ > 0) return updateMode_;
  HttpRequest* request = FrameworkContext::instance().newHttpRequest();
  request->setUrl(updateBase() + "/pc_assistant/vqpcversion.js");
  request->send(onManifestData, onManifestError, this);
  return updateMode_;
}

void UpdateControl::onManifestData(const char* data, int length, void* user) {
  static_cast<UpdateControl*>(user)->handleManifest(data, length);
}

void UpdateControl::onManifestError(int code, void* /*user*/) {
  writeLog("UpdateControl::onManifestError", kFile, __LINE__, LOG_ERROR,
           "login:  http check Version error code:%d", code);
}

void UpdateControl::handleManifest(const char* data, int length) {
  // The string is built from the given length, so the body need not be nul-terminated.
  ManifestResult manifest = readManifest(std::string(data, static_cast<size_t>(length)),
                                         getLocalVersion());
  if (manifest.hasVersion) {
    remoteVersion_ = manifest.version;
    if (manifest.updateMode > 0) {
      updateMode_ = manifest.updateMode;
      // EVENT_VERSION fires only for mode 1 or 2. A manifest that is not newer updates only
      // remoteVersion_.
      FrameworkContext::instance().getEventBus()->fire(EVENT_VERSION);
    }
  } else {
    writeLog("UpdateControl::handleManifest", kFile, __LINE__, LOG_WARNING,
             "login:  manifest without a usable version");
  }
  writeLog("UpdateControl::handleManifest", kFile, __LINE__, LOG_INFO,
           "login:  http check Version success code:%d", updateMode_.load());
}

std::wstring UpdateControl::installerName() {
  return L"Tandrel_" + JZ::text::toWideString(remoteVersion_.c_str(), -1, CP_UTF8) +
         L"_Setup.exe";
}

bool UpdateControl::holdsInstaller(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(installerLock_);
  // False when nothing is held or when the held file sits at a different path.
  return installer_ && installer_->path() == path;
}

void UpdateControl::startUpdate() {
  // The version ends up in a file path and a URL, so it is checked again before either is built.
  if (!isVersionText(remoteVersion_)) {
    fireReport(std::wstring(), 0, UpdateReport::FAILED);
    return;
  }
  // exchange returns the previous value. True means another run owns the flag, so this call leaves
  // it set and does nothing.
  if (downloading_.exchange(true)) {
    writeLog("UpdateControl::startUpdate", kFile, __LINE__, LOG_WARNING,
             "login:  update download already running");
    return;
  }
  wchar_t folder[MAX_PATH + 1] = {0};
  // GetTempPathW returns the folder with a trailing backslash, so the name is appended directly.
  GetTempPathW(MAX_PATH, folder);
  std::wstring path = std::wstring(folder) + installerName();
  if (holdsInstaller(path)) {
    // Downloaded in this run and held sealed since: unchanged.
    downloading_ = false;
    fireReport(path, 0, UpdateReport::READY);
    return;
  }
  // Anything else under that name is not trusted: the download replaces it.
  Download* download = new Download{this, {}};
  // The new thread owns the Download. If the thread cannot be created, it is freed here and FAILED
  // is reported.
  HANDLE thread = CreateThread(nullptr, 0, downloadThread, download, 0, nullptr);
  if (!thread) {
    delete download;
    downloading_ = false;
    fireReport(std::wstring(), 0, UpdateReport::FAILED);
    return;
  }
  // The handle is closed at once because nothing waits on the thread.
  CloseHandle(thread);
}

unsigned long __stdcall UpdateControl::downloadThread(void* param) {
  // A new request for each download (its easy handle serves one run), owned by this thread.
  std::unique_ptr<Download> download(static_cast<Download*>(param));
  UpdateControl* control = download->control;
  DownloadRequest& request = download->request;
  std::wstring name = control->installerName();
  request.setUrl(updateBase() + "/pc_assistant/" +
                 JZ::text::toNarrowString(name.c_str(), -1, CP_UTF8));
  request.setFileName(name);
  request.download(onDownloadProgress, onDownloadError, download.get());
  control->downloading_ = false;  // also when the download could not even start
  return 0;
}

void UpdateControl::onDownloadProgress(int type, const wchar_t* path, int percent,
                                       void* param) {
  Download* download = static_cast<Download*>(param);
  UpdateControl* control = download->control;
  // Only FINISHED hands over the file. Progress reports leave `installer_` unchanged.
  if (type == DownloadRequest::FINISHED) {
    // The sealed installer is held from here on; the last report may start it (and end the
    // process) or start a new download, so the run is over before it goes out.
    std::unique_ptr<DownloadFile> file = download->request.takeFile();
    {
      std::lock_guard<std::mutex> lock(control->installerLock_);
      control->installer_ = std::move(file);
    }
    control->downloading_ = false;
  }
  // A null path goes out as an empty string.
  fireReport(path ? path : L"", percent, type);
  writeLog("UpdateControl::onDownloadProgress", kFile, __LINE__, LOG_INFO,
           "login:  http update Version success ");
}

void UpdateControl::onDownloadError(int code, void* param) {
  // The flag is cleared before FAILED goes out, so a listener can start another download.
  static_cast<Download*>(param)->control->downloading_ = false;
  fireReport(std::wstring(), 0, UpdateReport::FAILED);
  writeLog("UpdateControl::onDownloadError", kFile, __LINE__, LOG_ERROR,
           "login:  http update Version error code:%d", code);
}
