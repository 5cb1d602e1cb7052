#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/GraphicsTypes.h"

namespace ui {

// An image: pixels in a Cairo surface, a size in points and a scale (pixels per point). Named images
// come from resources/images; an image whose file is missing is a placeholder that carries its name,
// so screens never crash on it and pictures show a labelled box.
class Image {
 public:
  enum class RenderingMode { automatic, alwaysOriginal, alwaysTemplate };

  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // "nav_back" loads NAME.svg, NAME@2x.png, NAME.png or NAME.jpg (in that order); a name with an
  // extension or a folder ("MBProgressHUD.bundle/error.png") is looked up as given first. Never null.
  static std::shared_ptr<Image> named(const std::string& name);
  // The named image, or null when no file of that name exists.
  static std::shared_ptr<Image> namedIfExists(const std::string& name);
  static bool hasNamed(const std::string& name);
  // The largest picture decoded: above either bound a picture counts as broken, since decoding it
  // would take gigabytes for a few bytes of header. Files larger than kMaxFileBytes are not read.
  static constexpr long long kMaxPixels = 16'000'000;
  static constexpr int kMaxSide = 8192;
  static constexpr std::uintmax_t kMaxFileBytes = 32u << 20;
  // Decodes PNG or JPEG bytes, recognised by their first bytes; anything else, a picture whose header
  // gives no size or one above the bounds gives null. Thread-safe.
  static std::shared_ptr<Image> fromData(std::string_view bytes, double scale = 1.0);
  // The width and height in pixels that PNG or JPEG bytes declare in their header, read without
  // decoding; nothing when the header gives none.
  static std::optional<std::pair<int, int>> pixelSizeOfData(std::string_view bytes);
  // The same for a regular file (a link is not followed); null for anything else.
  static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
  // A small copy of the picture of PNG or JPEG bytes: scaled down (never up) so that its shorter side is
  // `side` pixels, and decoded small (a JPEG at the smallest of its scales that still covers that side, a
  // PNG at that size), so an album of large photos costs the thumbnails' pixels, not the photos'. The same
  // kinds and bounds as fromData.
  static std::shared_ptr<Image> thumbnailFromData(std::string_view bytes, int side, double scale = 1.0);
  static std::shared_ptr<Image> thumbnailWithContentsOfFile(const std::string& path, int side,
                                                            double scale = 1.0);
  // The bytes of a regular file (a link is not followed) of at most kMaxFileBytes, or nothing; at most
  // `limit` of its first bytes when given (enough to read a header).
  static std::optional<std::string> bytesOfFile(const std::string& path,
                                                std::uintmax_t limit = kMaxFileBytes);
  // Takes a reference to an image surface; its pixel size divided by `scale` gives the size in points.
  static std::shared_ptr<Image> fromSurface(cairo_surface_t* surface, double scale = 1.0);
  // An image of `size` points filled with one colour.
  static std::shared_ptr<Image> filled(const Color& color, Size size, double scale = 1.0);

  // Folder of named images; resources/images by default. Changing it empties the cache.
  // Begins opening the library that draws SVG on a thread of its own, so that the first SVG image need
  // not wait for it; until then it is opened at that first image.
  static void startLoadingSvgLibrary();
  static void setResourceDirectory(const std::string& path);
  static std::string resourceDirectory();
  static void clearCache();

  Size size() const { return size_; }
  double scale() const { return scale_; }
  // ARGB32 pixels, premultiplied; null for a placeholder.
  cairo_surface_t* surface() const { return surface_; }
  bool isPlaceholder() const { return surface_ == nullptr; }
  // The name it was asked for by, when it is a named image.
  const std::string& name() const { return name_; }

  // Stretchable form: caps in points stay unstretched when the image is drawn larger.
  std::shared_ptr<Image> resizableImageWithCapInsets(const EdgeInsets& caps) const;
  std::shared_ptr<Image> stretchableImageWithLeftCapWidthTopCapHeight(int leftCapWidth,
                                                                      int topCapHeight) const;
  const EdgeInsets& capInsets() const { return capInsets_; }
  bool isResizable() const { return resizable_; }

  std::shared_ptr<Image> imageWithRenderingMode(RenderingMode mode) const;

  // The colour most of the picture shows inside `part` (in points; the whole picture where none), the
  // mean of its most common shade, transparent pixels left out; none where less than half of that part
  // is covered (an outline, a glyph) or for a placeholder. At most 4,096 pixels are read, evenly spread.
  std::optional<Color> mostCommonColor(std::optional<Rect> part = std::nullopt) const;

  // The part inside `rect` (in points of this image, clamped to it) redrawn into a new image of
  // `pixels` pixels at scale 1; null for a placeholder or an empty part.
  std::shared_ptr<Image> croppedImage(const Rect& rect, Size pixels) const;
  RenderingMode renderingMode() const { return renderingMode_; }

 private:
  Image() = default;
  std::shared_ptr<Image> copy() const;

  cairo_surface_t* surface_ = nullptr;
  Size size_;
  double scale_ = 1;
  std::string name_;
  EdgeInsets capInsets_;
  bool resizable_ = false;
  RenderingMode renderingMode_ = RenderingMode::automatic;
};

}  // namespace ui
