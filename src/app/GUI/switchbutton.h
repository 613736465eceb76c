#ifndef SWITCHBUTTON_H
#define SWITCHBUTTON_H

#include "GUI/buttonbase.h"

#include <QImage>
#include <QList>

// A button with numbered states, one icon each; every press steps to the next state,
// wrapping after the last.
class SwitchButton : public ButtonBase
{
    Q_OBJECT
public:
    explicit SwitchButton(const QString& toolTip, QWidget* parent = nullptr);

    // state 0 shows icon0 and state 1 icon1
    static SwitchButton* sCreate2Switch(const QString& icon0, const QString& icon1,
                                        const QString& toolTip, QWidget* parent = nullptr);

    // iconName relative to the icons folder; returns the new state's index
    int addState(const QString& iconName);
    // shows the state without emitting; false for a state that does not exist
    bool setState(int state);
    int getState() const { return mState; }
    int stateCount() const { return mStateCount; }

    // the next state, then toggled with it
    void click() override;

signals:
    void toggled(int state);

private:
    QList<QImage> mImages;
    int mState = -1;
    int mStateCount = 0;
};

#endif // SWITCHBUTTON_H
