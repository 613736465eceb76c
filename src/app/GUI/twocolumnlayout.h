#ifndef TWOCOLUMNLAYOUT_H
#define TWOCOLUMNLAYOUT_H

#include <QHBoxLayout>

class QVBoxLayout;

// Labels in the first column beside their fields in the second, as dialogs lay them out.
class TwoColumnLayout : public QHBoxLayout
{
    Q_OBJECT
public:
    TwoColumnLayout();

    void addWidgetToFirstColumn(QWidget* widget);
    void addWidgetToSecondColumn(QWidget* widget);
    void addPair(QWidget* label, QWidget* field);
    void addPair(QWidget* label, QLayout* field);
    // the same spacing in both columns, so that pairs stay aligned
    void addSpacing(int size);

private:
    QVBoxLayout* mFirstColumn;
    QVBoxLayout* mSecondColumn;
};

#endif // TWOCOLUMNLAYOUT_H
