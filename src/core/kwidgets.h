#ifndef KWIDGETS_H
#define KWIDGETS_H

#include <functional>

class ColorAnimator;
class ColorSetting;
class QColor;
class QObject;
class QWidget;

// The colour editors the core asks of the application. The application
// constructs one implementation at start-up; the newest one is the instance.
class kWidgets
{
public:
    kWidgets();

    static kWidgets* sInstance;

    // an editor showing color that calls setter with every colour it produces;
    // the calls stop with receiver
    virtual QWidget* colorWidget(QWidget* parent, const QColor& color, QObject* receiver,
                                 const std::function<void(const ColorSetting&)>& setter) = 0;
    // an editor bound to the animator
    virtual QWidget* colorWidget(QWidget* parent, ColorAnimator* target) = 0;

protected:
    // not deleted through this class; a destroyed instance stops being the instance
    ~kWidgets();
};

#endif // KWIDGETS_H
