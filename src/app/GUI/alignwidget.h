#ifndef ALIGNWIDGET_H
#define ALIGNWIDGET_H

#include "canvasalign.h"

#include <QWidget>

class QComboBox;

// The "Align" dock's content: what to align, to what, and six buttons that ask for it.
// The main window carries the request out on the active scene.
class AlignWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AlignWidget(QWidget* parent = nullptr);

    QComboBox* pivotCombo() const { return mAlignPivot; }
    QComboBox* relativeToCombo() const { return mRelativeTo; }

signals:
    void alignTriggered(Qt::Alignment alignment, AlignPivot pivot, AlignRelativeTo relativeTo);

private:
    QComboBox* mAlignPivot;
    QComboBox* mRelativeTo;
};

#endif // ALIGNWIDGET_H
