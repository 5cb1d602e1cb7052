/*
 * Writes PNG files with libpng in many combinations of colour type, depth, interlacing and
 * transparency, and checks what decodePng makes of them. writePngOfKind turns a PngKind into
 * bytes: sampleOf supplies the values, the rows are packed by hand at the kind's depth, and
 * appendPngBytes collects the output in a string. One test hands the decoded surface and the same
 * bytes to expectPixbufsPixels, the other checks bounds, truncation and a broken checksum by
 * whether a surface comes back.
 */
#include "platform/ui/pictures/PngDecoder.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/pictures/DecodedPixels.h"
#include "platform/ui/pictures/Image.h"

namespace ui {
namespace {

// The flags default to false, so a table row names them only when it needs them.
struct PngKind {
  const char* name;
  int colour;  // PNG_COLOR_TYPE_*
  int depth;
  bool interlaced = false;
  bool transparentColour = false;  // a tRNS chunk: palette alphas, or one grey or RGB value
};

// The value of channel `c` of sample (x, y) at `depth` bits: a gradient that differs between
// channels and rows, so a wrong order, row or cut of 16 bits shows.
unsigned sampleOf(int x, int y, int c, int depth) {
  // The result stays between 0 and 2^depth - 1. At 8 bits, sample (1, 0) of channel 0 is 977 % 256
  // = 209 and (0, 1) is 133. At 16 bits the first of these is 977, whose high byte is 3 and low
  // byte 209, so taking the wrong half shows.
  const unsigned max = (1u << depth) - 1;
  return (static_cast<unsigned>(x) * 977u + static_cast<unsigned>(y) * 389u +
          static_cast<unsigned>(c) * 1231u) %
         (max + 1);
}

void appendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  // The pointer is the one given to png_set_write_fn, the caller's output string. libpng calls
  // this repeatedly with pieces of the file, so each is appended.
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// A picture of `kind`, written by libpng itself.
std::string writePngOfKind(const PngKind& kind, int width, int height) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error jumps back here, and the empty string returned is what the caller can check
  // for.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendPngBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), kind.depth,
               kind.colour, kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const int entries = 1 << kind.depth;
  std::vector<png_color> palette;
  std::vector<png_byte> alphas;
  if (kind.colour == PNG_COLOR_TYPE_PALETTE) {
    // The casts wrap modulo 256: entry 3 is (111, 222, 47), since 303 - 256 = 47. The channels
    // step at different rates, so a swapped order shows.
    for (int i = 0; i < entries; ++i)
      palette.push_back({static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11),
                         static_cast<png_byte>(i * 101)});
    png_set_PLTE(png, info, palette.data(), entries);
    // Odd entries get 127 more than the ramp, so neighbours differ strongly: with 16 entries,
    // entry 0 has alpha 0, entry 1 has 8 + 127 = 135 and entry 15 has 127 + 127 = 254.
    for (int i = 0; i < entries; ++i)
      alphas.push_back(static_cast<png_byte>(i * 255 / (entries - 1) / 2 + (i % 2) * 127));
  }
  png_color_16 transparent{};
  // At 8 bits the clear RGB colour is (0, 207, 158), from 1231 % 256 and 2462 % 256. For a palette
  // the alphas carry the transparency; for grey and RGB that list is empty and the single colour
  // does.
  if (kind.transparentColour) {
    // The value the gradient gives the first sample, so that one is clear.
    transparent.gray = static_cast<png_uint_16>(sampleOf(0, 0, 0, kind.depth));
    transparent.red = transparent.gray;
    transparent.green = static_cast<png_uint_16>(sampleOf(0, 0, 1, kind.depth));
    transparent.blue = static_cast<png_uint_16>(sampleOf(0, 0, 2, kind.depth));
    png_set_tRNS(png, info, alphas.empty() ? nullptr : alphas.data(), static_cast<int>(alphas.size()),
                 &transparent);
  }
  // This writes the header, palette and transparency chunks, so they must all be set by now.
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const int bits = channels * kind.depth;
  std::vector<std::vector<png_byte>> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    auto& row = rows[static_cast<size_t>(y)];
    // The bit count is rounded up to whole bytes: 37 one-bit samples take (37 + 7) / 8 = 5 bytes,
    // the last holding 5 samples. The zero fill matters because packed samples are OR-ed in.
    row.assign(static_cast<size_t>((width * bits + 7) / 8), 0);
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const unsigned v = sampleOf(x, y, c, kind.depth);
        const long bit = static_cast<long>(x) * bits + c * kind.depth;
        // PNG stores 16-bit samples high byte first, whatever the machine's order.
        if (kind.depth == 16) {
          row[static_cast<size_t>(bit / 8)] = static_cast<png_byte>(v >> 8);
          row[static_cast<size_t>(bit / 8 + 1)] = static_cast<png_byte>(v);
        } else {
          // The first sample goes into the highest bits. At depth 2, x = 5 starts at bit 10, so it
          // lands in byte 1 shifted by 8 - 2 - 2 = 4. Depths below 8 occur here with one channel
          // only, so no sample crosses a byte.
          row[static_cast<size_t>(bit / 8)] |= static_cast<png_byte>(v << (8 - kind.depth - bit % 8));
        }
      }
    }
  }
  // png_write_image takes all rows at once because interlacing goes over them several times. The
  // pointers aim into the row vectors, which must not be resized until it is done.
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PngDecoderTest, DecodesEveryKindToThePixelsThePixbufLibraryGives) {
  const PngKind kinds[] = {
      {"palette 1 bit", PNG_COLOR_TYPE_PALETTE, 1},
      {"palette 2 bits", PNG_COLOR_TYPE_PALETTE, 2},
      {"palette 4 bits, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true},
      {"palette 8 bits", PNG_COLOR_TYPE_PALETTE, 8},
      {"palette with alphas", PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {"palette with alphas, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
      {"grey 1 bit", PNG_COLOR_TYPE_GRAY, 1},
      {"grey 2 bits", PNG_COLOR_TYPE_GRAY, 2},
      {"grey 4 bits", PNG_COLOR_TYPE_GRAY, 4},
      {"grey 8 bits", PNG_COLOR_TYPE_GRAY, 8},
      {"grey 16 bits", PNG_COLOR_TYPE_GRAY, 16},
      {"grey with a clear value", PNG_COLOR_TYPE_GRAY, 8, false, true},
      {"grey 16 bits with a clear value", PNG_COLOR_TYPE_GRAY, 16, false, true},
      {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"grey and alpha 16 bits, interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true},
      {"RGB", PNG_COLOR_TYPE_RGB, 8},
      {"RGB 16 bits", PNG_COLOR_TYPE_RGB, 16},
      {"RGB with a clear colour", PNG_COLOR_TYPE_RGB, 8, false, true},
      {"RGB interlaced", PNG_COLOR_TYPE_RGB, 8, true},
      {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {"RGBA 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {"RGBA interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
  };
  for (const PngKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // Odd sides, so a row's last byte of packed samples and every pass of the interlacing are used.
    const std::string png = writePngOfKind(kind, 37, 21);
    ASSERT_FALSE(png.empty());
    expectPixbufsPixels(decodePng(png, Image::kMaxSide, Image::kMaxPixels), png, "png", 37, 21);
  }
}

TEST(PngDecoderTest, RefusesPicturesPastTheBoundsAndFilesCutShort) {
  const std::string rgba = writePngOfKind({"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8}, 40, 30);
  std::string badChecksum = rgba;
  // The offset is 8 bytes of signature, 4 of length, 4 of type and 13 of header data: 29 is the
  // first checksum byte. Flipping one bit leaves the header's values intact.
  badChecksum[29] ^= 0x01;  // the header chunk's checksum
  // The picture has 40 * 30 = 1200 pixels, so both bounds are met exactly in the first case and
  // missed by one in the next two. The closing chunk is 12 bytes long, so dropping 13 removes it
  // and the last checksum byte of the chunk before.
  struct Case {
    const char* name;
    std::string bytes;
    int maxSide;
    long long maxPixels;
    bool decoded;
  } cases[] = {
      {"within the bounds", rgba, 40, 1200, true},
      {"wider than the side", rgba, 39, 1200, false},
      {"more pixels than allowed", rgba, 40, 1199, false},
      {"cut in its pixels", rgba.substr(0, rgba.size() / 2), 40, 1200, false},
      {"cut before its last chunk's end", rgba.substr(0, rgba.size() - 13), 40, 1200, false},
      {"a header that does not match its checksum", badChecksum, 40, 1200, false},
      {"the signature alone", rgba.substr(0, 8), 40, 1200, false},
      {"nothing", "", 40, 1200, false},
  };
  for (const auto& c : cases) {
    cairo_surface_t* surface = decodePng(c.bytes, c.maxSide, c.maxPixels);
    EXPECT_EQ(surface != nullptr, c.decoded) << c.name;
    if (surface) cairo_surface_destroy(surface);
  }
}

}  // namespace
}  // namespace ui
