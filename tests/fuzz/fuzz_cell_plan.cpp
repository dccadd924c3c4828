// "cellplan.Celldata".
#include "fuzz_support.h"
#include "tiles/cell_plan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Only tess::Error refusals are caught; any other exception or crash reaches the fuzzer.
    tess::fuzz::Refusable([&] { tess::CellPlanFromBytes(tess::fuzz::Bytes(data, size), QStringLiteral("fuzz")); });
    return 0;
}
