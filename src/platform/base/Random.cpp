#include "platform/base/Random.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/base/Log.h"

namespace base {
namespace {

void fillFromGenerator(unsigned char* bytes, int count) {
  // A generator that cannot deliver would make identifiers guessable; going on is worse than stopping.
  if (RAND_bytes(bytes, count) != 1) {
    logError("the system's random generator failed");
    std::abort();
  }
}

// The generator is asked for a few kilobytes at a time: each call costs far more than the bytes, and a
// nonce of every request needs only a few dozen. Each thread has its own pool.
void fill(unsigned char* bytes, int count) {
  constexpr int kPoolSize = 4096;
  thread_local unsigned char pool[kPoolSize];
  thread_local int used = kPoolSize;
  while (count > 0) {
    if (used == kPoolSize) {
      fillFromGenerator(pool, kPoolSize);
      used = 0;
    }
    const int taken = std::min(count, kPoolSize - used);
    std::memcpy(bytes, pool + used, static_cast<std::size_t>(taken));
    // Bytes handed out are not kept.
    std::memset(pool + used, 0, static_cast<std::size_t>(taken));
    used += taken;
    bytes += taken;
    count -= taken;
  }
}

}  // namespace

std::string randomCapitals(int n) {
  std::string out;
  if (n <= 0) return out;
  out.reserve(static_cast<std::size_t>(n));
  // Bytes from 234 up are dropped: 234 is the largest multiple of 26 below 256, so every letter keeps
  // exactly nine byte values and none is favoured.
  constexpr unsigned kAccepted = 26 * 9;
  unsigned char buffer[64];
  while (out.size() < static_cast<std::size_t>(n)) {
    fill(buffer, sizeof buffer);
    for (unsigned char b : buffer) {
      if (b >= kAccepted) continue;
      out += static_cast<char>('A' + b % 26);
      if (out.size() == static_cast<std::size_t>(n)) break;
    }
  }
  return out;
}

std::uint32_t randomUInt32() {
  unsigned char b[4];
  fill(b, sizeof b);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

}  // namespace base
