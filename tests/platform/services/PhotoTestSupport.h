/*
 * Helpers that write generated test pictures to disk as PNG or JPEG and keep them in a temporary
 * folder that lives as long as its TempDir object.
 */
#pragma once

#include <cairo.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui/pictures/Image.h"
#include "platform/ui/pictures/ImageRepresentation.h"
#include "platform/ui/pictures/PictureTestSupport.h"

namespace phototest {

using picturetest::quarters;

inline void writePng(const std::filesystem::path& file, int width, int height) {
  cairo_surface_write_to_png(quarters(width, height)->surface(), file.c_str());
}

inline void writeJpeg(const std::filesystem::path& file, int width, int height) {
  // The stream is a temporary, so the file is flushed and closed by the time this function
  // returns.
  std::ofstream(file, std::ios::binary) << ui::ImageJPEGRepresentation(*quarters(width, height), 0.9);
}

// A fresh folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qinglan-photos-XXXXXX").string();
    // mkdtemp replaces the trailing X's in place, so it needs a writable buffer, and it creates
    // the folder itself.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // Passing an error code keeps remove_all from throwing file system errors out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the same folder while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace phototest
