#ifndef SIZESETTER_H
#define SIZESETTER_H

#include <QObject>

#include <functional>

// One interface size (font, widget or button) that widgets follow. The
// application installs an evaluator that derives the size from the font
// height and the interface scaling; updateSize re-evaluates it.
class SizeSetter : public QObject
{
    Q_OBJECT
public:
    SizeSetter() = default;

    int get() const { return mSize; }
    void set(int size);

    void setEvaluator(const std::function<int()>& evaluator) { mEvaluator = evaluator; }
    void updateSize();

    // Calls fn now with the current size and again whenever it changes,
    // for as long as receiver lives.
    void add(QObject* receiver, const std::function<void(int)>& fn);
signals:
    void sizeChanged(int size);

private:
    int mSize = 0;
    std::function<int()> mEvaluator;
};

namespace kSizesUI {
extern SizeSetter font;
extern SizeSetter widget;
extern SizeSetter button;
} // namespace kSizesUI

#endif // SIZESETTER_H
