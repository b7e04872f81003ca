// The form login over HTTP, the "Login" call, and the version check and installer download.
#pragma once

#include <atomic>
#include <string>

#include "Login.h"

class LoginControl : public Login {
 public:
  // Type 1: the form login with the account ID and password (UI thread).
  void login(int type, const std::string& id, const std::string& password) override;
  // Stores the key and, while the channel is connected, sends the "Login" call with it.
  void login(const std::string& key) override;

  // Version check (Part of the login object): the manifest is read once a newer version was
  // found; returns updateMode (0 none, 1 offered, 2 forced).
  int checkVersion();
  std::string getLocalVersion();
  std::string getRemoteVersion();
  int updateMode() const { return updateMode_.load(); }
  // Reports the installer when it is already in the temporary folder, else downloads it on a
  // thread of its own. A second start while a download runs does nothing.
  void startUpdate();
  bool isDownloading() const { return downloading_.load(); }

  // "https://<update host>" (a build setting).
  static std::string updateBase();

 protected:
  // The "Login" call with the current key; automatic: after a connect or reconnect.
  void sendLoginCall(bool automatic);

 private:
  static void onHttpLoginData(const char* data, int length, void* user);
  static void onHttpLoginError(int code, void* user);
  void handleHttpLogin(const char* data, int length);

  static void onManifestData(const char* data, int length, void* user);
  static void onManifestError(int code, void* user);
  void handleManifest(const char* data, int length);

  static unsigned long __stdcall downloadThread(void* self);
  static void onDownloadProgress(int type, const wchar_t* path, int percent, void* user);
  static void onDownloadError(int code, void* user);
  std::wstring installerName();

  std::atomic<int> updateMode_{0};
  std::string remoteVersion_;
  std::atomic<bool> downloading_{false};
};
