// Picture files through the picture gate, decoded only when the gate lets them through.
#include "base/picture_gate.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = tess::fuzz::ScratchFile(tess::fuzz::Bytes(data, size), ".picture");
    tess::fuzz::Refusable([&] { tess::ReadCheckedPicture(path); });
    return 0;
}
