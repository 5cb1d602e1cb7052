/*
 * Derives a window run's application id from its data folder: both folders are brought to one
 * spelling and compared, and only a non-standard one is hashed into a suffix.
 */
#include "app/WindowIdentity.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace WindowIdentity {

namespace {

std::string absoluteFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
  // The fallback works on the text alone, so links stay unresolved.
  if (ec) path = std::filesystem::absolute(folder, ec).lexically_normal();
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// FNV-1a: the same id for the same folder in every build and run, which std::hash does not promise.
std::uint64_t stableHash(const std::string& text) {
  // Changing either constant, or the order of xor and multiply, changes the id of every
  // non-standard folder.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace

std::string applicationIdFor(const std::string& dataDir, const std::string& standardDataDir) {
  const std::string folder = absoluteFolder(dataDir);
  if (folder == absoluteFolder(standardDataDir)) return kApplicationId;
  // Sixteen zero-padded digits and the terminator.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(stableHash(folder)));
  return std::string(kApplicationId) + ".DataFolder_" + digits;
}

}  // namespace WindowIdentity
