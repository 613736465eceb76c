#include "actionbutton.h"

#include "Private/ksettings.h"
#include "sizesetter.h"

ActionButton::ActionButton(const QString& iconName, const QString& toolTip, QWidget* const parent)
    : ButtonBase(toolTip, parent)
{
    // the icons folder is named by the widget size, so a new size means new files
    kSizesUI::widget.add(this, [this, iconName](int) {
        mIcon = QImage(kSettings::sIconsDir() + "/" + iconName);
        setImage(mIcon);
    });
}
