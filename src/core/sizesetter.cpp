#include "sizesetter.h"

SizeSetter kSizesUI::font;
SizeSetter kSizesUI::widget;
SizeSetter kSizesUI::button;

void SizeSetter::set(int size)
{
    if (mSize == size)
        return;
    mSize = size;
    emit sizeChanged(size);
}

void SizeSetter::updateSize()
{
    if (mEvaluator)
        set(mEvaluator());
}

void SizeSetter::add(QObject* receiver, const std::function<void(int)>& fn)
{
    fn(mSize);
    connect(this, &SizeSetter::sizeChanged, receiver, fn);
}
