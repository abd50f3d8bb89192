// Does nothing with its input: run beside a real target on another core, its rate is what this machine
// gives the fuzzer itself at that moment, so a slow target's rate can be told from a busy machine's.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
