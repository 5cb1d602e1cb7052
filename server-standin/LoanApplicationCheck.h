#pragma once

#include <map>
#include <string>

namespace standin {

// The platform's server takes a loan application ("3001") only with every key of the applicant, the
// request and the one guarantee it names, each in its form, and nothing else besides the signing keys.
// Returns why an application is refused, or the empty text.
std::string checkLoanApplication(const std::map<std::string, std::string>& params);

}  // namespace standin
