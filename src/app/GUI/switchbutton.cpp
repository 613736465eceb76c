#include "switchbutton.h"

#include "Private/ksettings.h"
#include "sizesetter.h"

SwitchButton::SwitchButton(const QString& toolTip, QWidget* const parent)
    : ButtonBase(toolTip, parent)
{
    // Connected before any state's loader, so that on a new size the list empties first
    // and the loaders then append their reloaded images in state order.
    connect(&kSizesUI::widget, &SizeSetter::sizeChanged, this, [this]() { mImages.clear(); });
}

SwitchButton* SwitchButton::sCreate2Switch(const QString& icon0, const QString& icon1,
                                           const QString& toolTip, QWidget* const parent)
{
    const auto button = new SwitchButton(toolTip, parent);
    button->addState(icon0);
    button->addState(icon1);
    return button;
}

int SwitchButton::addState(const QString& iconName)
{
    mStateCount++;
    kSizesUI::widget.add(this, [this, iconName](int) {
        mImages.append(QImage(kSettings::sIconsDir() + "/" + iconName));
        if (mImages.count() == mState + 1)
            setImage(mImages.at(mState));
    });
    if (mStateCount == 1)
        click();
    return mStateCount - 1;
}

bool SwitchButton::setState(const int state)
{
    if (state < 0 || state >= mStateCount)
        return false;
    mState = state;
    // while the images reload for a new size, the state's own loader shows it
    setImage(state < mImages.count() ? mImages.at(state) : QImage());
    return true;
}

void SwitchButton::click()
{
    const int next = mState + 1 < mStateCount ? mState + 1 : 0;
    setState(next);
    emit toggled(mState);
}
