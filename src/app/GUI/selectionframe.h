#ifndef SELECTIONFRAME_H
#define SELECTIONFRAME_H

class QPainter;
class QSize;

// The red frame of a chosen tile (solid) and of the tile under the pointer (dashed).
void gDrawSelectionFrame(QPainter& painter, const QSize& size, bool selected, bool hovered);

#endif // SELECTIONFRAME_H
