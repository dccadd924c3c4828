// Element files (stored lines).
#include "drawing/painting.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // LoadFromFile takes a path, so the input is first written to a scratch file reused by every
    // run in this process.
    const QString path = tess::fuzz::ScratchFile(tess::fuzz::Bytes(data, size), ".element");
    tess::fuzz::Refusable([&] {
        tess::TooElement element;
        element.LoadFromFile(path);
    });
    return 0;
}
