#ifndef COLORANIMATORBUTTON_H
#define COLORANIMATORBUTTON_H

#include "boxeslistactionbutton.h"
#include "conncontext.h"

#include <QPointer>

class ColorAnimator;

// A colour swatch of a colour animator, or of a plain colour once the
// animator is gone or when there is none; a press opens a colour editor.
class ColorAnimatorButton : public BoxesListActionButton
{
    Q_OBJECT
public:
    explicit ColorAnimatorButton(QWidget* parent = nullptr);
    ColorAnimatorButton(const QColor& color, QWidget* parent = nullptr);
    ColorAnimatorButton(ColorAnimator* target, QWidget* parent = nullptr);

    // null unbinds
    void setColorTarget(ColorAnimator* target);
    // a bound target's colour is still the one shown
    void setColor(const QColor& color);
    QColor color() const;

public slots:
    // a new modeless editor at each call
    void openColorSettingsDialog();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor mColor;
    QPointer<ColorAnimator> mColorTarget;
    ConnContext mColorTargetConns;
};

#endif // COLORANIMATORBUTTON_H
