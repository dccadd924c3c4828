/*
 * Hands a string, read as a web address or a local path, to the platform's default opener.
 */
#include "app/misc.h"

#include <QDesktopServices>
#include <QUrl>

namespace tess {

void TMisc::Open(const QString& s)
{
    QDesktopServices::openUrl(QUrl::fromUserInput(s));
}

} // namespace tess
