/*
 * Wraps a shell link COM object so that a link can be built in memory and moved to or from a byte
 * string, without the object touching a file itself. The constructor starts COM for the thread and
 * creates the object, and the destructor releases both in reverse order. load and save each go
 * through the object's stream form over a global memory block. When COM does not start or the
 * object is not created, load and save return false.
 */
#include "setup/shell_link.h"

#include <string.h>

namespace {

// Asks the link object for its stream form; null when it has none.
IPersistStream* persistStream(IShellLinkW* link) {
  IPersistStream* persist = nullptr;
  if (!link || FAILED(link->QueryInterface(IID_IPersistStream,
                                           reinterpret_cast<void**>(&persist))))
    return nullptr;
  return persist;
}

}  // namespace

ShellLink::ShellLink() {
  // CoUninitialize is owed only after a successful CoInitialize, which includes S_FALSE when COM
  // was already started on the thread.
  comStarted_ = SUCCEEDED(CoInitialize(nullptr));
  if (!comStarted_) return;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link_))))
    link_ = nullptr;
}

ShellLink::~ShellLink() {
  if (link_) link_->Release();
  if (comStarted_) CoUninitialize();
}

bool ShellLink::load(const std::string& bytes) {
  IPersistStream* persist = persistStream(link_);
  if (!persist) return false;
  bool ok = false;
  // At least one byte is asked for so that empty input still gets a block; the stream's size is
  // then set to the real length.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
  void* data = memory ? GlobalLock(memory) : nullptr;
  if (data) {
    memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    // The stream owns the memory from here on.
    if (SUCCEEDED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
      memory = nullptr;
      ULARGE_INTEGER size;
      size.QuadPart = bytes.size();
      ok = SUCCEEDED(stream->SetSize(size)) && SUCCEEDED(persist->Load(stream));
      stream->Release();
    }
  }
  if (memory) GlobalFree(memory);
  persist->Release();
  return ok;
}

bool ShellLink::save(std::string* bytes) const {
  IPersistStream* persist = persistStream(link_);
  if (!persist) return false;
  bool ok = false;
  IStream* stream = nullptr;
  if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
    LARGE_INTEGER zero = {};
    ULARGE_INTEGER end = {};
    HGLOBAL memory = nullptr;
    // What was written ends where the stream stands after the save.
    if (SUCCEEDED(persist->Save(stream, TRUE)) &&
        SUCCEEDED(stream->Seek(zero, STREAM_SEEK_CUR, &end)) &&
        SUCCEEDED(GetHGlobalFromStream(stream, &memory)) && end.QuadPart <= GlobalSize(memory)) {
      const void* data = GlobalLock(memory);
      if (data) {
        bytes->assign(static_cast<const char*>(data), static_cast<size_t>(end.QuadPart));
        GlobalUnlock(memory);
        ok = true;
      }
    }
    stream->Release();
  }
  persist->Release();
  return ok;
}
