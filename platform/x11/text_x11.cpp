#include <iconv.h>

#include <cerrno>

#include "platform/x11/x11.h"

namespace platform::x11 {

namespace {

// Windows' code page 936, which glibc knows by this name (GBK plus the single-byte euro sign).
constexpr char kFormCodePage[] = "CP936";
constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD

class Converter {
 public:
  Converter() : cd_(iconv_open("UTF-8", kFormCodePage)) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

std::string Utf8FromFormBytes(std::string_view bytes) {
  Converter converter;
  std::string out;
  if (!converter.ok()) {
    // No converter: keep what is plain ASCII, so at least the Latin part of a text shows.
    for (char c : bytes) {
      out += static_cast<unsigned char>(c) < 0x80 ? std::string_view(&c, 1) : kReplacement;
    }
    return out;
  }
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char buffer[256];
  while (inLeft > 0) {
    char* o = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t r = iconv(converter.get(), &in, &inLeft, &o, &outLeft);
    out.append(buffer, o);
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // An invalid or cut-off sequence: one replacement character, then go on after its lead byte.
    out += kReplacement;
    ++in;
    --inLeft;
  }
  return out;
}

}  // namespace platform::x11
