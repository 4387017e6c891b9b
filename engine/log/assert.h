#pragma once
// Checks of parameters that only a programming error can get wrong (a layer index, a segment
// count written in code). Debug builds stop at the call with the message; release builds compile
// the check away. Values read from content are clamped and logged instead, never asserted.
#include <cstdlib>

#include "engine/log/log.h"

#ifdef NDEBUG
#define TORBAKK_ASSERT(condition, message) ((void)0)
#else
#define TORBAKK_ASSERT(condition, message)                                                               \
  do {                                                                                                   \
    if (!(condition)) {                                                                                  \
      ::engine::Log::Error("{}:{}: assertion '{}' failed: {}", __FILE__, __LINE__, #condition, message); \
      std::abort();                                                                                      \
    }                                                                                                    \
  } while (false)
#endif
