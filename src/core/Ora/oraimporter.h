#ifndef ORAIMPORTER_H
#define ORAIMPORTER_H

#include <QImage>
#include <QSharedPointer>
#include <QString>

#include <functional>

class ContainerBox;
class Gradient;

// Layered image files as boxes or as one flat picture.
namespace ImportORA {

// One layer box per stack, a paint box per raster layer, the SVG importer's boxes per SVG
// layer and a text box per text, each with its element's name, offset, opacity,
// visibility, lock and blend mode; the topmost element first. GUI thread only. A failure
// returns no tree and leaves none of the gradients made for it in their scenes.
QSharedPointer<ContainerBox> loadORAFile(const QString& path,
                                         const std::function<Gradient*()>& gradientCreator);

// Premultiplied, the canvas's size: the stored merged image when asked for and it reads,
// else the visible layers drawn bottom first, each with its own opacity and blend mode
// (a nested stack's own are not applied to its children). Texts are not drawn. Touches no
// shared state, so it may run on any thread.
QImage loadMergedORAFile(const QString& path, bool useStoredMerged);

} // namespace ImportORA

#endif // ORAIMPORTER_H
