#pragma once
// The list behind File > "Open Recent": the folders of the last projects saved or opened, newest
// first, kept in the user's settings between runs.

#include <QString>
#include <QStringList>

namespace tess {

inline constexpr int kMaxRecentProjects = 8;

// The remembered folders, newest first, leaving out those that no longer exist.
QStringList RecentProjects();
// Puts `folder` at the top of the list (once), keeping at most kMaxRecentProjects.
void AddRecentProject(const QString& folder);
// Drops `folder` from the list (a folder that could not be opened).
void RemoveRecentProject(const QString& folder);

} // namespace tess
