// The text benchmarks on their own; kit_bench includes the same part.
#include <benchmark/benchmark.h>

#include "platform/headless.h"
#include "platform/kit.h"

#include "kit_text_bench_part.inc"

BENCHMARK_MAIN();
