#ifndef SAVEDCOLORBUTTON_H
#define SAVEDCOLORBUTTON_H

#include <QColor>
#include <QWidget>

// One colour bookmark: a left click chooses it, a right click offers to remove it.
class SavedColorButton : public QWidget
{
    Q_OBJECT
public:
    SavedColorButton(const QColor& color, QWidget* parent = nullptr);

    const QColor& getColor() const { return mColor; }
    void setSelected(bool selected);
    bool isSelected() const { return mSelected; }

signals:
    void selected(QColor);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void enterEvent(QEvent*) override;
    void leaveEvent(QEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    bool mHovered = false;
    bool mSelected = false;
    QColor mColor;
};

#endif // SAVEDCOLORBUTTON_H
