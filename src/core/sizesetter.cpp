/*
 * Holds a size and tells widgets and layout spacers when it changes. A new value, given directly
 * or computed by the evaluator, goes through set, whose signal drives whatever was registered.
 * Registration also applies the current size at once, so it may come before or after the first
 * evaluation.
 */
#include "sizesetter.h"

#include <QBoxLayout>
#include <QSpacerItem>

SizeSetter kSizesUI::font;
SizeSetter kSizesUI::widget;
SizeSetter kSizesUI::button;

void SizeSetter::set(int size)
{
    if (mSize == size)
        return;
    // Stored before the signal because the spacer functions read mSize, not the signal's argument.
    mSize = size;
    emit sizeChanged(size);
}

void SizeSetter::setEvaluator(const std::function<int()>& evaluator)
{
    mEvaluator = evaluator;
    updateSize();
}

void SizeSetter::updateSize()
{
    if (mEvaluator)
        set(mEvaluator());
}

void SizeSetter::add(QObject* context, const std::function<void(int)>& setter)
{
    setter(mSize);
    connect(this, &SizeSetter::sizeChanged, context, setter);
}

void SizeSetter::add(const std::function<void(int)>& setter)
{
    add(this, setter);
}

void SizeSetter::addSpacer(QBoxLayout* layout, bool vertical, const std::function<int()>& size)
{
    const auto resize = [vertical, size](QSpacerItem* spacer) {
        const int s = size();
        if (vertical)
            spacer->changeSize(0, s, QSizePolicy::Minimum, QSizePolicy::Fixed);
        else
            spacer->changeSize(s, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    };
    // the layout owns the spacer, and the connection ends with the layout
    const auto spacer = new QSpacerItem(0, 0);
    resize(spacer);
    layout->addSpacerItem(spacer);
    // Only this setter's signal triggers a resize, even if size() depends on other values. The
    // layout caches its measurements, so without invalidate the spacer's new size could go
    // unnoticed.
    connect(this, &SizeSetter::sizeChanged, layout, [layout, spacer, resize]() {
        resize(spacer);
        layout->invalidate();
    });
}

void SizeSetter::addSpacing(QVBoxLayout* layout, const std::function<int()>& size)
{
    addSpacer(layout, true, size);
}

void SizeSetter::addSpacing(QHBoxLayout* layout, const std::function<int()>& size)
{
    addSpacer(layout, false, size);
}

void SizeSetter::addSpacing(QVBoxLayout* layout)
{
    addSpacing(layout, [this]() { return mSize; });
}

void SizeSetter::addSpacing(QHBoxLayout* layout)
{
    addSpacing(layout, [this]() { return mSize; });
}

void SizeSetter::addHalfSpacing(QVBoxLayout* layout)
{
    // Integer division: a size of 5 gives a spacing of 2.
    addSpacing(layout, [this]() { return mSize / 2; });
}

void SizeSetter::addHalfSpacing(QHBoxLayout* layout)
{
    addSpacing(layout, [this]() { return mSize / 2; });
}
