#include "app/picture_file.h"

#include "base/error.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace tess {

void SavePicture(const QImage& image, const QString& fileName)
{
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        throw Error(QStringLiteral("%1: no picture format can be written for the extension \"%2\"")
                        .arg(fileName, QFileInfo(fileName).suffix()));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("%1: cannot open for writing (%2)").arg(fileName, file.errorString()));
    QImageWriter writer(&file, format);
    if (!writer.write(image)) {
        file.cancelWriting();
        throw Error(QStringLiteral("%1: the picture could not be written (%2)").arg(fileName, writer.errorString()));
    }
    if (!file.commit())
        throw Error(QStringLiteral("%1: could not be saved (%2)").arg(fileName, file.errorString()));
}

} // namespace tess
