/*
 * Turns form bytes (code page 936) or UTF-8 into wide text through one shared decoder; empty input
 * or a failed allocation yields a default WideText.
 */
#include "platform/win32/win32.h"

namespace platform::win32 {

namespace {

constexpr UINT kFormCodePage = 936;

WideText Decode(std::string_view bytes, UINT codePage) {
  WideText text;
  const int size = static_cast<int>(bytes.size());
  const int wide = size > 0 ? MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0) : 0;
  if (wide <= 0) return text;
  // With an explicit byte count the conversion adds no terminator, so one extra zeroed element
  // supplies it: "abc" gives wide = 3 and 8 bytes.
  auto* data = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY,
                                               (static_cast<SIZE_T>(wide) + 1) * sizeof(wchar_t)));
  if (!data) return text;
  MultiByteToWideChar(codePage, 0, bytes.data(), size, data, wide);
  return WideText(data, wide);
}

}  // namespace

template <>
WideText WideText::FromFormBytes(std::string_view bytes) {
  return Decode(bytes, kFormCodePage);
}
template <>
WideText WideText::FromUtf8(std::string_view bytes) {
  return Decode(bytes, CP_UTF8);
}

}  // namespace platform::win32
