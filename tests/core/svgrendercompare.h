#ifndef SVGRENDERCOMPARE_H
#define SVGRENDERCOMPARE_H

#include "Animators/coloranimator.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"

#include <QImage>
#include <QProcess>
#include <QString>

#include <functional>

// An SVG file drawn by the reference converter and a scene drawn by kelo, compared
// pixel by pixel on white.
namespace svgrender {

// The converter's picture of the file at the size, on white; null when it failed.
inline QImage reference(const QString& svgPath, const QSize& size, const QString& pngPath)
{
    QProcess converter;
    converter.start("rsvg-convert", {"-b", "white", "-w", QString::number(size.width()), "-h",
                                     QString::number(size.height()), "-o", pngPath, svgPath});
    if (!converter.waitForFinished(60000) || converter.exitCode() != 0)
        return QImage();
    return QImage(pngPath).convertToFormat(QImage::Format_ARGB32);
}

// A scene of the size on white, filled by build, as the scene draws it.
inline QImage scene(const QSize& size, const std::function<void(Canvas&)>& build)
{
    TaskScheduler scheduler(2);
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    scene->setCanvasSize(size.width(), size.height());
    scene->setResolution(1);
    scene->getBgColorAnimator()->setColor(Qt::white);
    build(*scene);
    document.addVisibleScene(scene);
    scheduler.waitTillFinished();
    const auto frame = scene->getSceneFrame();
    return frame ? frame->getImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

// Mean difference of the channels in levels (0 to 255); a large value when the sizes differ.
inline double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); y++) {
        for (int x = 0; x < a.width(); x++) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4. * a.width() * a.height());
}

} // namespace svgrender

#endif // SVGRENDERCOMPARE_H
