// The command window (kelofw-cli --window) that the chip bench's upload tests
// and its benchmark use: the most load or read commands in flight that leave a
// byte of room in the chip's receiver at every adapter latency.
#pragma once

namespace chipbench::testing {

inline constexpr int kUploadCommandWindow = 4;

}  // namespace chipbench::testing
