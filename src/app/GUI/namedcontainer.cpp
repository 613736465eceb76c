/*
 * Puts a caption and a content widget into one layout without a gap, stacked or side by side.
 */
#include "namedcontainer.h"

#include <QBoxLayout>
#include <QLabel>

NamedContainer::NamedContainer(const QString& name, QWidget* const content, const bool vertical,
                               QWidget* const parent)
    : QWidget(parent), mLabel(new QLabel("<center>" + name + "</center>", this))
{
    mLabel->setObjectName("dockLabel");
    mLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // The cast gives both branches the common type that the conditional expression needs.
    QBoxLayout* const layout =
        vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(mLabel);
    layout->addWidget(content);
}
