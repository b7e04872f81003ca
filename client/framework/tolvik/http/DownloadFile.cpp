#include "http/DownloadFile.h"

#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>

#include <cstring>
#include <vector>

namespace {

// SHA-256 of a byte stream.
class Sha256 {
 public:
  Sha256() {
    if (BCryptOpenAlgorithmProvider(&alg_, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
      alg_ = nullptr;
      return;
    }
    if (BCryptCreateHash(alg_, &hash_, nullptr, 0, nullptr, 0, 0) != 0) hash_ = nullptr;
  }
  ~Sha256() {
    if (hash_) BCryptDestroyHash(hash_);
    if (alg_) BCryptCloseAlgorithmProvider(alg_, 0);
  }
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  bool add(const void* data, size_t length) {
    return hash_ && BCryptHashData(hash_, static_cast<PUCHAR>(const_cast<void*>(data)),
                                   static_cast<ULONG>(length), 0) == 0;
  }
  // Empty when hashing failed.
  std::vector<unsigned char> finish() {
    std::vector<unsigned char> out(32);
    if (!hash_ || BCryptFinishHash(hash_, out.data(), 32, 0) != 0) out.clear();
    return out;
  }

 private:
  BCRYPT_ALG_HANDLE alg_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

}  // namespace

struct DownloadFile::Digest {
  Sha256 sha;
  bool ok = true;
};

DownloadFile::DownloadFile() : handle_(INVALID_HANDLE_VALUE) {}

DownloadFile::~DownloadFile() {
  if (sealed_)
    close();
  else
    discard();
  delete digest_;
}

void DownloadFile::close() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

bool DownloadFile::create(const std::wstring& path) {
  discard();
  path_ = path;
  written_ = 0;
  delete digest_;
  digest_ = new Digest;
  // Whatever is under the name was not made by this download: it goes, and CREATE_NEW makes
  // sure that what is written next is a file of our own and not one put back in between.
  if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  handle_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  made_ = handle_ != INVALID_HANDLE_VALUE;
  return made_;
}

bool DownloadFile::write(const void* data, size_t length) {
  if (handle_ == INVALID_HANDLE_VALUE || sealed_ || !digest_) return false;
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
    DWORD done = 0;
    if (!WriteFile(handle_, p, chunk, &done, nullptr) || done == 0) return false;
    digest_->ok = digest_->ok && digest_->sha.add(p, done);
    written_ += done;
    p += done;
    length -= done;
  }
  return true;
}

bool DownloadFile::seal() {
  if (handle_ == INVALID_HANDLE_VALUE || sealed_ || !digest_) return false;
  std::vector<unsigned char> want;
  if (digest_->ok) want = digest_->sha.finish();
  close();
  if (want.empty()) return false;
  // Read access only, and only readers beside us: the open fails while anyone else may still
  // write or delete it, and nobody can from now on. The loader, which opens the program for
  // reading, still can.
  handle_ = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  Sha256 again;
  std::vector<char> block(1 << 16);
  unsigned long long total = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle_, block.data(), static_cast<DWORD>(block.size()), &got, nullptr))
      return false;
    if (got == 0) break;
    if (!again.add(block.data(), got)) return false;
    total += got;
  }
  std::vector<unsigned char> have = again.finish();
  if (total != written_ || have != want) return false;
  sealed_ = true;
  return true;
}

void DownloadFile::discard() {
  close();
  if (made_) DeleteFileW(path_.c_str());
  made_ = false;
  sealed_ = false;
}
