/*
 * Keeps the recent-project list as one string list under a single key of the default QSettings.
 * Every call reads or writes it afresh, so nothing is cached between calls.
 */
#include "app/recent_projects.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tess {

namespace {

const QString kRecentKey = QStringLiteral("RecentProjects");

// Absolute, cleaned paths make entries comparable, so "a/../p" and "p" count as one.
QString Clean(const QString& folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

QStringList Stored() { return QSettings().value(kRecentKey).toStringList(); }

void Store(const QStringList& list) { QSettings().setValue(kRecentKey, list); }

} // namespace

QStringList RecentProjects()
{
    QStringList out;
    // Missing folders are only filtered out here and stay stored.
    for (const QString& f : Stored())
        if (QFileInfo(f).isDir())
            out << f;
    return out;
}

void AddRecentProject(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QString path = Clean(folder);
    QStringList list = Stored();
    // Removing before prepending keeps each folder once, now at the top.
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > kMaxRecentProjects)
        list.removeLast();
    Store(list);
}

void RemoveRecentProject(const QString& folder)
{
    QStringList list = Stored();
    if (list.removeAll(Clean(folder)) > 0)
        Store(list);
}

} // namespace tess
