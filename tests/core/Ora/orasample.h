/*
 * Inline helpers that assemble an in-memory layer tree: a solid image goes into a PNG layer, and
 * elements go into a stack as its children.
 */
#ifndef ORASAMPLE_H
#define ORASAMPLE_H

#include "Ora/oraimage.h"

#include <QColor>

// Builders of small layered images for the writer and reader tests.
namespace orasample {

inline QImage filled(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

inline std::shared_ptr<OraLayerPNGQ> png(const QString& name, const QString& src,
                                         const QImage& image, const QPoint& pos = QPoint())
{
    const auto layer = std::make_shared<OraLayerPNGQ>();
    layer->name = name;
    layer->src = src;
    layer->image = image;
    layer->x = pos.x();
    layer->y = pos.y();
    return layer;
}

inline std::shared_ptr<OraStackQ> stack(const QString& name,
                                        const QList<std::shared_ptr<OraElement>>& children)
{
    // The children keep the order given and are shared, not cloned, so changing a layer afterwards
    // also changes it inside the stack.
    const auto result = std::make_shared<OraStackQ>();
    result->name = name;
    result->children = children;
    return result;
}

} // namespace orasample

#endif // ORASAMPLE_H
