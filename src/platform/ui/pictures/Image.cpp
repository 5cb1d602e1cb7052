/*
 * Makes images from named resources, encoded bytes, files, surfaces and plain colours, and derives
 * changed copies of them. Encoded bytes are identified by their first bytes and measured from
 * their header before a decoder is called, and the Cairo surface that comes out is handed to an
 * Image. named tries candidate files in turn and caches the outcome, misses included, under the
 * registry's mutex. Each Image with pixels owns one Cairo reference to its surface, so copies
 * share pixels and differ only in settings such as caps and rendering mode.
 */
#include "platform/ui/pictures/Image.h"

#include <librsvg/rsvg.h>
#include "platform/base/Bundle.h"
#include "platform/base/LateLibrary.h"
#include "platform/base/Log.h"
#include "platform/base/value.h"
#include "platform/ui/pictures/JpegDecoder.h"
#include "platform/ui/pictures/PngDecoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace ui {

namespace {

// The mutex guards both the directory and the cache. Keys are names exactly as asked for, so
// "icon" and "icon.png" are separate entries even when they lead to the same file.
struct Registry {
  std::mutex mutex;
  std::string directory = (base::Bundle::defaultResourceDirectory() / "images").string();
  std::map<std::string, std::shared_ptr<Image>> cache;
};

Registry& registry() {
  static Registry r;
  return r;
}

bool hasExtension(const std::string& name) {
  auto slash = name.rfind('/');
  auto dot = name.rfind('.');
  // A dot counts only after the last slash: "v1.2/icon" has no extension, "icon.png" has one.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// "icon@2x.png" is drawn at two pixels per point.
double scaleOfFile(const std::string& path) {
  // The stem drops the extension, leaving "icon@2x" to be tested by its last three characters.
  std::string stem = std::filesystem::path(path).stem().string();
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) return 2;
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) return 3;
  return 1;
}

cairo_surface_t* decodePicture(std::string_view bytes);

// Our own bitmaps, decoded as pictures from outside are; an installed one may be a link to its file.
cairo_surface_t* loadRaster(const std::string& path) {
  std::error_code ec;
  // Links are resolved here because bytesOfFile refuses a path that is itself a link. A missing
  // file sets `ec` and ends as null.
  const auto file = std::filesystem::canonical(path, ec);
  auto bytes = ec ? std::nullopt : Image::bytesOfFile(file.string());
  return bytes ? decodePicture(*bytes) : nullptr;
}

// Our SVG images are rasterised once at this many pixels per point, the scale pictures are painted at.
constexpr double kSvgScale = 2;

// librsvg and what it brings (an XML parser, ICU) cost about a third of the libraries' loading at start,
// so it is opened when first needed; the program begins that on a thread of its own at its start.
base::LateLibrary& svgLibrary() {
  // Never destroyed: pictures may be drawn until the very end.
  static auto* library = new base::LateLibrary(
      "librsvg-2.so.2", {"rsvg_handle_new_from_file", "rsvg_handle_get_intrinsic_size_in_pixels",
                         "rsvg_handle_get_intrinsic_dimensions", "rsvg_handle_render_document"});
  return *library;
}

// The types are taken from librsvg's own declarations, so a call through a pointer is checked like
// a direct one.
struct SvgFunctions {
  decltype(&rsvg_handle_new_from_file) newFromFile;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsicSize;
  decltype(&rsvg_handle_get_intrinsic_dimensions) intrinsicDimensions;
  decltype(&rsvg_handle_render_document) renderDocument;
};

// Null, said once, when the library cannot be had: every SVG image is then missing, as a broken file is.
const SvgFunctions* svgFunctions() {
  static const SvgFunctions* const functions = []() -> const SvgFunctions* {
    auto& library = svgLibrary();
    if (!library.waitOrSay(base::logWarning, "images drawn as SVG cannot be shown")) return nullptr;
    // The numbers are places in svgLibrary's list of names; both orders must change together, or a
    // function would be called through another's type.
    return new SvgFunctions{library.as<decltype(&rsvg_handle_new_from_file)>(0),
                            library.as<decltype(&rsvg_handle_get_intrinsic_size_in_pixels)>(1),
                            library.as<decltype(&rsvg_handle_get_intrinsic_dimensions)>(2),
                            library.as<decltype(&rsvg_handle_render_document)>(3)};
  }();
  return functions;
}

