#include "platform/win32/win32.h"

namespace platform::win32 {

namespace {
constexpr UINT kFormCodePage = 936;
}

std::wstring DecodeFormText(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int wide = MultiByteToWideChar(kFormCodePage, 0, bytes.data(), size, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(kFormCodePage, 0, bytes.data(), size, text.data(), wide);
  return text;
}

}  // namespace platform::win32
