// What a built trainer executable carries: its icon group and its version resource, read
// from the file given on the command line as Windows itself would read them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

std::wstring productPath;

#pragma pack(push, 2)
// Two-byte packing matches the resource's layout: an entry takes 14 bytes and the first one starts
// at offset 6. Default alignment would pad these to 16 and 8, and the fields would be read from
// the wrong places.
struct GroupIconEntry {
  BYTE width, height, colorCount, reserved;
  WORD planes, bitCount;
  DWORD bytesInRes;
  WORD id;
};
struct GroupIconDir {
  WORD reserved, type, count;
  GroupIconEntry entries[1];
};
#pragma pack(pop)

class Product : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mapped as data only, so none of the executable's code runs.
    module_ = LoadLibraryExW(productPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr) << "cannot open the executable";
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  // Types by number (3 icon, 14 icon group, 16 version): the RT_ names are narrow here.
  const void* Resource(LPCWSTR type, LPCWSTR name, WORD language, DWORD* size) {
    // When nothing is found the size is left untouched, which is why callers start it at 0.
    HRSRC r = FindResourceExW(module_, type, name, language);
    if (!r) return nullptr;
    *size = SizeofResource(module_, r);
    // The pointer leads into the mapped module and is good only until TearDown frees it.
    return LockResource(LoadResource(module_, r));
  }
  HMODULE module_ = nullptr;
};

constexpr WORD kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);  // 0x0804

TEST_F(Product, IconGroupHoldsOne32By32ImageWith32BitColour) {
  DWORD size = 0;
  auto* group = static_cast<const GroupIconDir*>(
      Resource(MAKEINTRESOURCEW(14), L"DEFAULT_ICON", kChinesePrc, &size));
  ASSERT_NE(group, nullptr) << "no icon group DEFAULT_ICON";
  EXPECT_EQ(group->type, 1);
  ASSERT_EQ(group->count, 1);
  // Reading the first entry relies on the count having been asserted just above.
  const GroupIconEntry& e = group->entries[0];
  EXPECT_EQ(e.width, 32);
  EXPECT_EQ(e.height, 32);
  EXPECT_EQ(e.bitCount, 32);
  // The icon file is 4286 bytes: its 22-byte header and directory, then this image.
  EXPECT_EQ(e.bytesInRes, 4286u - 22u);
  DWORD imageSize = 0;
  // The group only describes its image; the entry's id names the separate icon resource that holds
  // the bits.
  EXPECT_NE(Resource(MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(e.id), kChinesePrc, &imageSize),
            nullptr);
  EXPECT_EQ(imageSize, e.bytesInRes);
}

TEST_F(Product, VersionIs1000ForA32BitWindowsApplicationInChinesePrc) {
  DWORD size = 0;
  auto* bytes = static_cast<const BYTE*>(
      Resource(MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), kChinesePrc, &size));
  ASSERT_NE(bytes, nullptr) << "no version resource for language 0x0804";
  DWORD other = 0;
  EXPECT_EQ(Resource(MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1),
                     MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), &other),
            nullptr)
      << "the version resource should be in Chinese (PRC) only";
  const VS_FIXEDFILEINFO* info = nullptr;
  // The fixed block follows a header and a text key, so it is searched for by its signature in
  // DWORD steps. The bound keeps the whole structure inside the resource, and a size of 0 skips
  // the loop.
  for (DWORD at = 0; at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
    DWORD signature;
    std::memcpy(&signature, bytes + at, sizeof signature);
    if (signature == 0xFEEF04BD) {
      info = reinterpret_cast<const VS_FIXEDFILEINFO*>(bytes + at);
      break;
    }
  }
  ASSERT_NE(info, nullptr);
  // MAKELONG takes the low word first, so this is 0x00010000: major 1, minor 0. With the low half
  // 0 the version reads 1.0.0.0.
  EXPECT_EQ(info->dwFileVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(info->dwFileVersionLS, 0u);
  EXPECT_EQ(info->dwProductVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(info->dwProductVersionLS, 0u);
  EXPECT_EQ(info->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(info->dwFileType, static_cast<DWORD>(VFT_APP));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // GoogleTest has already removed its own flags from argv, so what is left at index 1 is the
  // path.
  if (argc < 2) {
    std::fprintf(stderr, "usage: resource_tests PRODUCT.exe\n");
    return 2;
  }
  // Set before the tests run, because each SetUp opens this path.
  productPath = std::wstring(argv[1], argv[1] + std::strlen(argv[1]));
  return RUN_ALL_TESTS();
}
