#ifndef KWIDGETSIMPL_H
#define KWIDGETSIMPL_H

#include "kwidgets.h"

// The colour editors the core asks for: plain colours and colour animators.
class kWidgetsImpl : public kWidgets
{
public:
    kWidgetsImpl() = default;
    ~kWidgetsImpl() = default;

    QWidget* colorWidget(QWidget* parent, const QColor& color, QObject* receiver,
                         const std::function<void(const ColorSetting&)>& setter) override;
    QWidget* colorWidget(QWidget* parent, ColorAnimator* target) override;
};

#endif // KWIDGETSIMPL_H