// Returns a surface the caller owns, or null; `points` is written only on success.
cairo_surface_t* loadSvg(const std::string& path, Size* points) {
  const SvgFunctions* svg = svgFunctions();
  if (!svg) return nullptr;
  RsvgHandle* handle = svg->newFromFile(path.c_str(), nullptr);
  if (!handle) return nullptr;
  gdouble w = 0, h = 0;
  // Fails for a drawing whose width and height cannot be turned into pixels by themselves. The
  // view box then serves as the size: one of 24 × 24 gives 24 × 24 points, painted on 48 × 48
  // pixels.
  if (!svg->intrinsicSize(handle, &w, &h)) {
    RsvgRectangle viewBox;
    gboolean hasViewBox = FALSE;
    svg->intrinsicDimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
    if (hasViewBox) {
      w = viewBox.width;
      h = viewBox.height;
    }
  }
  // Neither source gave a usable size, so there is nothing to paint on.
  if (w <= 0 || h <= 0) {
    g_object_unref(handle);
    return nullptr;
  }
  // Rounded up so that no part is cut off, while the viewport and the reported size stay exact:
  // 10.3 points are 20.6 pixels, drawn on a surface of 21.
  int pw = static_cast<int>(std::ceil(w * kSvgScale));
  int ph = static_cast<int>(std::ceil(h * kSvgScale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, w * kSvgScale, h * kSvgScale};
  bool ok = svg->renderDocument(handle, cr, &viewport, nullptr);
  cairo_destroy(cr);
  g_object_unref(handle);
  if (!ok) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  *points = {w, h};
  return surface;
}

std::vector<std::string> candidates(const std::string& directory, const std::string& name) {
  std::string base = directory + "/" + name;
  if (hasExtension(name)) {
    // hasExtension has found a dot after the last slash, so this one is in the name and not in the
    // directory.
    auto dot = base.rfind('.');
    // Our own images are drawn as SVG; a screen that names the bitmap gets the drawing of that name.
    return {base, base.substr(0, dot) + "@2x" + base.substr(dot), base.substr(0, dot) + ".svg"};
  }
  // The order is the preference: the drawing first, then a double-size bitmap before a single-size
  // one, PNG before JPEG.
  return {base + ".svg", base + "@2x.png", base + ".png", base + "@2x.jpg", base + ".jpg"};
}

}  // namespace

Image::~Image() {
  if (surface_) cairo_surface_destroy(surface_);
}

std::shared_ptr<Image> Image::namedIfExists(const std::string& name) {
  auto image = named(name);
  // named always returns an object, so a miss shows only as a placeholder.
  return image->isPlaceholder() ? nullptr : image;
}

bool Image::hasNamed(const std::string& name) {
  return !named(name)->isPlaceholder();
}

std::shared_ptr<Image> Image::named(const std::string& name) {
  Registry& r = registry();
  std::string directory;
  {
    // Held only to look in the cache and copy the directory; reading and decoding run unlocked, so
    // a slow picture does not hold up other threads.
    std::lock_guard lock(r.mutex);
    auto it = r.cache.find(name);
    if (it != r.cache.end()) return it->second;
    directory = r.directory;
  }
  std::shared_ptr<Image> image(new Image());
  image->name_ = name;
  if (!name.empty()) {
    for (const auto& path : candidates(directory, name)) {
      std::error_code ec;
      // Follows links, so an installed link to a bitmap counts as a file; with `ec` an unreadable
      // path is skipped instead of throwing.
      if (!std::filesystem::is_regular_file(path, ec)) continue;
      if (path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0) {
        Size points;
        if (cairo_surface_t* s = loadSvg(path, &points)) {
          image->surface_ = s;
          image->size_ = points;
          image->scale_ = kSvgScale;
        }
      } else if (cairo_surface_t* s = loadRaster(path)) {
        double scale = scaleOfFile(path);
        image->surface_ = s;
        image->scale_ = scale;
        // Size is in points: a bitmap 64 pixels wide is 32 points wide at scale 2.
        image->size_ = {cairo_image_surface_get_width(s) / scale, cairo_image_surface_get_height(s) / scale};
      }
      // A file that exists but cannot be decoded does not end the search; the next candidate gets
      // its turn.
      if (image->surface_) break;
    }
  }
  std::lock_guard lock(r.mutex);
  // If another thread cached the name meanwhile, emplace keeps that image and both callers share
  // it. A miss is stored too, so a file added later is found only after the cache is cleared.
  return r.cache.emplace(name, image).first->second;
}

