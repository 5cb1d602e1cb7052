#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The server's side of request signing: how a query is read back, how its entries sort and what digest
// it must carry. Written apart from the client's signer on purpose, so that tests can hold one against
// the other.
namespace standin {

// Orders two UTF-8 texts the way the platform's numeric-aware comparison does without locale and case
// folding: characters by code point, except that runs of decimal digits met at the same place compare by
// numeric value. Returns a negative number, 0 or a positive number. Runs of equal value that differ only
// by leading zeros compare equal.
int compareNumericAware(std::string_view a, std::string_view b);
inline bool numericAwareLess(std::string_view a, std::string_view b) {
  return compareNumericAware(a, b) < 0;
}

// The one encoding a value may have in the address: UTF-8 bytes, the letters, digits, "-", ".", "_" and
// "~" as they are, every other byte as "%" and two upper-case hex digits.
std::string percentEncode(std::string_view value);
// Undoes any percent-encoding, upper- or lower-case; nullopt for a "%" without two hex digits after it.
std::optional<std::string> percentDecode(std::string_view raw);
bool isValidUtf8(std::string_view text);

std::string md5UpperHex(std::string_view text);

struct QueryEntry {
  std::string key;       // as written
  std::string rawValue;  // as written, still encoded
  std::string value;     // decoded
};

struct ParsedQuery {
  std::vector<QueryEntry> entries;  // in the order of the address
  std::string error;                // why the query cannot be read; empty when it can
  bool ok() const { return error.empty(); }
};

// Splits a raw query ("a=1&b=%E4%B8%AD") into its entries. A query that cannot be read at all (an entry
// without "=", an empty or repeated key, a broken escape, bytes that are not UTF-8) gives an error.
ParsedQuery parseQuery(std::string_view raw);

// Entries other than "sign" as "key=value" with decoded values, sorted, joined by "&".
std::string signingQuery(const std::vector<QueryEntry>& entries);
// The signature a client must send for these entries.
std::string expectedSignature(const std::vector<QueryEntry>& entries, std::string_view signingKey);

// Every check a signed request must pass, in the form the client must build it; the empty text when it
// passes, otherwise a short reason for the record.
std::string checkSignedRequest(const std::vector<QueryEntry>& entries, std::string_view signingKey);

}  // namespace standin
