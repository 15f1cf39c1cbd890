// The built executable's resources, read the way Windows reads them: through the resource,
// version-information and activation-context functions of the system itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "harness/process.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

// Resolved once during static initialisation, so every test in the file inspects the same built
// executable.
const std::wstring exePath = harness::programPath();

// Reads a file under VESPERLIN_SOURCE_DIR whole and in binary mode, so line endings stay byte for
// byte. A missing file fails the stream and gives an empty vector, which callers guard against
// before comparing.
Bytes readSourceFile(const std::string& relative) {
  std::ifstream in(harness::narrow(harness::windowsPath(VESPERLIN_SOURCE_DIR "/" + relative)),
                   std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// std::unique_ptr never calls its deleter on null, so a failed open or create is released by none
// of these three wrappers.
struct ModuleFree {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFree>;

struct HandleClose {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleClose>;

struct ActCtxRelease {
  void operator()(HANDLE context) const { ReleaseActCtx(context); }
};
using ActCtx = std::unique_ptr<void, ActCtxRelease>;

// The exe as a data file: its resources are readable, none of its code is run.
Module openImage() {
  // Returns null on failure, and GetLastError still holds the reason that SetUp reports.
  return Module(LoadLibraryExW(exePath.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

// Icons and the icon group are stored language-neutral, while the version block and the manifest
// are stored as English (US). The key test and each lookup below use these two values.
constexpr WORD neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
constexpr WORD englishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// The bytes of one resource, or nothing when that type, id and language is not there.
std::span<const unsigned char> resource(HMODULE module, LPCWSTR type, WORD id, WORD language) {
  // Any failure gives an empty span, so a size or content check fails rather than dereferencing
  // null. The span points into the mapped image and is valid only while that module stays loaded,
  // which the fixture keeps for the whole test.
  HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id), language);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  auto* data = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
  if (!data) return {};
  return {data, SizeofResource(module, found)};
}

// (type, name, language); a name or type given as text shows as 0xFFFF, which no id uses here.
using ResourceKey = std::tuple<unsigned, unsigned, unsigned>;

// Integer ids have their high bits zero. For example, RT_ICON becomes 3. Any type or name given as
// text collapses to 0xFFFF and shows up as an unexpected key.
unsigned idOf(LPCWSTR name) { return IS_INTRESOURCE(name) ? LOWORD(name) : 0xFFFF; }

// The enumeration functions call back one level at a time. This record carries the type and name
// currently being walked down to the language callback, and it gathers every key found.
struct ResourceWalk {
  std::set<ResourceKey> found;
  LPCWSTR type = nullptr;
  LPCWSTR name = nullptr;
};

// Records one key per (type, name, language) triple. Returning TRUE continues the enumeration.
BOOL CALLBACK onLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
  auto* walk = reinterpret_cast<ResourceWalk*>(param);
  walk->found.emplace(idOf(walk->type), idOf(walk->name), language);
  return TRUE;
}

// Stores the current name before descending, so onLanguage builds its key from the right pair.
BOOL CALLBACK onName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
  reinterpret_cast<ResourceWalk*>(param)->name = name;
  EnumResourceLanguagesW(module, type, name, onLanguage, param);
  return TRUE;
}

// Stores the current type before descending. A type with no names adds nothing to the set.
BOOL CALLBACK onType(HMODULE module, LPWSTR type, LONG_PTR param) {
  reinterpret_cast<ResourceWalk*>(param)->type = type;
  EnumResourceNamesW(module, type, onName, param);
  return TRUE;
}

// The walk lives on this stack frame and travels to the callbacks as the LONG_PTR parameter. Being
// a set, the result is ordered and free of duplicates, so the comparison does not depend on
// enumeration order.
std::set<ResourceKey> enumerateResources(HMODULE module) {
  ResourceWalk walk;
  EnumResourceTypesW(module, onType, reinterpret_cast<LONG_PTR>(&walk));
  return walk.found;
}

// Opens the executable afresh for each test. A failing ASSERT in SetUp stops that test before its
// body runs.
class ExecutableResources : public testing::Test {
 protected:
  void SetUp() override {
    image_ = openImage();
    ASSERT_TRUE(image_) << "cannot open the exe as a data file, error " << GetLastError();
  }
  HMODULE image() const { return image_.get(); }

 private:
  Module image_;
};

TEST_F(ExecutableResources, AreExactlyTheIconsTheGroupTheVersionAndTheManifest) {
  // Five icon images with ids 1 to 5, one group, one version block and one manifest. Any extra
  // resource, such as a string table, makes the sets differ.
  std::set<ResourceKey> expected = {
      {3, 1, neutral}, {3, 2, neutral},  {3, 3, neutral},    {3, 4, neutral},
      {3, 5, neutral}, {14, 1, neutral}, {16, 1, englishUs}, {24, 1, englishUs},
  };
  EXPECT_EQ(enumerateResources(image()), expected)
      << "types: 3 icon, 14 group icon, 16 version, 24 manifest";
}

// ---- icon group and icon images

struct IconEntry {
  // Pixel width and height of a square image. The id is its RT_ICON resource id.
  unsigned side;
  WORD id;
};
// Largest first is the order the group directory must list its entries in.
constexpr IconEntry iconEntries[] = {{256, 1}, {64, 2}, {48, 3}, {32, 4}, {16, 5}};

// Reads a big-endian 32-bit value, as PNG stores its fields. For example, the bytes 00 00 01 00
// give 256.
std::uint32_t bigEndian(std::span<const unsigned char> bytes, size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// Reads a little-endian 16-bit value, as the resource formats store them. Callers assert the span
// is large enough first.
std::uint16_t word(std::span<const unsigned char> bytes, size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Two little-endian words, low first. For example, the bytes 10 27 00 00 give 10000.
std::uint32_t dword(std::span<const unsigned char> bytes, size_t at) {
  return word(bytes, at) | std::uint32_t{word(bytes, at + 2)} << 16;
}

TEST_F(ExecutableResources, IconGroupListsTheFiveImagesLargestFirst) {
  auto group = resource(image(), RT_GROUP_ICON, 1, neutral);
  // The header holds three words (reserved, type, count). Each entry is width, height, colour
  // count, reserved, planes (2 bytes), bit count (2), byte count (4) and id (2). That gives 6 + 5
  // × 14 = 76 bytes.
  ASSERT_EQ(group.size(), 6u + 5 * 14) << "header and five 14-byte entries";
  EXPECT_EQ(word(group, 0), 0);  // reserved
  EXPECT_EQ(word(group, 2), 1);  // icon, not cursor
  ASSERT_EQ(word(group, 4), 5);
  for (size_t i = 0; i < std::size(iconEntries); ++i) {
    const auto& expected = iconEntries[i];
    SCOPED_TRACE(expected.side);
    // The entries follow the 6-byte header back to back in the same order as iconEntries.
    auto entry = group.subspan(6 + i * 14, 14);
    // A one-byte field cannot hold 256, so 256 % 256 = 0 stands for it, while 64 stays 64.
    EXPECT_EQ(entry[0], expected.side % 256) << "width, 0 meaning 256";
    EXPECT_EQ(entry[1], expected.side % 256) << "height, 0 meaning 256";
    EXPECT_EQ(entry[2], 0) << "colour count";
    EXPECT_EQ(entry[3], 0) << "reserved";
    EXPECT_EQ(word(entry, 4), 1) << "planes";
    EXPECT_EQ(word(entry, 6), 32) << "bits per pixel";
    EXPECT_EQ(word(entry, 12), expected.id);
    auto icon = resource(image(), RT_ICON, expected.id, neutral);
    // The directory's byte count must equal the actual size of the RT_ICON resource it names.
    EXPECT_EQ(dword(entry, 8), icon.size()) << "byte count of the image";
  }
}

TEST_F(ExecutableResources, IconImagesAreTheCommittedPngsWithOnlyHeaderDataAndEnd) {
  for (const auto& entry : iconEntries) {
    SCOPED_TRACE(entry.side);
    auto icon = resource(image(), RT_ICON, entry.id, neutral);
    // 8 bytes of signature plus the IHDR chunk (4 length, 4 type, 13 data, 4 CRC = 25). This
    // ensures the header fields read below at offsets 16 to 28 exist.
    ASSERT_GE(icon.size(), 8u + 25);
    static constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_TRUE(std::equal(std::begin(signature), std::end(signature), icon.begin()))
        << "stored as PNG, not as a bitmap";
    std::vector<std::string> chunks;
    size_t at = 8;
    // Each chunk is a 4-byte length, 4-byte type, data, then a 4-byte CRC, so the next one starts
    // 12 + length bytes on. IHDR, with length 13, moves at from 8 to 33. The loop stops once fewer
    // than 12 bytes remain.
    while (at + 12 <= icon.size()) {
      std::uint32_t length = bigEndian(icon, at);
      chunks.emplace_back(icon.begin() + at + 4, icon.begin() + at + 8);
      at += 12 + size_t{length};
    }
    // Landing exactly on the end means no trailing bytes and no chunk length running past the
    // data.
    EXPECT_EQ(at, icon.size());
    // Only these three chunks, in this order, are allowed: no ancillary chunks.
    EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // IHDR data starts at 8 + 8 = 16. Width is at 16, height at 20, bit depth at 24, colour type
    // at 25, then compression, filter and interlace at 26 to 28.
    EXPECT_EQ(bigEndian(icon, 16), entry.side) << "width";
    EXPECT_EQ(bigEndian(icon, 20), entry.side) << "height";
    EXPECT_EQ(icon[24], 8) << "bits per channel";
    EXPECT_EQ(icon[25], 6) << "RGBA";
    EXPECT_EQ(icon[28], 0) << "not interlaced";
    // The file name is built from the side. For example, 48 gives icon-48.png.
    Bytes committed =
        readSourceFile("desktop/resources/icon-" + std::to_string(entry.side) + ".png");
    EXPECT_TRUE(std::ranges::equal(icon, committed)) << "differs from the committed icon file";
  }
}

TEST_F(ExecutableResources, WindowsMakesAnIconOfEachImage) {
  for (const auto& entry : iconEntries) {
    SCOPED_TRACE(entry.side);
    auto icon = resource(image(), RT_ICON, entry.id, neutral);
    ASSERT_FALSE(icon.empty());
    // TRUE asks for an icon rather than a cursor. With zero for the desired sizes and no
    // LR_DEFAULTSIZE, the image keeps its own size, which is why the width check below can expect
    // the side.
    HICON made = CreateIconFromResourceEx(const_cast<unsigned char*>(icon.data()),
                                          static_cast<DWORD>(icon.size()), TRUE, 0x00030000, 0, 0,
                                          LR_DEFAULTCOLOR);
    ASSERT_NE(made, nullptr) << "error " << GetLastError();
    // GetIconInfo hands back its own copies of the colour and mask bitmaps, which the caller must
    // delete, hence the DeleteObject calls below.
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(made, &info));
    BITMAP bitmap{};
    // An icon with no colour bitmap has only a mask, so the width is read from whichever bitmap
    // exists.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(static_cast<unsigned>(bitmap.bmWidth), entry.side);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    DestroyIcon(made);
  }
}

// ---- version block

struct VersionInfo {
  // Holds the whole version block. The views that value and text return point into it, so they
  // last only while this object lives and read is not called again.
  Bytes block;
  bool read(const std::wstring& path) {
    DWORD ignored = 0;
    // Zero means the file has no version block or cannot be read. GetLastError then gives the
    // reason.
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (!size) return false;
    block.resize(size);
    return GetFileVersionInfoW(path.c_str(), 0, size, block.data());
  }
  std::span<const unsigned char> value(const wchar_t* path) {
    void* data = nullptr;
    UINT length = 0;
    // For the root and binary values the length is in bytes, so it becomes the span size directly.
    if (!VerQueryValueW(block.data(), path, &data, &length) || !data) return {};
    return {static_cast<const unsigned char*>(data), length};
  }
  std::wstring text(const wchar_t* path) {
    void* data = nullptr;
    UINT length = 0;
    // The sentinel cannot equal any expected value, so a missing key fails the lookups and passes
    // the absence checks.
    if (!VerQueryValueW(block.data(), path, &data, &length) || !data) return L"<absent>";
    // For string values the length counts characters, including the closing NUL. wcsnlen trims
    // that NUL and never reads past the value.
    return std::wstring(static_cast<const wchar_t*>(data),
                        wcsnlen(static_cast<const wchar_t*>(data), length));
  }
};

using harness::narrow;

TEST(VersionBlock, GivesTheFiveStringsAndTheTranslation) {
  VersionInfo info;
  ASSERT_TRUE(info.read(exePath)) << "error " << GetLastError();
  struct Entry {
    const wchar_t* key;
    const wchar_t* value;
  };
  const Entry entries[] = {
      {L"FileDescription", L"Tuulevara"},      {L"FileVersion", L"0.2.0.0"},
      {L"OriginalFilename", L"vesperlin.exe"}, {L"ProductName", L"Tuulevara"},
      {L"ProductVersion", L"0.2.0.0"},
  };
  for (const auto& e : entries) {
    // 040904b0 joins language 0x0409 with code page 0x04b0 (1200, UTF-16), the same pair the
    // Translation value must hold.
    std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + e.key;
    EXPECT_EQ(narrow(info.text(path.c_str())), narrow(e.value)) << narrow(e.key);
  }
  // Every standard key that is not listed above must be missing from the table.
  for (const wchar_t* absent : {L"CompanyName", L"LegalCopyright", L"LegalTrademarks",
                                L"InternalName", L"Comments", L"PrivateBuild", L"SpecialBuild"}) {
    std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + absent;
    EXPECT_EQ(narrow(info.text(path.c_str())), "<absent>") << narrow(absent);
  }
  auto translation = info.value(L"\\VarFileInfo\\Translation");
  // One pair is 4 bytes: a language word followed by a code-page word.
  ASSERT_EQ(translation.size(), 4u) << "one language and code page pair";
  EXPECT_EQ(word(translation, 0), 0x0409);
  EXPECT_EQ(word(translation, 2), 1200);
}

TEST(VersionBlock, FixedPartHasTheVersionAndFileKind) {
  VersionInfo info;
  ASSERT_TRUE(info.read(exePath)) << "error " << GetLastError();
  // The root path "\\" yields the fixed VS_FIXEDFILEINFO part.
  auto fixed = info.value(L"\\");
  ASSERT_EQ(fixed.size(), sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO f;
  // Copied rather than cast, so the check does not depend on how the returned data is aligned.
  std::memcpy(&f, fixed.data(), sizeof f);
  EXPECT_EQ(f.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(f.dwStrucVersion, 0x00010000u);
  // MS holds major << 16 | minor, so 0.2 is 0x00000002. LS holds build << 16 | revision.
  EXPECT_EQ(f.dwFileVersionMS, 0x00000002u) << "0.2";
  EXPECT_EQ(f.dwFileVersionLS, 0x00000000u) << ".0.0";
  EXPECT_EQ(f.dwProductVersionMS, 0x00000002u);
  EXPECT_EQ(f.dwProductVersionLS, 0x00000000u);
  EXPECT_EQ(f.dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(f.dwFileFlags, 0u);
  EXPECT_EQ(f.dwFileOS, 0x00040004u) << "32-bit Windows interface on Windows NT";
  EXPECT_EQ(f.dwFileType, 1u) << "application";
  EXPECT_EQ(f.dwFileSubtype, 0u);
  EXPECT_EQ(f.dwFileDateMS, 0u);
  EXPECT_EQ(f.dwFileDateLS, 0u);
}

// One entry of the version resource's tree: length, value length, type, key, value, children,
// each part aligned to four bytes from the start of the block.
struct VersionNode {
  // The key is read as UTF-16 up to its NUL.
  std::wstring key;
  int type = -1;  // 1 text, 0 binary
  // Kept as stored. For text nodes it counts characters, for binary nodes bytes.
  unsigned valueLength = 0;
  Bytes value;
  std::vector<VersionNode> children;
};

// Parses one node at offset at and sets end to at + wLength. The header words wLength,
// wValueLength and wType sit at +0, +2 and +4. Any length that runs past the block gives false.
// Example: the root key VS_VERSION_INFO (15 characters plus NUL) ends its NUL at 36, align(38) =
// 40, and the 52-byte fixed part then spans 40 to 92.
bool parseNode(std::span<const unsigned char> block, size_t at, VersionNode& node, size_t& end) {
  // Rounds up to a multiple of four. For example, 38 becomes 40 and 40 stays 40.
  auto align = [](size_t offset) { return (offset + 3) & ~size_t{3}; };
  if (at + 6 > block.size()) return false;
  size_t length = word(block, at);
  node.valueLength = word(block, at + 2);
  node.type = word(block, at + 4);
  end = at + length;
  if (length < 6 || end > block.size()) return false;
  size_t p = at + 6;
  // Stops at the key's NUL, or at the node's end if none comes first.
  for (; p + 2 <= end && word(block, p); p += 2) node.key += static_cast<wchar_t>(word(block, p));
  // The + 2 steps over the NUL before aligning.
  p = align(p + 2);
  // A text value's length counts UTF-16 characters, so it is doubled to get bytes.
  size_t valueBytes = node.type == 1 ? node.valueLength * 2 : node.valueLength;
  if (p + valueBytes > end) return false;
  node.value.assign(block.begin() + p, block.begin() + p + valueBytes);
  p = align(p + valueBytes);
  // Children fill the rest of the node. Each starts on a four-byte boundary after the previous
  // child's own end.
  while (p < end) {
    VersionNode child;
    size_t childEnd = 0;
    if (!parseNode(block, p, child, childEnd)) return false;
    node.children.push_back(std::move(child));
    p = align(childEnd);
  }
  // wLength excludes trailing padding, so the last child may end anywhere up to end rounded up.
  // For example, an end of 350 passes if p reaches 352.
  return p == align(end);
}

// Keeps the children's order, so the comparisons below check order as well as names.
std::vector<std::string> keysOf(const VersionNode& node) {
  std::vector<std::string> keys;
  for (const auto& child : node.children) keys.push_back(narrow(child.key));
  return keys;
}

TEST_F(ExecutableResources, VersionTableHoldsExactlyTheFiveEntries) {
  auto block = resource(image(), RT_VERSION, 1, englishUs);
  ASSERT_FALSE(block.empty());
  VersionNode root;
  size_t end = 0;
  ASSERT_TRUE(parseNode(block, 0, root, end)) << "malformed version block";
  // The root's length must cover the whole resource, with nothing after it.
  EXPECT_EQ(end, block.size());
  EXPECT_EQ(narrow(root.key), "VS_VERSION_INFO");
  EXPECT_EQ(root.value.size(), sizeof(VS_FIXEDFILEINFO));
  ASSERT_EQ(keysOf(root), (std::vector<std::string>{"StringFileInfo", "VarFileInfo"}));

  const auto& strings = root.children[0];
  ASSERT_EQ(keysOf(strings), (std::vector<std::string>{"040904b0"}));
  const auto& table = strings.children[0];
  EXPECT_EQ(keysOf(table),
            (std::vector<std::string>{"FileDescription", "FileVersion", "OriginalFilename",
                                      "ProductName", "ProductVersion"}));
  for (const auto& entry : table.children) {
    SCOPED_TRACE(narrow(entry.key));
    EXPECT_EQ(entry.type, 1) << "text";
    ASSERT_GE(entry.value.size(), 2u);
    // Each text value must end with its NUL inside the stored value.
    EXPECT_EQ(word(entry.value, entry.value.size() - 2), 0) << "closing NUL";
    EXPECT_TRUE(entry.children.empty());
  }

  const auto& vars = root.children[1];
  ASSERT_EQ(keysOf(vars), (std::vector<std::string>{"Translation"}));
  EXPECT_EQ(vars.children[0].type, 0) << "binary";
  // 0x0409 and 0x04B0 in little-endian order match the 040904b0 table key.
  EXPECT_EQ(vars.children[0].value, (Bytes{0x09, 0x04, 0xB0, 0x04}));
}

// ---- manifest

TEST_F(ExecutableResources, ManifestIsTheCommittedFile) {
  auto manifest = resource(image(), RT_MANIFEST, 1, englishUs);
  Bytes committed = readSourceFile("desktop/resources/vesperlin.manifest");
  // Guards against an unread file. Otherwise an empty resource would equal an empty vector and
  // pass.
  ASSERT_FALSE(committed.empty());
  EXPECT_TRUE(std::ranges::equal(manifest, committed))
      << std::string(manifest.begin(), manifest.end());
}

// What Windows makes of the manifest when it creates the process: the same activation context,
// built from the exe's manifest resource.
ActCtx processContext() {
  // Asks for the manifest the way the loader does for an executable: from the exe's file, at
  // resource id 1.
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = exePath.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE context = CreateActCtxW(&request);
  // CreateActCtxW reports failure as INVALID_HANDLE_VALUE, not null. Mapping it to null keeps the
  // deleter off it and lets the caller test the result as a bool.
  return ActCtx(context == INVALID_HANDLE_VALUE ? nullptr : context);
}

// Reads one application setting by namespace and name. A failed query, including a setting that is
// not present, gives the sentinel. The zeroed 128-character buffer always holds a terminated
// string when returned.
std::wstring setting(HANDLE context, const wchar_t* ns, const wchar_t* name) {
  wchar_t buffer[128] = {};
  SIZE_T written = 0;
  if (!QueryActCtxSettingsW(0, context, ns, name, buffer, std::size(buffer), &written)) {
    return L"<absent>";
  }
  return buffer;
}

TEST(Manifest, WindowsReadsDpiAwarenessAndRunLevelFromIt) {
  ActCtx context = processContext();
  ASSERT_TRUE(context) << "Windows rejects the manifest, error " << GetLastError();
  EXPECT_EQ(narrow(setting(context.get(), L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                           L"dpiAwareness")),
            "permonitorv2,system");
  EXPECT_EQ(narrow(setting(context.get(), L"http://schemas.microsoft.com/SMI/2005/WindowsSettings",
                           L"dpiAware")),
            "true");
  // The same name must not resolve under the older namespace. A setting found there would mean the
  // manifest puts it in the wrong place.
  EXPECT_EQ(narrow(setting(context.get(), L"http://schemas.microsoft.com/SMI/2005/WindowsSettings",
                           L"dpiAwareness")),
            "<absent>")
      << "each setting only in its own namespace";

  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel{};
  SIZE_T written = 0;
  // Run-level information is part of the same activation context as the settings above.
  ASSERT_TRUE(QueryActCtxW(0, context.get(), nullptr, RunlevelInformationInActivationContext,
                           &runLevel, sizeof runLevel, &written));
  EXPECT_EQ(runLevel.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(runLevel.UiAccess, 0u);
}

// ---- the started process

using GetProcessDpiAwarenessFn = HRESULT(WINAPI*)(HANDLE, int*);

// Asks Windows about a process's DPI awareness from outside it: 0 unaware, 1 system aware,
// 2 per-monitor aware; -1 when it cannot say.
int dpiAwarenessOf(HANDLE process) {
  // shcore is loaded on the first call only and kept loaded. A missing library or export leaves
  // query null, and every call then answers -1.
  static const auto query = [] {
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    return shcore ? reinterpret_cast<GetProcessDpiAwarenessFn>(
                        reinterpret_cast<void*>(GetProcAddress(shcore, "GetProcessDpiAwareness")))
                  : nullptr;
  }();
  int awareness = -1;
  // A failed query, for instance when access is refused, also answers -1.
  if (!query || FAILED(query(process, &awareness))) return -1;
  return awareness;
}

// Whether this system reports another process's awareness truthfully: made per-monitor aware
// ourselves, we ask about this process through a real handle, as if it were another.
int selfThroughRealHandle() {
  // This changes the awareness of the whole test process. Its result is not checked, because the
  // question that follows shows the outcome anyway.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  // A real handle from OpenProcess, rather than the current-process pseudo-handle, makes the
  // question take the same path as one about another process.
  Handle self(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId()));
  return self ? dpiAwarenessOf(self.get()) : -1;
}

// Only a question from outside can show the manifest's effect: asked from inside, Wine 8 calls
// every process per-monitor aware, with any manifest or none.
TEST(StartedProcess, IsDpiAwareBeforeAnyOfItsCodeRuns) {
  // Any answer other than 2, including -1, means the result below could not be trusted, so the
  // test is skipped.
  if (int self = selfThroughRealHandle(); self != 2) {
    GTEST_SKIP() << "this system does not report another process's DPI awareness: asked about "
                    "itself through a real handle after becoming per-monitor aware, it answered "
                 << self;
  }
  // The path is quoted so a space in it stays one argument.
  std::wstring commandLine = L"\"" + exePath + L"\" -version";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // CREATE_SUSPENDED keeps the main thread from running, so any awareness reported can only come
  // from what Windows applied at creation.
  ASSERT_TRUE(CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                             CREATE_SUSPENDED, nullptr, nullptr, &startup, &started))
      << "error " << GetLastError();
  Handle process(started.hProcess), thread(started.hThread);
  int awareness = dpiAwarenessOf(process.get());
  // Terminated and awaited for up to ten seconds, so no suspended copy of the exe outlives the
  // test.
  TerminateProcess(process.get(), 0);
  WaitForSingleObject(process.get(), 10000);
  EXPECT_EQ(awareness, 2) << "per-monitor aware from the manifest, while still suspended";
}

}  // namespace