// Reads the header alone and decodes no pixels; anything but a PNG or JPEG with a readable size
// gives nothing.
std::optional<std::pair<int, int>> Image::pixelSizeOfData(std::string_view bytes) {
  // Goes through unsigned char because plain char may be signed, and 0xFF would then turn into a
  // huge number when widened.
  const auto byte = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])); };
  const auto be16 = [&](size_t at) { return static_cast<long>(byte(at) << 8 | byte(at + 1)); };
  const auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
  if (bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) {
    // The first chunk is the header: width and height as 31-bit numbers.
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
    const long width = be32(16), height = be32(20);
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) return std::nullopt;
    return std::pair<int, int>(static_cast<int>(width), static_cast<int>(height));
  }
  if (!bytes.starts_with(std::string_view("\xff\xd8", 2))) return std::nullopt;
  // JPEG: segments one after another until a start of frame, which holds height then width.
  size_t at = 2;
  // Four bytes are the marker and the segment's length. A file cut short leaves the loop and gives
  // nothing.
  while (at + 4 <= bytes.size()) {
    if (byte(at) != 0xFF) return std::nullopt;
    const unsigned marker = byte(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame
    // Markers C0 to CF start a frame, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // coding settings).
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Marker, length and one byte of sample precision come first, so the height is at 5 and the
      // width at 7, ending at 9.
      if (at + 9 > bytes.size()) return std::nullopt;
      const long height = be16(at + 5), width = be16(at + 7);
      if (width <= 0 || height <= 0) return std::nullopt;
      return std::pair<int, int>(static_cast<int>(width), static_cast<int>(height));
    }
    // The length counts its own two bytes but not the marker's: 16 moves on by 18. Even a length
    // of 0 advances by 2, so the loop ends.
    at += 2 + static_cast<size_t>(be16(at + 2));
  }
  return std::nullopt;
}

namespace {

// "png" or "jpeg" by the first bytes, whatever a name says; null for anything else.
const char* pictureKindOf(std::string_view bytes) {
  static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static constexpr unsigned char kJpeg[] = {0xFF, 0xD8, 0xFF};
  auto startsWith = [&](const unsigned char* magic, std::size_t n) {
    // The length is compared first, so a text shorter than the signature is never read past its
    // end.
    return bytes.size() >= n &&
           std::equal(magic, magic + n, reinterpret_cast<const unsigned char*>(bytes.data()));
  };
  return startsWith(kPng, sizeof kPng) ? "png" : startsWith(kJpeg, sizeof kJpeg) ? "jpeg" : nullptr;
}

bool withinPictureBounds(long long width, long long height) {
  // The sides arrive as 64-bit numbers, so the product of two int sides cannot overflow before it
  // is compared.
  return width > 0 && height > 0 && width <= Image::kMaxSide && height <= Image::kMaxSide &&
         width * height <= Image::kMaxPixels;
}

// The picture at its own size, by the kind its first bytes say; null past the bounds or for any other kind.
cairo_surface_t* decodePicture(std::string_view bytes) {
  const char* type = pictureKindOf(bytes);
  if (!type) return nullptr;
  const auto pixels = Image::pixelSizeOfData(bytes);
  // Checked on the header's numbers, so a small file that declares an enormous picture is refused
  // before any decoding.
  if (!pixels || !withinPictureBounds(pixels->first, pixels->second)) return nullptr;
  if (std::string_view(type) == "jpeg") return decodeJpeg(bytes, Image::kMaxSide, Image::kMaxPixels);
  return decodePng(bytes, Image::kMaxSide, Image::kMaxPixels);
}

// A new surface of `width` × `height` pixels with the picture scaled into it, averaged over the pixels
// each one covers.
cairo_surface_t* scaledSurface(cairo_surface_t* source, int width, int height) {
  const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
  // Returns a new reference instead of a copy, so the caller releases the source and the result
  // separately in either case.
  if (w == width && h == height) return cairo_surface_reference(source);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo reports failure through the surface's status and does not return null, and the failed
  // surface is still released.
  if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(out);
    return nullptr;
  }
  cairo_t* cr = cairo_create(out);
  // Each axis has its own factor, so rounding in the target's sides leaves no uncovered strip.
  cairo_scale(cr, static_cast<double>(width) / w, static_cast<double>(height) / h);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // Writes the scaled pixels with their alpha in place of what is there, without blending.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return out;
}

