#include "project/project_folder.h"

#include "base/error.h"
#include "crack/vector_file.h"
#include "project/document.h"

#include <QDir>
#include <QFileInfo>

namespace tess {

void LoadProjectRecordAndNetwork(Document& doc, const QString& folder)
{
    const QDir dir(folder);
    const QString cfgPath = dir.filePath(kPrjcfgFileName);
    if (!QFileInfo(folder).isDir())
        throw Error(QStringLiteral("%1: no such project folder").arg(folder));
    if (!QFileInfo::exists(cfgPath))
        throw Error(QStringLiteral("%1: not a project folder (%2 is missing)").arg(folder, kPrjcfgFileName));

    Tprjcfg cfg = doc.Prjcfg;
    LoadPrjcfg(cfg, cfgPath);
    CrackNetwork net;
    ResetCrackNetwork(net, cfg.WidthPx, cfg.HeightPx);
    const QString vectorPath = dir.filePath(kVectorFileName);
    if (QFileInfo::exists(vectorPath))
        LoadVectorFile(net, vectorPath);

    doc.Prjcfg = cfg;
    doc.Network = std::move(net);
    doc.ProjectFolder = folder;
    doc.ProjectReady = true;
}

void SaveProjectNetwork(const Document& doc, const QString& folder)
{
    SaveVectorFile(doc.Network, QDir(folder).filePath(kVectorFileName));
}

} // namespace tess
