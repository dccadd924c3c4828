// Plotter files, imported into a painting fitted to a project as "gcode" does.
#include "drawing/painting.h"
#include "drawing/plotter_import.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = tess::fuzz::ScratchFile(tess::fuzz::Bytes(data, size), ".plt");
    tess::fuzz::Refusable([&] {
        tess::PlotterFileLoader loader;
        tess::TooPainting painting;
        loader.Import(path, painting, 800, 600);
    });
    return 0;
}
