/*
 * Pairs a horizontal slider with a label that is rewritten on each value change; 5 with the suffix
 * "px" reads "5 px".
 */
#include "labeledslider.h"

#include <QLabel>
#include <QSlider>

LabeledSlider::LabeledSlider(const QString& suffix, QWidget* const parent)
    : QHBoxLayout(parent), mSlider(new QSlider(Qt::Horizontal)), mLabel(new QLabel)
{
    addWidget(mSlider);
    addWidget(mLabel);
    connect(mSlider, &QSlider::valueChanged, mLabel, [this, suffix](const int value) {
        mLabel->setText(QString::number(value) + " " + suffix);
    });
}