std::shared_ptr<Image> adopted(cairo_surface_t* surface, double scale) {
  auto image = Image::fromSurface(surface, scale);
  // fromSurface has taken its own reference, so the caller's is given up here, also when no image
  // came of it.
  if (surface) cairo_surface_destroy(surface);
  return image;
}

}  // namespace

std::shared_ptr<Image> Image::fromData(std::string_view bytes, double scale) {
  if (scale <= 0) return nullptr;
  // Not through the pixbuf loader: fed in pieces, it paints a JPEG again for every scan, and a PNG goes
  // through its module and a second pass.
  return adopted(decodePicture(bytes), scale);
}

std::shared_ptr<Image> Image::thumbnailFromData(std::string_view bytes, int side, double scale) {
  const char* type = pictureKindOf(bytes);
  if (!type || scale <= 0 || side <= 0) return nullptr;
  const auto pixels = pixelSizeOfData(bytes);
  if (!pixels || !withinPictureBounds(pixels->first, pixels->second)) return nullptr;
  const auto [width, height] = *pixels;
  const int shorter = std::min(width, height);
  // A picture whose shorter side already fits is decoded at its own size and never enlarged.
  if (shorter <= side) return fromData(bytes, scale);
  // The shorter side becomes `side` and the longer one follows: 4000 × 3000 for 150 has a factor
  // of 0.05 and gives 200 × 150. The floor of 1 below guards the rounding.
  const double factor = static_cast<double>(side) / shorter;
  const int targetWidth = std::max(1, static_cast<int>(std::lround(width * factor)));
  const int targetHeight = std::max(1, static_cast<int>(std::lround(height * factor)));
  cairo_surface_t* decoded = nullptr;
  if (std::string_view(type) == "jpeg") {
    // libjpeg rounds a scaled side up, so each of these scales still covers the side asked for.
    int denominator = 1;
    while (denominator < 8 && shorter / (denominator * 2) >= side) denominator *= 2;
    // For a shorter side of 3000 and 150 asked, the denominator goes from 1 to 8, since 3000 / 8 =
    // 375 still covers 150. scaledSurface then does the rest from a far smaller bitmap than the
    // full one.
    decoded = decodeJpeg(bytes, kMaxSide, kMaxPixels, denominator);
  } else {
    decoded = decodePng(bytes, kMaxSide, kMaxPixels);
  }
  if (!decoded) return nullptr;
  cairo_surface_t* small = scaledSurface(decoded, targetWidth, targetHeight);
  // Released even if `small` is the same surface, because scaledSurface then added a reference of
  // its own.
  cairo_surface_destroy(decoded);
  return adopted(small, scale);
}

