#include "kwidgetsimpl.h"

#include "GUI/ColorWidgets/colorsettingswidget.h"
#include "document.h"

#include <QColor>

// The editors made here sit in core-made panes that hold no document; their edits go to
// the process's document.
static ColorSettingsWidget* newColorWidget(QWidget* const parent)
{
    const auto widget = new ColorSettingsWidget(parent);
    const auto onDocument = [](void (Document::*const call)()) {
        return [call] {
            if (Document::sInstance)
                (Document::sInstance->*call)();
        };
    };
    QObject::connect(widget, &ColorSettingsWidget::editFinished, widget,
                     onDocument(&Document::actionFinished));
    QObject::connect(widget, &ColorSettingsWidget::editChanging, widget,
                     onDocument(&Document::updateScenes));
    return widget;
}

QWidget* kWidgetsImpl::colorWidget(QWidget* const parent, const QColor& color,
                                   QObject* const receiver,
                                   const std::function<void(const ColorSetting&)>& setter)
{
    const auto widget = newColorWidget(parent);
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
    const auto widget = newColorWidget(parent);
    widget->setTarget(target);
    return widget;
}
