#pragma once

#include <cstdint>
#include <string>

// Random values for identifiers and nonces, from the system's cryptographic generator.
namespace base {

// `n` capitals "A" to "Z", each equally likely; empty for n <= 0.
std::string randomCapitals(int n);
std::uint32_t randomUInt32();

}  // namespace base
