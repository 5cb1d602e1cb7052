#pragma once

#include <cstddef>
#include <string>

namespace base {

// The C library's environment is not guarded against a change while another thread reads it: a library
// constructor that asks getenv while main sets a variable may read a freed block. So each program sets
// everything it sets in main, before its first thread (the loader's, the keyring's, the toolkit's), and
// every change goes through here, which says so where a later change slips in.

// How many threads the process has now (1 before the first is started); 0 when it cannot be told.
std::size_t threadCount();

// Sets `name` to `value` (only where it is unset, without `overwrite`); true when the variable now holds
// `value`. Set with another thread running, it is set all the same (the program's behaviour stays as
// it was) but said as an error naming the variable, and counted.
bool setEnvironment(const char* name, const std::string& value, bool overwrite = true);

// How many changes were made while another thread ran, since the start.
std::size_t lateEnvironmentChanges();

}  // namespace base