std::optional<std::string> Image::bytesOfFile(const std::string& path, std::uintmax_t limit) {
  std::error_code ec;
  // symlink_status does not follow links, so a link is refused along with directories, pipes and
  // devices; callers that accept links must resolve them first, as loadRaster does.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  // A file over kMaxFileBytes is refused whole, while `limit` only shortens the reading: a
  // 1000-byte file with a limit of 24 gives its first 24 bytes.
  if (ec || size > kMaxFileBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(std::min(size, limit)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Cut to what was really read, in case the file shrank after its size was taken.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
  auto bytes = bytesOfFile(path);
  return bytes ? fromData(*bytes) : nullptr;
}

std::shared_ptr<Image> Image::thumbnailWithContentsOfFile(const std::string& path, int side, double scale) {
  auto bytes = bytesOfFile(path);
  return bytes ? thumbnailFromData(*bytes, side, scale) : nullptr;
}

std::shared_ptr<Image> Image::fromSurface(cairo_surface_t* surface, double scale) {
  // Only image surfaces pass, because the size is worked out from their pixel width and height.
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE || scale <= 0) return nullptr;
  std::shared_ptr<Image> image(new Image());
  // Adds a reference and leaves the caller's alone, so the caller must still release its own.
  image->surface_ = cairo_surface_reference(surface);
  image->scale_ = scale;
  image->size_ = {cairo_image_surface_get_width(surface) / scale,
                  cairo_image_surface_get_height(surface) / scale};
  return image;
}

std::shared_ptr<Image> Image::filled(const Color& color, Size size, double scale) {
  // A negative size becomes 0 pixels, and one too large for an int is limited instead of
  // overflowing in the conversion.
  int pw = std::max(0, base::saturatedInt(std::ceil(size.width * scale)));
  int ph = std::max(0, base::saturatedInt(std::ceil(size.height * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto image = fromSurface(surface, scale);
  cairo_surface_destroy(surface);
  // fromSurface derives the size from whole pixels, so the asked size is put back: 10.3 points at
  // scale 2 take 21 pixels, which would read as 10.5.
  if (image) image->size_ = size;
  return image;
}

void Image::startLoadingSvgLibrary() {
  svgLibrary().startLoading();
}

void Image::setResourceDirectory(const std::string& path) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.directory = path;
  // Cache keys do not hold the directory, so old entries would hide the new directory's files.
  // Images already handed out live on with their holders.
  r.cache.clear();
}

std::string Image::resourceDirectory() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.directory;
}

void Image::clearCache() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.cache.clear();
}

// Samples a grid of pixels, sorts them into coarse colour bins and returns the average of the
// fullest bin, always opaque. `part` is in points; without it the whole picture is looked at.
std::optional<Color> Image::mostCommonColor(std::optional<Rect> part) const {
  // The loop reads each pixel as 32 bits with the alpha on top, which holds only for this format.
  if (surface_ == nullptr || cairo_image_surface_get_format(surface_) != CAIRO_FORMAT_ARGB32)
    return std::nullopt;
  // Cairo may still hold drawing back; the flush brings it into memory before the bytes are read
  // directly.
  cairo_surface_flush(surface_);
  const int width = cairo_image_surface_get_width(surface_);
  const int height = cairo_image_surface_get_height(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  if (width <= 0 || height <= 0 || data == nullptr) return std::nullopt;
  int left = 0, top = 0, right = width, bottom = height;
  if (part) {
    // Pixels per point on each axis, with a tiny least size against division by zero. Edges round
    // outwards: 10.2 to 20.4 points at 2 pixels per point cover pixels 20 to 41.
    const double px = width / std::max(size_.width, 1e-9), py = height / std::max(size_.height, 1e-9);
    left = std::clamp(static_cast<int>(std::floor(part->minX() * px)), 0, width);
    top = std::clamp(static_cast<int>(std::floor(part->minY() * py)), 0, height);
    // Using `left` as the lower bound keeps the range from turning negative; a part outside the
    // picture ends up empty and gives nothing.
    right = std::clamp(static_cast<int>(std::ceil(part->maxX() * px)), left, width);
    bottom = std::clamp(static_cast<int>(std::ceil(part->maxY() * py)), top, height);
  }
  if (right <= left || bottom <= top) return std::nullopt;
  constexpr int kSide = 64;
  // Bounds the work to at most 127 samples a side: 640 pixels are read every 10th, 100 pixels one
  // by one. Starting half a step in puts samples in the middle of their cells.
  const int stepX = std::max(1, (right - left) / kSide), stepY = std::max(1, (bottom - top) / kSide);
  // Colours fall into bins of 16 levels a channel; the fullest bin's pixels are averaged. A mean would
  // be pulled off the picture's own colour by its edges, shades and highlights.
  struct Bin {
    double red = 0, green = 0, blue = 0;
    int count = 0;
  };
  std::vector<Bin> bins(16 * 16 * 16);
  double alpha = 0;
  int count = 0;
  for (int y = top + stepY / 2; y < bottom; y += stepY) {
    // The stride is in bytes and may include padding, so the row is found before the cast to
    // 32-bit pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = left + stepX / 2; x < right; x += stepX) {
      const std::uint32_t v = row[x];
      const unsigned a = v >> 24;
      // Transparent samples count in this sum as well, for the test of the whole after the loop.
      alpha += a;
      ++count;
      // Mostly transparent pixels are the picture's outside, not its ground.
      if (a < 128) continue;
      // Premultiplied: divided by the alpha back to the colour.
      const double r = ((v >> 16) & 0xff) * 255.0 / a, g = ((v >> 8) & 0xff) * 255.0 / a,
                   b = (v & 0xff) * 255.0 / a;
      // Maps 0 to 255 onto 0 to 15, with the minimum catching a quotient above 255. A colour of
      // (200, 100, 30) has levels 12, 6 and 1 and goes to bin 12 × 256 + 6 × 16 + 1 = 3169.
      const auto level = [](double c) { return std::min(15, static_cast<int>(c) / 16); };
      Bin& bin = bins[static_cast<std::size_t>(level(r) * 256 + level(g) * 16 + level(b))];
      bin.red += r;
      bin.green += g;
      bin.blue += b;
      ++bin.count;
    }
  }
  // An average alpha below one half means the area is mainly see-through, so no colour is named
  // for it.
  if (count == 0 || alpha < 0.5 * 255 * count) return std::nullopt;
  // Between equally full bins the first wins, the one with the lowest red level, then green, then
  // blue.
  const Bin& most = *std::max_element(bins.begin(), bins.end(),
                                      [](const Bin& l, const Bin& r) { return l.count < r.count; });
  if (most.count == 0) return std::nullopt;
  return Color{most.red / (255.0 * most.count), most.green / (255.0 * most.count),
               most.blue / (255.0 * most.count), 1};
}

// The pixels are shared through a new reference, so a copy is cheap; whatever is drawn into the
// surface later shows in both.
std::shared_ptr<Image> Image::copy() const {
  std::shared_ptr<Image> image(new Image());
  image->surface_ = surface_ ? cairo_surface_reference(surface_) : nullptr;
  image->size_ = size_;
  image->scale_ = scale_;
  image->name_ = name_;
  image->capInsets_ = capInsets_;
  image->resizable_ = resizable_;
  image->renderingMode_ = renderingMode_;
  return image;
}

std::shared_ptr<Image> Image::resizableImageWithCapInsets(const EdgeInsets& caps) const {
  // Works on a copy because the receiver may be the cached image that other callers of named hold.
  auto image = copy();
  image->capInsets_ = caps;
  image->resizable_ = true;
  return image;
}

std::shared_ptr<Image> Image::stretchableImageWithLeftCapWidthTopCapHeight(int leftCapWidth,
                                                                           int topCapHeight) const {
  // The platform stretches the one column right of the left cap and the one row under the top cap.
  EdgeInsets caps;
  caps.left = leftCapWidth;
  caps.top = topCapHeight;
  // The right cap takes all but one column: a width of 21 with a left cap of 10 leaves 10. A cap
  // of 0 leaves both sides 0, so the whole width stretches; a cap wider than the image gives 0 on
  // the right.
  caps.right = leftCapWidth > 0 ? std::max(0.0, size_.width - leftCapWidth - 1) : 0;
  caps.bottom = topCapHeight > 0 ? std::max(0.0, size_.height - topCapHeight - 1) : 0;
  return resizableImageWithCapInsets(caps);
}

// `rect` is in points, `pixels` is the output's size. The part fills the whole output, so
// differing proportions stretch it.
std::shared_ptr<Image> Image::croppedImage(const Rect& rect, Size pixels) const {
  if (!surface_) return nullptr;
  // Clipped to the picture first; a rectangle that misses it leaves nothing to crop and gives
  // null.
  const Rect part = rect.intersection(Rect(0, 0, size_.width, size_.height));
  const int pw = static_cast<int>(std::lround(pixels.width));
  const int ph = static_cast<int>(std::lround(pixels.height));
  if (part.isEmpty() || pw <= 0 || ph <= 0 || pw > kMaxSide || ph > kMaxSide) return nullptr;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(out);
  // From points of this image to its pixels, then the part onto the whole output.
  cairo_scale(cr, pw / (part.width() * scale_), ph / (part.height() * scale_));
  // Cairo applies the later transform to points first, so the part's corner moves to the origin
  // and is then scaled. At scale 2, a 50 × 50 part at (10, 10) cut to 100 × 100 pixels shifts by
  // -20 and scales by 1.
  cairo_translate(cr, -part.x() * scale_, -part.y() * scale_);
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // Repeats the border pixels outwards; otherwise the filter would mix transparency into the edges
  // of a crop at the picture's rim.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Scale 1 makes the result's size in points equal to its pixels, whatever this image's scale is.
  auto image = fromSurface(out, 1.0);
  cairo_surface_destroy(out);
  return image;
}

std::shared_ptr<Image> Image::imageWithRenderingMode(RenderingMode mode) const {
  // Changes a copy for the same reason as the caps above; the pixels themselves stay as they are.
  auto image = copy();
  image->renderingMode_ = mode;
  return image;
}

}  // namespace ui
