#ifndef KCOMBOBOX_H
#define KCOMBOBOX_H

#include <QComboBox>

// A combo box whose reaction to the wheel is chosen, so that a list scrolled by the wheel
// does not change the combo boxes it passes over.
class kComboBox : public QComboBox
{
    Q_OBJECT
public:
    enum class WheelMode
    {
        enabled,
        // the wheel reaches the parent
        disabled,
        // only with Ctrl held; swallowed otherwise
        enabledWithCtrl
    };

    explicit kComboBox(QWidget* parent = nullptr);

    void setWheelMode(WheelMode mode) { mWheelMode = mode; }
    WheelMode wheelMode() const { return mWheelMode; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    WheelMode mWheelMode = WheelMode::enabledWithCtrl;
};

#endif // KCOMBOBOX_H
