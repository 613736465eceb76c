#ifndef SAVEDCOLORSWIDGET_H
#define SAVEDCOLORSWIDGET_H

#include <QList>
#include <QWidget>

class FlowLayout;
class SavedColorButton;

// A flowing row of the document's colour bookmarks, marking those equal to the edited
// colour; hidden while there are none.
class SavedColorsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SavedColorsWidget(QWidget* parent = nullptr);

    void addColor(const QColor& color);
    void removeColor(const QColor& color);
    // selects every button of the same ARGB value
    void setColor(const QColor& color);

    const QList<SavedColorButton*>& buttons() const { return mButtons; }

signals:
    void colorSet(QColor);

private:
    void updateVisibility();

    FlowLayout* mMainLayout;
    QList<SavedColorButton*> mButtons;
};

#endif // SAVEDCOLORSWIDGET_H
