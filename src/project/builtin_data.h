#pragma once
// The two data blobs built into the program: the ZIP archive of the built-in tile libraries
// ("Resource_1") and the user manual as a PDF document ("Resource_2"). Both are generated at build
// time by the program in resources/ and embedded with Qt's resource system.

#include <QByteArray>
#include <QString>

namespace tess {

// Qt resource paths of the two blobs.
inline constexpr const char* kBuiltinArchivePath = ":/builtin/Resource_1";
inline constexpr const char* kBuiltinManualPath = ":/builtin/Resource_2";

// True when this build carries the blobs (the build option TESSARINE_BUILTIN_DATA).
bool HasBuiltinData();

// The blobs' bytes; throw tess::Error when this build carries none.
QByteArray BuiltinArchive();
QByteArray BuiltinManual();

} // namespace tess
