// The version check and the installer download. The manifest on the update host says whether a
// newer client exists; startUpdate downloads that version's installer into the temporary folder
// and reports it ready. Only an installer downloaded whole in this run, over verified TLS, is
// ever reported ready: a file found under the installer's name is removed and downloaded again,
// and the downloaded file is held sealed (nobody can write, rename or delete it) until the
// process ends, so the installer is started from exactly what was downloaded. The login object
// carries this part (LoginControl derives from it).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class DownloadFile;

class UpdateControl {
 public:
  // Reads the manifest once a newer version was found; returns updateMode (0 none, 1 offered,
  // 2 forced). Synchronous, on the UI thread.
  int checkVersion();
  std::string getLocalVersion();
  std::string getRemoteVersion();
  int updateMode() const { return updateMode_.load(); }
  // Reports the installer at once when this run downloaded and still holds it, else downloads
  // it on a thread of its own. A second start while a download runs does nothing.
  void startUpdate();
  bool isDownloading() const { return downloading_.load(); }

  // "https://<update host>" (a build setting).
  static std::string updateBase();

 protected:
  UpdateControl();
  ~UpdateControl();

 private:
  struct Download;
  static void onManifestData(const char* data, int length, void* user);
  static void onManifestError(int code, void* user);
  void handleManifest(const char* data, int length);

  static unsigned long __stdcall downloadThread(void* download);
  static void onDownloadProgress(int type, const wchar_t* path, int percent, void* download);
  static void onDownloadError(int code, void* download);
  std::wstring installerName();
  // True when the held installer is the one at path.
  bool holdsInstaller(const std::wstring& path);

  std::atomic<int> updateMode_{0};
  std::string remoteVersion_;
  std::atomic<bool> downloading_{false};
  std::mutex installerLock_;
  std::unique_ptr<DownloadFile> installer_;  // the installer this run downloaded, sealed
};
