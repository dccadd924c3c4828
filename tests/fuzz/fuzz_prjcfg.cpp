// "Prjcfg.dat": the record is read over a new project's and checked.
#include "fuzz_support.h"
#include "project/prjcfg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tess::fuzz::Refusable([&] {
        tess::Tprjcfg cfg;
        tess::NewProject(cfg, QStringLiteral("fuzz"), 100, 100, 72.0f);
        tess::PrjcfgFromBytes(tess::fuzz::Bytes(data, size), cfg, QStringLiteral("fuzz"));
    });
    return 0;
}
