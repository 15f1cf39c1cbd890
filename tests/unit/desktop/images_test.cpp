// The compiled-in images and the icon entries: decoded with the machine's zlib and checked
// against their design, and the committed files checked against what the generator makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "desktop/assets.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// The source tree is taken from a build definition, and every committed file is read relative to
// it.
const fs::path source = VESPERLIN_SOURCE_DIR;

// Reads the whole file in binary. A missing file gives an empty vector, which then fails the
// comparisons instead of throwing.
Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes starting at "at" as a big-endian number; for example 00 00 04 00 gives 1024.
// The caller keeps at + 3 inside the span.
std::uint32_t bigEndian(std::span<const unsigned char> bytes, size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The defaulted == serves EXPECT_EQ, and the defaulted ordering lets pixels be gathered in a
// std::set.
struct Rgba {
  unsigned char r, g, b, a;
  bool operator==(const Rgba&) const = default;
  auto operator<=>(const Rgba&) const = default;
};

// Fully transparent with zero colour channels; every pixel with alpha 0 is required to equal this.
constexpr Rgba clear{0, 0, 0, 0};
constexpr Rgba blue{0x1F, 0x3F, 0x73, 255};
constexpr Rgba white{255, 255, 255, 255};
constexpr Rgba black{0, 0, 0, 255};

// Lets googletest print a pixel as numbers, rgba(r, g, b, a), rather than as raw characters.
void PrintTo(const Rgba& p, std::ostream* os) {
  *os << "rgba(" << int{p.r} << ", " << int{p.g} << ", " << int{p.b} << ", " << int{p.a} << ")";
}

// Chunk types are kept in file order, and the header fields stay -1 until a 13-byte IHDR is read.
// Pixels are stored row by row, top to bottom.
struct Png {
  std::vector<std::string> chunks;
  std::uint32_t width = 0, height = 0;
  int depth = -1, colourType = -1, compression = -1, filter = -1, interlace = -1;
  std::vector<Rgba> pixels;

  // The index is y * width + x, computed in size_t; for example (1, 2) in a 1024-wide image is
  // 2049.
  Rgba at(std::uint32_t x, std::uint32_t y) const { return pixels[size_t{y} * width + x]; }
};

// Picks the neighbour closest to left + up - upLeft, preferring left and then up on ties. For left
// 10, up 20 and upLeft 15, p is 15, pc is 0, and upLeft is chosen.
unsigned char paeth(int left, int up, int upLeft) {
  int p = left + up - upLeft;
  int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
  if (pa <= pb && pa <= pc) return static_cast<unsigned char>(left);
  return static_cast<unsigned char>(pb <= pc ? up : upLeft);
}

// A decoder for what the images must be (8-bit RGBA, not interlaced); anything else is
// reported in the header fields and leaves the pixels empty. Failures are test failures.
Png decode(std::span<const unsigned char> file) {
  Png png;
  static constexpr std::array<unsigned char, 8> signature{0x89, 'P',  'N',  'G',
                                                          '\r', '\n', 0x1A, '\n'};
  // The file must start with the fixed eight-byte signature, or nothing else is read.
  if (file.size() < 8 || !std::equal(signature.begin(), signature.end(), file.begin())) {
    ADD_FAILURE() << "no PNG signature";
    return png;
  }
  Bytes compressed;
  size_t at = 8;
  // Each chunk has a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so at least 12 bytes
  // must remain for another chunk.
  while (at + 12 <= file.size()) {
    std::uint32_t length = bigEndian(file, at);
    // Written as a subtraction from the size, which the loop condition keeps from underflowing, so
    // a huge length cannot overflow at + 12 + length.
    if (length > file.size() - at - 12) {
      ADD_FAILURE() << "chunk runs past the end of the file";
      return png;
    }
    std::string type(file.begin() + at + 4, file.begin() + at + 8);
    // The CRC covers the type and the data, not the length, hence the range from at + 4 of length
    // + 4 bytes.
    auto body = file.subspan(at + 4, length + 4);
    EXPECT_EQ(crc32(0, body.data(), static_cast<uInt>(body.size())),
              bigEndian(file, at + 8 + length))
        << "CRC of " << type;
    auto data = file.subspan(at + 8, length);
    png.chunks.push_back(type);
    // An IHDR of any other length leaves the header fields at -1, so pixels are never decoded.
    if (type == "IHDR" && length == 13) {
      png.width = bigEndian(data, 0);
      png.height = bigEndian(data, 4);
      png.depth = data[8];
      png.colourType = data[9];
      png.compression = data[10];
      png.filter = data[11];
      png.interlace = data[12];
    } else if (type == "IDAT") {
      compressed.insert(compressed.end(), data.begin(), data.end());
    }
    at += 12 + length;
  }
  // The loop stops once fewer than 12 bytes remain, so trailing bytes show up here as at != size.
  EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
  // Anything other than 8-bit RGBA without interlacing, or an image of zero width, returns with no
  // pixels, and the tests then fail on the pixel count.
  if (png.depth != 8 || png.colourType != 6 || png.interlace != 0 || png.width == 0) return png;

  // Four bytes per pixel, with a filter byte before each row. A 64-pixel-wide image has 257 bytes
  // per row, 16448 bytes in all, plus the spare byte.
  const size_t stride = size_t{png.width} * 4;
  Bytes raw((stride + 1) * png.height + 1);  // one spare byte shows data past the end
  uLongf rawSize = static_cast<uLongf>(raw.size());
  int status = uncompress(raw.data(), &rawSize, compressed.data(), compressed.size());
  // The data must fill every byte but the spare one. Data one byte too long fills the spare byte,
  // data longer still makes zlib report an error, and data that is too short gives a smaller
  // rawSize.
  if (status != Z_OK || rawSize != raw.size() - 1) {
    ADD_FAILURE() << "image data: zlib status " << status << ", " << rawSize << " bytes";
    return png;
  }
  // The row above the first row counts as all zeros.
  Bytes previous(stride, 0), row(stride);
  png.pixels.reserve(size_t{png.width} * png.height);
  for (std::uint32_t y = 0; y < png.height; ++y) {
    const unsigned char* line = raw.data() + y * (stride + 1);
    int kind = line[0];
    for (size_t i = 0; i < stride; ++i) {
      // Left and up-left are the same channel of the previous pixel, four bytes back, and count as
      // 0 for the first pixel of a row.
      int left = i >= 4 ? row[i - 4] : 0, up = previous[i], upLeft = i >= 4 ? previous[i - 4] : 0;
      int predicted = 0;
      switch (kind) {
        case 0:
          predicted = 0;
          break;
        case 1:
          predicted = left;
          break;
        case 2:
          predicted = up;
          break;
        case 3:
          // Integer division rounds the average down, which is how this filter predicts.
          predicted = (left + up) / 2;
          break;
        case 4:
          predicted = paeth(left, up, upLeft);
          break;
        default:
          ADD_FAILURE() << "row " << y << " has filter " << kind;
          return png;
      }
      // The cast makes the sum wrap modulo 256; for example a raw byte of 250 plus a prediction of
      // 10 gives 4.
      row[i] = static_cast<unsigned char>(line[1 + i] + predicted);
    }
    for (size_t i = 0; i < stride; i += 4)
      png.pixels.push_back({row[i], row[i + 1], row[i + 2], row[i + 3]});
    // After the swap, previous holds the row just decoded, and row's old bytes are overwritten on
    // the next pass.
    previous.swap(row);
  }
  return png;
}

struct ImageFile {
  const char* path;  // under the source tree
  std::uint32_t side;
};

// Each committed PNG with its expected side. The same list decides which files are compared with
// the generator's output.
constexpr ImageFile imageFiles[] = {
    {"desktop/assets/app.png", 1024},        {"desktop/assets/tray.png", 64},
    {"desktop/resources/icon-256.png", 256}, {"desktop/resources/icon-64.png", 64},
    {"desktop/resources/icon-48.png", 48},   {"desktop/resources/icon-32.png", 32},
    {"desktop/resources/icon-16.png", 16},
};

TEST(ImageFiles, AreSquareEightBitRgbaWithOnlyHeaderDataAndEnd) {
  for (const auto& image : imageFiles) {
    SCOPED_TRACE(image.path);
    Png png = decode(readFile(source / image.path));
    EXPECT_EQ(png.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(png.width, image.side);
    EXPECT_EQ(png.height, image.side);
    EXPECT_EQ(png.depth, 8);
    EXPECT_EQ(png.colourType, 6);
    EXPECT_EQ(png.compression, 0);
    EXPECT_EQ(png.filter, 0);
    EXPECT_EQ(png.interlace, 0);
    EXPECT_EQ(png.pixels.size(), size_t{image.side} * image.side);
  }
}

TEST(ImageFiles, CompiledInBytesAreTheFilesUntouched) {
  // std::ranges::equal also compares the lengths, so a truncated or padded compiled-in array
  // fails.
  EXPECT_TRUE(std::ranges::equal(assets::appImage, readFile(source / "desktop/assets/app.png")));
  EXPECT_TRUE(std::ranges::equal(assets::trayImage, readFile(source / "desktop/assets/tray.png")));
}

// Committed images must be exactly what the generator draws, so that nobody edits one by hand
// or changes the generator without regenerating.
TEST(ImageFiles, MatchWhatTheGeneratorMakes) {
  // mkdtemp replaces the XXXXXX in place, so the string becomes the new directory's name.
  std::string pattern = (fs::temp_directory_path() / "vesperlin-images-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path out = pattern;
  // The paths are put in single quotes for the shell, and the script writes its files under the
  // temporary root.
  std::string command =
      "python3 '" + (source / "tools/gen_images.py").string() + "' --root '" + out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // The icon file is compared along with every PNG.
  std::vector<std::string> paths = {"desktop/resources/vesperlin.ico"};
  for (const auto& image : imageFiles) paths.emplace_back(image.path);
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    Bytes made = readFile(out / path);
    // An empty result means the generator did not write the file, and this check keeps it from
    // matching a source file that is missing too.
    EXPECT_FALSE(made.empty());
    EXPECT_TRUE(made == readFile(source / path)) << "regenerate with tools/gen_images.py";
  }
  fs::remove_all(out);
}

struct Sample {
  std::uint32_t x, y;
  Rgba expected;
  const char* what;
};

// On the 1024-pixel image, the corner rounding leaves (59, 59) transparent and (60, 60) blue.
// Along row 512, column 511 is the last white pixel of the solid half and column 512 is blue.
TEST(AppImage, HasTheDesignAtSamplePoints) {
  static constexpr Sample samples[] = {
      {0, 0, clear, "top left corner"},
      {1023, 0, clear, "top right corner"},
      {0, 1023, clear, "bottom left corner"},
      {1023, 1023, clear, "bottom right corner"},
      {59, 59, clear, "just outside the rounding"},
      {60, 60, blue, "just inside the rounding"},
      {963, 963, blue, "just inside the opposite rounding"},
      {964, 964, clear, "just outside the opposite rounding"},
      {0, 512, blue, "middle of the left side"},
      {512, 0, blue, "middle of the top side"},
      {300, 512, white, "left of centre"},
      {511, 512, white, "last pixel of the solid half"},
      {512, 512, blue, "first pixel right of the centre line"},
      {600, 300, blue, "inside the ring"},
      {802, 512, white, "on the ring"},
      {600, 200, white, "on the ring above the half-disc"},
      {512, 184, white, "top of the disc"},
      {512, 183, blue, "above the disc"},
      {511, 244, white, "solid half above the half-disc's tip"},
      {512, 244, white, "ring above the half-disc's tip"},
      {512, 245, blue, "tip of the half-disc"},
  };
  Png png = decode(assets::appImage);
  ASSERT_EQ(png.pixels.size(), 1024u * 1024u);
  for (const auto& s : samples) EXPECT_EQ(png.at(s.x, s.y), s.expected) << s.what;
}

struct Run {
  std::uint32_t length;
  Rgba colour;
};

void PrintTo(const Run& run, std::ostream* os) {
  *os << run.length << " x ";
  PrintTo(run.colour, os);
}

// Run-length encodes one row, starting a new run whenever the colour changes from the pixel
// before.
std::vector<Run> runsAlongRow(const Png& png, std::uint32_t y) {
  std::vector<Run> runs;
  for (std::uint32_t x = 0; x < png.width; ++x) {
    if (runs.empty() || runs.back().colour != png.at(x, y)) runs.push_back({0, png.at(x, y)});
    ++runs.back().length;
  }
  return runs;
}

// Matches a Run by both its length and its colour.
MATCHER_P2(IsRun, length, colour, "") { return arg.length == length && arg.colour == colour; }

// The row just below the centre crosses every outline at its true radius.
TEST(AppImage, MiddleRowShowsDiscRingAndHalfDisc) {
  Png png = decode(assets::appImage);
  ASSERT_EQ(png.pixels.size(), 1024u * 1024u);
  // The runs add up to 1024: white covers columns 184 to 511, blue 512 to 778 and the white ring
  // 779 to 839.
  EXPECT_THAT(runsAlongRow(png, 512),
              testing::ElementsAre(IsRun(184u, blue), IsRun(328u, white), IsRun(267u, blue),
                                   IsRun(61u, white), IsRun(184u, blue)));
}

// On the 64-pixel glyph, row 32 has the solid half at columns 11 to 31, hollow at 32 to 49 and
// outline at 50 to 52; the runs add up to 64.
TEST(TrayImage, HasTheGlyphAtSamplePoints) {
  static constexpr Sample samples[] = {
      {0, 0, clear, "corner"},
      {10, 32, clear, "left margin"},
      {11, 32, black, "left edge of the disc"},
      {20, 32, black, "solid left half"},
      {31, 32, black, "last pixel of the solid half"},
      {32, 32, clear, "first pixel of the hollow half"},
      {44, 32, clear, "hollow right half"},
      {49, 32, clear, "just inside the outline"},
      {50, 32, black, "on the outline"},
      {52, 32, black, "right edge of the disc"},
      {53, 32, clear, "right margin"},
      {32, 10, clear, "top margin"},
      {32, 11, black, "top of the outline"},
      {32, 13, black, "inner edge of the outline at the top"},
      {32, 14, clear, "inside the outline at the top"},
      {31, 14, black, "solid half at the same height"},
      {32, 53, clear, "bottom margin"},
  };
  Png png = decode(assets::trayImage);
  ASSERT_EQ(png.pixels.size(), 64u * 64u);
  for (const auto& s : samples) EXPECT_EQ(png.at(s.x, s.y), s.expected) << s.what;
  EXPECT_THAT(runsAlongRow(png, 32),
              testing::ElementsAre(IsRun(11u, clear), IsRun(21u, black), IsRun(18u, clear),
                                   IsRun(3u, black), IsRun(11u, clear)));
}

// The set of colours seen must equal the allowed set exactly: no blended or stray values, and
// every allowed colour present at least once.
TEST(HardEdgedImages, UseOnlyTheirAllowedPixelValues) {
  struct Case {
    const char* name;
    std::span<const unsigned char> file;
    std::set<Rgba> allowed;
  };
  const Case cases[] = {{"app", assets::appImage, {clear, blue, white}},
                        {"tray", assets::trayImage, {clear, black}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Png png = decode(c.file);
    ASSERT_FALSE(png.pixels.empty());
    std::set<Rgba> seen(png.pixels.begin(), png.pixels.end());
    EXPECT_EQ(seen, c.allowed);
  }
}

// The samples are placed at fractions of the side, for example (5, 8) white and (9, 8) blue at 16
// pixels. Unlike the hard-edged images, the icons must contain both partly transparent pixels and
// opaque blended ones.
TEST(IconImages, ShowTheDesignWithSmoothedEdges) {
  for (std::uint32_t side : {256u, 64u, 48u, 32u, 16u}) {
    SCOPED_TRACE(side);
    Png png =
        decode(readFile(source / ("desktop/resources/icon-" + std::to_string(side) + ".png")));
    ASSERT_EQ(png.pixels.size(), size_t{side} * side);
    // At 16 pixels the rounding only just reaches into the corner pixel.
    EXPECT_LT(png.at(0, 0).a, 16);
    EXPECT_LT(png.at(side - 1, side - 1).a, 16);
    EXPECT_EQ(png.at(side / 2, 0), blue);
    EXPECT_EQ(png.at(side * 5 / 16, side / 2), white) << "solid half";
    EXPECT_EQ(png.at(side * 9 / 16, side / 2), blue) << "half-disc";
    bool partlyTransparent =
        std::ranges::any_of(png.pixels, [](Rgba p) { return p.a > 0 && p.a < 255; });
    bool blended = std::ranges::any_of(
        png.pixels, [](Rgba p) { return p.a == 255 && p != blue && p != white; });
    EXPECT_TRUE(partlyTransparent) << "rounded corners";
    EXPECT_TRUE(blended) << "outlines of the disc and the half-disc";
    // Every fully transparent pixel must carry zero colour channels.
    EXPECT_TRUE(std::ranges::none_of(png.pixels, [](Rgba p) { return p.a == 0 && p != clear; }))
        << "transparent pixels carry no colour";
  }
}

// The icon file that the resource compiler turns into the icon group: five PNG entries,
// largest first, each the committed icon PNG.
TEST(IconFile, HoldsTheFiveIconsLargestFirst) {
  // The layout is a 6-byte header (reserved 0, type 1, count), then one 16-byte directory entry
  // per image, then the image data.
  Bytes ico = readFile(source / "desktop/resources/vesperlin.ico");
  ASSERT_GE(ico.size(), 6u + 5 * 16);
  // Both helpers read little-endian, unlike the big-endian PNG fields.
  auto word = [&](size_t at) { return ico[at] | ico[at + 1] << 8; };
  auto dword = [&](size_t at) {
    return std::uint32_t(word(at)) | std::uint32_t(word(at + 2)) << 16;
  };
  EXPECT_EQ(word(0), 0);
  EXPECT_EQ(word(2), 1);
  ASSERT_EQ(word(4), 5);
  size_t expectedOffset = 6 + 5 * 16;
  const std::uint32_t sides[] = {256, 64, 48, 32, 16};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(sides[i]);
    size_t entry = 6 + i * 16;
    // A side of 256 does not fit in a byte and is stored as 0, hence the % 256.
    EXPECT_EQ(ico[entry], sides[i] % 256);
    EXPECT_EQ(ico[entry + 1], sides[i] % 256);
    EXPECT_EQ(ico[entry + 2], 0);  // colour count
    EXPECT_EQ(ico[entry + 3], 0);
    EXPECT_EQ(word(entry + 4), 1);   // planes
    EXPECT_EQ(word(entry + 6), 32);  // bits per pixel
    std::uint32_t size = dword(entry + 8), offset = dword(entry + 12);
    // Each image must start where the previous one ended, the first right after the directory, at
    // 86.
    EXPECT_EQ(offset, expectedOffset);
    ASSERT_LE(size_t{offset} + size, ico.size());
    Bytes png = readFile(source / ("desktop/resources/icon-" + std::to_string(sides[i]) + ".png"));
    EXPECT_TRUE(
        std::equal(png.begin(), png.end(), ico.begin() + offset, ico.begin() + offset + size) &&
        png.size() == size);
    expectedOffset = size_t{offset} + size;
  }
  // The last image ends exactly at the end of the file, so there are no gaps and no trailing
  // bytes.
  EXPECT_EQ(expectedOffset, ico.size());
}

}  // namespace
