#include <algorithm>
#include <string_view>

#include "platform/x11/embedded_icon.h"
#include "platform/x11/x11.h"

namespace platform::x11 {

namespace {

constexpr std::size_t kDirectoryHeader = 6, kDirectoryEntry = 16, kBitmapHeader = 40;

std::uint32_t Read16(std::span<const unsigned char> b, std::size_t at) {
  return b[at] | (static_cast<std::uint32_t>(b[at + 1]) << 8);
}
std::uint32_t Read32(std::span<const unsigned char> b, std::size_t at) {
  return Read16(b, at) | (Read16(b, at + 2) << 16);
}

// One 32-bit bitmap image of an icon file, as _NET_WM_ICON's width, height and 0xAARRGGBB
// pixels; empty if it is not one or does not fit in the file.
std::vector<unsigned long> DecodeBitmap(std::span<const unsigned char> file, std::size_t offset) {
  if (offset + kBitmapHeader > file.size() || Read32(file, offset) < kBitmapHeader) return {};
  const std::size_t width = Read32(file, offset + 4);
  const std::size_t height = Read32(file, offset + 8) / 2;  // colour rows, then the mask's
  if (Read16(file, offset + 14) != 32 || Read32(file, offset + 16) != 0 || width == 0 ||
      height == 0 || width > 256 || height > 256) {
    return {};
  }
  const std::size_t pixels = offset + Read32(file, offset);
  const std::size_t maskStride = (width + 31) / 32 * 4;
  const std::size_t mask = pixels + width * height * 4;
  if (mask + maskStride * height > file.size()) return {};

  std::vector<unsigned long> icon{width, height};
  icon.reserve(2 + width * height);
  bool anyAlpha = false;
  for (std::size_t y = 0; y < height; ++y) {
    const std::size_t row = height - 1 - y;  // stored bottom-up
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t bgra = Read32(file, pixels + (row * width + x) * 4);  // 0xAARRGGBB
      anyAlpha = anyAlpha || (bgra >> 24) != 0;
      icon.push_back(bgra);
    }
  }
  if (!anyAlpha) {
    // An image without alpha takes its transparency from the mask: a set bit is transparent.
    for (std::size_t y = 0; y < height; ++y) {
      const std::size_t row = height - 1 - y;
      for (std::size_t x = 0; x < width; ++x) {
        const bool clear = (file[mask + row * maskStride + x / 8] >> (7 - x % 8)) & 1;
        if (!clear) icon[2 + y * width + x] |= 0xff000000ul;
      }
    }
  }
  return icon;
}

}  // namespace

std::vector<unsigned long> DecodeIcon(std::span<const unsigned char> file) {
  if (file.size() < kDirectoryHeader || Read16(file, 0) != 0 || Read16(file, 2) != 1) return {};
  const std::size_t count = Read16(file, 4);
  std::vector<std::vector<unsigned long>> sizes;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kDirectoryHeader + i * kDirectoryEntry;
    if (entry + kDirectoryEntry > file.size()) return {};
    if (Read16(file, entry + 6) != 32) continue;
    // An image that cannot be read is left out, and the others still serve.
    std::vector<unsigned long> size = DecodeBitmap(file, Read32(file, entry + 12));
    if (!size.empty()) sizes.push_back(std::move(size));
  }
  // Smallest first, as window managers look for the size they draw.
  std::ranges::sort(sizes, {}, [](const std::vector<unsigned long>& size) { return size[0]; });
  std::vector<unsigned long> icon;
  for (const std::vector<unsigned long>& size : sizes) {
    icon.insert(icon.end(), size.begin(), size.end());
  }
  return icon;
}

std::vector<unsigned long> IconFor(const char* resource) {
  if (!resource || std::string_view(resource) != embedded::kIconName) return {};
  return DecodeIcon(embedded::kIconFile);
}

}  // namespace platform::x11
