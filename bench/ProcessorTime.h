#pragma once

#include <sys/resource.h>

namespace bench {

// Processor seconds of the whole process (with Mesa's rasteriser threads, where GL is drawn in
// software), or of the calling thread alone (RUSAGE_THREAD).
inline double processorSeconds(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace bench
