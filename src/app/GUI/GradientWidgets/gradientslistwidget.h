#ifndef GRADIENTSLISTWIDGET_H
#define GRADIENTSLISTWIDGET_H

#include <QScrollArea>

class DisplayedGradientsWidget;

// Six rows of the gradient list, scrolled a row at a step.
class GradientsListWidget : public QScrollArea
{
public:
    explicit GradientsListWidget(QWidget* parent = nullptr);

    DisplayedGradientsWidget* getDisplayedGradientsWidget() const { return mDisplayedGradients; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    DisplayedGradientsWidget* mDisplayedGradients;
};

#endif // GRADIENTSLISTWIDGET_H
