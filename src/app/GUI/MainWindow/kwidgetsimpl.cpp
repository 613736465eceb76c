#include "kwidgetsimpl.h"

#include "GUI/ColorWidgets/colorsettingswidget.h"

#include <QColor>

QWidget* kWidgetsImpl::colorWidget(QWidget* const parent, const QColor& color,
                                   QObject* const receiver,
                                   const std::function<void(const ColorSetting&)>& setter)
{
    const auto widget = new ColorSettingsWidget(parent);
    widget->setDisplayedColor(color);
    // the calls stop with the receiver; without one, with the editor
    if (setter) {
        QObject::connect(widget, &ColorSettingsWidget::colorSettingSignal,
                         receiver ? receiver : widget, setter);
    }
    return widget;
}

QWidget* kWidgetsImpl::colorWidget(QWidget* const parent, ColorAnimator* const target)
{
    const auto widget = new ColorSettingsWidget(parent);
    widget->setTarget(target);
    return widget;
}
