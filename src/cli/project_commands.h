#pragma once
// tessarine-cli commands on a project folder: new, info, draw, trim, regions.

#include <QStringList>

#include <cstdio>

namespace tess::cli {

int RunNew(const QStringList& args, std::FILE* out);
int RunInfo(const QStringList& args, std::FILE* out);
int RunDraw(const QStringList& args, std::FILE* out);
int RunTrim(const QStringList& args, std::FILE* out);
int RunRegions(const QStringList& args, std::FILE* out);

// Writes `text` to `f` as UTF-8.
void Print(std::FILE* f, const QString& text);

} // namespace tess::cli
