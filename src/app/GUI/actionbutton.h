#ifndef ACTIONBUTTON_H
#define ACTIONBUTTON_H

#include "GUI/buttonbase.h"

#include <QImage>

// A button showing one icon of the icons folder, reloaded when the interface size changes.
class ActionButton : public ButtonBase
{
    Q_OBJECT
public:
    // iconName is relative to the icons folder, e.g. "toolbarButtons/alignLeft.png"
    ActionButton(const QString& iconName, const QString& toolTip, QWidget* parent = nullptr);

private:
    QImage mIcon;
};

#endif // ACTIONBUTTON_H
