#pragma once
// Counts the dynamic_casts our code makes in the benchmark binary (the runtime's cast is wrapped
// once here), so frame benchmarks can show that no per-frame path casts.
#include <cstdint>

namespace bench {
std::uint64_t CastCount();
}
