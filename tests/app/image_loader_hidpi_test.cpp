// The image loader on a display with two device pixels per logical unit: the view bitmap has the
// view's device pixels, the crop rectangle and its drag limits are in view units, and the crop
// cut from the picture is the part the user sees under the rectangle.
#include "app/image_loader_window.h"
#include "app/image_view.h"
#include "app/prompts.h"
#include "base/settings.h"
#include "editor/document_session.h"
#include "project/document.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tess;

namespace {

void Send(QWidget* w, QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Drag(QWidget* view, QPointF from, QPointF to)
{
    Send(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Send(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Send(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

bool IsWhite(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }

} // namespace

class ImageLoaderHiDpiTest : public QObject {
    Q_OBJECT
private slots:
    void cropFollowsViewUnits()
    {
        QTemporaryDir tmp;
        // Green everywhere (no white), a black square in the middle.
        QImage picture(800, 600, QImage::Format_ARGB32);
        picture.fill(QColor(40, 160, 60));
        QPainter(&picture).fillRect(QRect(300, 200, 200, 200), Qt::black);
        const QString file = tmp.filePath(QStringLiteral("p.png"));
        QVERIFY(picture.save(file));

        Settings settings;
        DocumentSession session(settings);
        Document& doc = session.Unrecorded();
        doc.NewProject(QStringLiteral("t"), 1000, 1000, 50.8f);
        Prompts prompts;
        prompts.OpenFileName = [&](QWidget*, const FileDialogSpec&) { return file; };
        QStringList errors;
        prompts.ShowError = [&](QWidget*, const QString&, const QString& text) { errors << text; };
        QImage cropped;
        ProjectViewHooks hooks;
        hooks.ShowCroppedThumb = [&](const QImage& p) { cropped = p; };
        ImageLoaderWindow loader(session, settings, prompts, hooks);
        loader.show();
        QVERIFY(QTest::qWaitForWindowExposed(&loader));
        QCOMPARE(loader.devicePixelRatioF(), 2.0);
        settings.SceneScale = 2.0f;

        loader.findChild<QPushButton*>(QStringLiteral("Button_LoadPic"))->click();
        QVERIFY(errors.isEmpty());
        CropEditor& crop = loader.Crop();
        QCOMPARE(crop.CropViewBitmap.size(), QSize(740, 555)); // 370 x 431 units of 2 pixels
        // A square of 0.999 x 277.5 units centred in 370 x 277.5 units.
        QVERIFY(std::abs(crop.CropRect.Height() - 277.5f * 0.999f) < 1e-3f);
        QVERIFY(std::abs(crop.CropRect.Left - (370 - 277.5f * 0.999f) / 2) < 1e-3f);

        // Drag the bottom-right corner far outside: it stops at the view's edge in units.
        Drag(loader.View(), QPointF(crop.CropCorner[2].x, crop.CropCorner[2].y), QPointF(5000, 5000));
        QVERIFY(crop.CropRect.Right <= 370.0f);
        QVERIFY(crop.CropRect.Bottom <= 277.5f);
        QVERIFY(std::abs(crop.CropRect.Width() - crop.CropRect.Height()) < 1.0f); // one side truncated
        // The preview is the rectangle's device pixels of the view bitmap.
        const QImage& preview = loader.PreviewView()->Bitmap;
        QCOMPARE(preview.width(), qRound(crop.CropRect.Width() * 2));

        // Drag the top-left corner to (0, 0): the largest square in the picture.
        Drag(loader.View(), QPointF(crop.CropCorner[0].x, crop.CropCorner[0].y), QPointF(-50, -50));
        QVERIFY(crop.CropRect.Left >= 0.0f && crop.CropRect.Top >= 0.0f);

        loader.findChild<QPushButton*>(QStringLiteral("Button_UseCrop"))->click();
        QCOMPARE(doc.SrcReadyBitmap.size(), QSize(1000, 1000));
        const TRectF src = crop.SourceRect(800, 2.0f);
        QVERIFY(src.Left >= -0.01f && src.Top >= -0.01f && src.Right <= 800.01f && src.Bottom <= 600.01f);
        // No white: every part of the ready picture comes from the picture.
        for (QPoint p : {QPoint(0, 0), QPoint(999, 0), QPoint(0, 999), QPoint(999, 999)})
            QVERIFY2(!IsWhite(doc.SrcReadyBitmap.pixel(p)), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        QCOMPARE(cropped.width(), qRound(crop.CropRect.Width() * 2));
    }
};

int main(int argc, char* argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ImageLoaderHiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "image_loader_hidpi_test.moc"
