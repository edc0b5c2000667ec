#pragma once

// The resident memory of this process at its peak, as the kernel counts it.

namespace his::test {

// The peak resident memory in KiB; with `restart`, the peak is first set back to what the process
// holds now, where the system allows it.
long residentPeakKib(bool restart);

} // namespace his::test
