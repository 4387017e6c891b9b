#include "bench/cast_counter.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <atomic>
#include <cstddef>

namespace {
std::atomic<std::uint64_t> gCasts{0};

using CastFn = void* (*)(const void*, const abi::__class_type_info*, const abi::__class_type_info*,
                         std::ptrdiff_t);
CastFn Runtime() {
  static const CastFn fn = reinterpret_cast<CastFn>(dlsym(RTLD_NEXT, "__dynamic_cast"));
  return fn;
}
}  // namespace

namespace bench {
std::uint64_t CastCount() { return gCasts.load(std::memory_order_relaxed); }
}  // namespace bench

// Every dynamic_cast the compiler could not resolve statically calls this; the binary's own code
// binds to this definition, which counts and hands over to the runtime's.
extern "C" void* __dynamic_cast(const void* object, const abi::__class_type_info* from,
                                const abi::__class_type_info* to, std::ptrdiff_t hint) {
  gCasts.fetch_add(1, std::memory_order_relaxed);
  return Runtime()(object, from, to, hint);
}
