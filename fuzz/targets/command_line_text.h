// Command-line text for the setup programs' targets: up to 40 pieces, each either one of the
// given words (options, quotes, separators, folders) or any UTF-16 code unit.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

template <size_t N>
std::wstring command_line_text(FuzzedDataProvider& in, const wchar_t* const (&words)[N]) {
  std::wstring w;
  const size_t n = in.ConsumeIntegralInRange<size_t>(0, 40);
  for (size_t i = 0; i < n && in.remaining_bytes() > 0; ++i) {
    if (in.ConsumeBool())
      w += words[in.ConsumeIntegralInRange<size_t>(0, N - 1)];
    else
      w += static_cast<wchar_t>(in.ConsumeIntegral<uint16_t>());
  }
  return w;
}
