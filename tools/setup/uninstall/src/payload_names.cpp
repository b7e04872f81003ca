/*
 * Returns the payload's file names, built once from a generated list.
 */
#include "setup/payload_names.h"

const std::vector<std::wstring>& payloadFileNames() {
  static const std::vector<std::wstring> names = {
#include "payload_names.inc"
  };
  return names;
}
