#ifndef NULLOBJECTTYPE_H
#define NULLOBJECTTYPE_H

#include "Animators/comboboxproperty.h"
#include "Graphics/kpath.h"

class ColorAnimator;
class QrealAnimator;

// The shape of a null object, which draws it on the canvas and hit-tests it:
// a square, circle or triangle with guide lines through its centre, of half
// extent 10 times the size.
class NullObjectType : public ComboBoxProperty
{
public:
    enum Shape
    {
        square,
        circle,
        triangle
    };

    NullObjectType(ColorAnimator* color, QrealAnimator* size);

    void prp_drawCanvasControls(kCanvas* canvas, CanvasMode mode, float invScale,
                                bool ctrlShiftPressed) override;

    void updatePath();
    bool relPointInsidePath(const QPointF& relPos) const;
    QRectF relBoundingRect() const;
    const kPath& getPath() const { return mPath; }

private:
    qreal halfExtent() const;

    kPath mPath;
    ColorAnimator* const mColor;
    QrealAnimator* const mSize;
};

#endif // NULLOBJECTTYPE_H
