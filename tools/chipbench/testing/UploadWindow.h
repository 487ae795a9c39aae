// The command window (kelofw-cli --window) that the chip bench's upload tests
// and its benchmark use: the fastest one. The uploader keeps at most 32 loads
// and 3 reads of a page in flight, which leaves a byte of room in the chip's
// receiver at every adapter latency.
#pragma once

namespace chipbench::testing {

inline constexpr int kUploadCommandWindow = 32;

}  // namespace chipbench::testing
