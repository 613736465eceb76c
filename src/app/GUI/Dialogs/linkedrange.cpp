/*
 * Ties the limits of two spin boxes through their change signals; limits already set stay until a
 * value next changes.
 */
#include "linkedrange.h"

#include <QSpinBox>

void gLinkFrameRange(QSpinBox* const first, QSpinBox* const last)
{
    QObject::connect(first, qOverload<int>(&QSpinBox::valueChanged), last,
                     [last](const int value) { last->setMinimum(value); });
    QObject::connect(last, qOverload<int>(&QSpinBox::valueChanged), first,
                     [first](const int value) { first->setMaximum(value); });
}
