// "vector.VLdata": parsed, then loaded into a network and its regions rebuilt, as a load does.
#include "crack/crack_network.h"
#include "crack/regions.h"
#include "crack/vector_file.h"
#include "fuzz_support.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tess::fuzz::Refusable([&] {
        tess::CrackNetwork net;
        tess::ResetCrackNetwork(net, 400, 300);
        tess::LoadVectorBytes(net, tess::fuzz::Bytes(data, size), QStringLiteral("fuzz"));
        QStringList listing;
        tess::RebuildRegions(net, listing);
    });
    return 0;
}
