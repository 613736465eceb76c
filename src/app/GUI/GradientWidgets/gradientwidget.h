#ifndef GRADIENTWIDGET_H
#define GRADIENTWIDGET_H

#include <QWidget>

class ColorAnimator;
class CurrentGradientWidget;
class Gradient;
class GradientsListWidget;

// The scene's gradients above the stops of the chosen one.
class GradientWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GradientWidget(QWidget* parent = nullptr);

    void setCurrentGradient(Gradient* gradient);
    Gradient* getCurrentGradient() const { return mCurrentGradient; }
    ColorAnimator* getCurrentColorAnimator() const;
    // forgets the current gradient without a signal
    void clearAll() { mCurrentGradient = nullptr; }

    GradientsListWidget* list() const { return mGradientsListWidget; }
    CurrentGradientWidget* stops() const { return mCurrentGradientWidget; }

signals:
    void selectionChanged(Gradient* gradient);
    void selectedColorChanged(ColorAnimator*);
    void triggered(Gradient*);
    // an edit is over; the holder of the document ends the action
    void editFinished();
    // a drag changed a value; the holder of the document redraws the scenes
    void editChanging();

protected:
    void showEvent(QShowEvent* e) override;

private:
    GradientsListWidget* mGradientsListWidget;
    CurrentGradientWidget* mCurrentGradientWidget;
    // only compared and passed on
    Gradient* mCurrentGradient = nullptr;
    int mNumberVisibleGradients = 6;
};

#endif // GRADIENTWIDGET_H
