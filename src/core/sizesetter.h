#ifndef SIZESETTER_H
#define SIZESETTER_H

#include <QObject>

#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

// One interface size (font, widget or button) that widgets follow. The
// application installs an evaluator that derives the size from the font
// height and the interface scaling; updateSize re-evaluates it.
class SizeSetter : public QObject
{
    Q_OBJECT
public:
    SizeSetter() = default;

    int get() const { return mSize; }
    // emits sizeChanged only for a new size
    void set(int size);

    void setEvaluator(const std::function<int()>& evaluator);
    void updateSize();

    // Calls setter now with the current size and again whenever it changes,
    // for as long as context (or, without one, this setter) lives.
    void add(QObject* context, const std::function<void(int)>& setter);
    void add(const std::function<void(int)>& setter);

    // Spacers that follow the size, for as long as their layout lives.
    void addSpacing(QVBoxLayout* layout);
    void addSpacing(QHBoxLayout* layout);
    void addHalfSpacing(QVBoxLayout* layout);
    void addHalfSpacing(QHBoxLayout* layout);
    void addSpacing(QVBoxLayout* layout, const std::function<int()>& size);
    void addSpacing(QHBoxLayout* layout, const std::function<int()>& size);
signals:
    void sizeChanged(int size);

private:
    void addSpacer(QBoxLayout* layout, bool vertical, const std::function<int()>& size);

    int mSize = 0;
    std::function<int()> mEvaluator;
};

namespace kSizesUI {
extern SizeSetter font;
extern SizeSetter widget;
extern SizeSetter button;
} // namespace kSizesUI

#endif // SIZESETTER_H
