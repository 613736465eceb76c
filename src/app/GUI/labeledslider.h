#ifndef LABELEDSLIDER_H
#define LABELEDSLIDER_H

#include <QHBoxLayout>

class QLabel;
class QSlider;

// A horizontal slider with its value and a suffix written beside it; owners configure the
// slider directly.
class LabeledSlider : public QHBoxLayout
{
    Q_OBJECT
public:
    explicit LabeledSlider(const QString& suffix, QWidget* parent = nullptr);

    QSlider* const mSlider;
    QLabel* label() const { return mLabel; }

private:
    QLabel* const mLabel;
};

#endif // LABELEDSLIDER_H
