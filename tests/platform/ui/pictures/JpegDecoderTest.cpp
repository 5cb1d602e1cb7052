/*
 * Builds JPEG files in memory and checks what decodeJpeg makes of them. Ordinary pictures come
 * from libjpeg through writeJpeg, while emptyScans puts a file together marker by marker, because
 * its subject is the number of scans and not the picture. The first test compares pixels through
 * expectPixbufsPixels; the others mostly look at whether a surface or null comes back for given
 * bounds, scan counts and damage. A surface the tests receive directly is theirs to destroy.
 */
#include "platform/ui/pictures/JpegDecoder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/ui/pictures/DecodedPixels.h"
#include "platform/ui/pictures/Image.h"

namespace ui {
namespace {

enum class Kind { baseline, progressive, gray, cmyk };

// A picture with a gradient, so that a wrong channel order or row shows, written by libjpeg.
std::string writeJpeg(Kind kind, int width, int height) {
  // The value-initialised structs start zeroed, and info.err has to be set before
  // jpeg_create_compress, which reports its own errors through it.
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer and zero size libjpeg allocates the output itself and grows it as needed.
  // The final pointer and length are settled by jpeg_finish_compress, so neither is read before
  // that.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = kind == Kind::gray ? 1 : kind == Kind::cmyk ? 4 : 3;
  info.in_color_space = kind == Kind::gray ? JCS_GRAYSCALE : kind == Kind::cmyk ? JCS_CMYK : JCS_RGB;
  // The defaults depend on in_color_space, so the colour space and component count are set first;
  // quality and progression then adjust those defaults and must follow.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  if (kind == Kind::progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width * info.input_components));
  while (info.next_scanline < info.image_height) {
    const unsigned y = info.next_scanline;
    for (int x = 0; x < width; ++x) {
      // For width 37, the third component (c = 2) at x = 1, y = 1 is 255 / 37 + 160 + 3 = 169.
      // Columns, rows and components each shift the value, and the modulo keeps it in a byte.
      for (int c = 0; c < info.input_components; ++c)
        row[static_cast<size_t>(x * info.input_components + c)] =
            static_cast<unsigned char>((x * 255 / width + c * 80 + y * 3) % 256);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The bytes are copied out before the buffer is freed; the length is passed because JPEG data
  // contains zero bytes.
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

TEST(JpegDecoderTest, DecodesEveryKindToThePixelsThePixbufLibraryGives) {
  // Neither 37 nor 21 is a multiple of 8, so the blocks at the right and bottom edges are only
  // partly picture and the decoder has to crop them.
  for (Kind kind : {Kind::baseline, Kind::progressive, Kind::gray, Kind::cmyk}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const std::string jpeg = writeJpeg(kind, 37, 21);
    expectPixbufsPixels(decodeJpeg(jpeg, Image::kMaxSide, Image::kMaxPixels), jpeg, "jpeg", 37, 21);
  }
}

// A progressive file of one grey component whose scans carry no data: a few bytes a scan, each scan a
// pass over the whole picture.
std::string emptyScans(int width, int height, int scans) {
  const auto segment = [](unsigned marker, const std::string& body) {
    // A JPEG segment's length counts its own two bytes but not the marker: the 6-byte scan header
    // below is written with length 8, high byte first.
    const size_t length = body.size() + 2;
    return std::string{'\xff', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xff)} +
           body;
  };
  const auto be16 = [](int v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xff)}; };
  std::string out = "\xff\xd8";
  out += segment(0xdb, std::string(1, '\0') + std::string(64, '\x01'));
  // Height goes before width in a frame header. The explicit length 4 keeps the trailing zero
  // byte, which a plain literal would lose.
  out += segment(0xc2, "\x08" + be16(height) + be16(width) + std::string("\x01\x01\x11\x00", 4));
  // Sixteen counts, one for each code length, then the symbols: one code of length 1, standing for
  // symbol 0.
  const std::string oneCode = std::string(1, '\x01') + std::string(15, '\0') + std::string(1, '\0');
  out += segment(0xc4, std::string(1, '\x00') + oneCode);
  for (int i = 0; i < scans; ++i) {
    // Each turn adds 14 bytes: marker 2, length 2, header 6 and data 4. The file grows by that
    // much per scan whatever the picture's size.
    out += segment(0xda, std::string("\x01\x01\x00\x00\x00\x00", 6));
    out += std::string(4, '\0');
  }
  return out + "\xff\xd9";
}

TEST(JpegDecoderTest, ProgressiveFilesOfTooManyScansAreRefused) {
  // The limit is inclusive: kMaxJpegScans scans still decode and one more does not.
  struct Case {
    int width, height, scans;
    bool decoded;
  } cases[] = {{64, 48, 10, true},
               {64, 48, kMaxJpegScans, true},
               {64, 48, kMaxJpegScans + 1, false},
               // Four kilobytes that would otherwise cost hundreds of passes over sixteen million pixels.
               {4000, 4000, 400, false}};
  for (const auto& c : cases) {
    cairo_surface_t* surface =
        decodeJpeg(emptyScans(c.width, c.height, c.scans), Image::kMaxSide, Image::kMaxPixels);
    EXPECT_EQ(surface != nullptr, c.decoded) << c.scans << " scans";
    if (surface) cairo_surface_destroy(surface);
  }
}

TEST(JpegDecoderTest, RefusesFilesCutShortOrBeyondTheBoundsAndKeepsCorruptData) {
  const std::string jpeg = writeJpeg(Kind::baseline, 64, 48);
  // The first start-of-scan marker separates the headers from the picture data, so the cuts below
  // can be aimed at either side.
  const size_t data = jpeg.find("\xff\xda");
  ASSERT_NE(data, std::string::npos);
  // Both bounds are inclusive. 64 by 48 is 3072 pixels: a side of 64 and 3072 pixels pass, while
  // 63 or 3071 refuse the same file.
  struct Case {
    const char* what;
    std::string bytes;
    int maxSide;
    long long maxPixels;
    bool decoded;
  } cases[] = {
      {"whole", jpeg, 64, 64 * 48, true},
      {"wider than the side", jpeg, 63, Image::kMaxPixels, false},
      {"more pixels than allowed", jpeg, Image::kMaxSide, 64 * 48 - 1, false},
      {"cut in the picture data", jpeg.substr(0, data + (jpeg.size() - data) / 2), 64, 64 * 48, false},
      {"cut in the header", jpeg.substr(0, data / 2), 64, 64 * 48, false},
      {"no image", "\xff\xd8\xff\xd9", 64, 64 * 48, false},
      {"not a JPEG", "\x89PNG\r\n\x1a\n", 64, 64 * 48, false},
  };
  for (const auto& c : cases) {
    cairo_surface_t* surface = decodeJpeg(c.bytes, c.maxSide, c.maxPixels);
    EXPECT_EQ(surface != nullptr, c.decoded) << c.what;
    if (surface) cairo_surface_destroy(surface);
  }
  // Damaged picture data with the file's end intact is decoded as far as it makes sense.
  std::string damaged = jpeg;
  // The damage starts 40 bytes after the scan marker, leaving the headers and the scan's own
  // header alone, and stops 10 bytes before the end so the closing marker survives. That marker
  // separates this case from the file cut in its picture data, which is refused.
  for (size_t at = data + 40; at < damaged.size() - 10; at += 7) damaged[at] = '\x5a';
  cairo_surface_t* surface = decodeJpeg(damaged, 64, 64 * 48);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(surface), 64);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace ui
