// Tile library files: the head alone (as the library list reads it) and the whole library.
#include "fuzz_support.h"
#include "tiles/tilelib_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = tess::fuzz::Bytes(data, size);
    tess::fuzz::Refusable([&] { tess::TileLibHeadFromBytes(bytes, QStringLiteral("fuzz")); });
    tess::fuzz::Refusable([&] { tess::TileLibFromBytes(bytes, QStringLiteral("fuzz")); });
    return 0;
}
