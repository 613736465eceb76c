#ifndef QDOUBLESLIDER_H
#define QDOUBLESLIDER_H

#include <QLineEdit>
#include <QWidget>

// The hidden text field of a number field: evaluates what the user typed as a script
// expression when the focus leaves it, and reports a numeric result.
class SliderEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit SliderEdit(QWidget* parent);

signals:
    void valueSet(qreal value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void lineEditingFinished();

    bool mCanceled = false;
};

// A compact number field: drag horizontally anywhere on it to change the value (ten
// pixels a step, the pointer held in place), click without dragging to type a value,
// right-click for the subclass's menu. Subclasses turn an edit into a document change
// through the emit* operations. `editFinished` says a user edit is over (finished,
// typed or canceled); the holder of the document ends the action on it.
class QDoubleSlider : public QWidget
{
    Q_OBJECT
public:
    QDoubleSlider(qreal minVal, qreal maxVal, qreal prefferedStep, QWidget* parent = nullptr);
    QDoubleSlider(const QString& name, qreal minVal, qreal maxVal, qreal prefferedStep,
                  QWidget* parent = nullptr);
    explicit QDoubleSlider(QWidget* parent = nullptr);

    // clamped; a change under 0.0001 is not taken; emits nothing
    void setValue(qreal value);
    void setRange(qreal minVal, qreal maxVal);
    void setNumberDecimals(int decimals);
    void setPrefferedValueStep(qreal step) { mPrefferedValueStep = step; }
    void setName(const QString& name);
    void setNameVisible(bool visible);
    void setValueSliderVisible(bool visible);
    void setLeftNeighbour(bool neighbour);
    void setRightNeighbour(bool neighbour);

    qreal value() const { return mValue; }
    qreal minimum() const { return mMinValue; }
    qreal maximum() const { return mMaxValue; }
    qreal prefferedValueStep() const { return mPrefferedValueStep; }
    int decimals() const { return mDecimals; }
    const QString& name() const { return mName; }
    bool isNameVisible() const { return mShowName; }
    const QString& valueText() const { return mValueString; }
    // the text field a click opens
    SliderEdit* lineEdit() const { return mLineEdit; }

    QString valueToText(qreal value) const;
    void fitWidthToContent();
    void paint(QPainter* p, bool enabled);
    void paint(QPainter* p, const QColor& fill, const QColor& sliderFill, const QColor& stroke,
               const QColor& text);

signals:
    void editingStarted(qreal value);
    void valueEdited(qreal value);
    void editingFinished(qreal value);
    void editingCanceled();
    void editFinished();
    // a drag changed the value; the holder of the document redraws the scenes
    void editChanging();

protected:
    virtual void paint(QPainter* p);
    virtual void openContextMenu(const QPoint& globalPos);
    virtual QString getEditText() const;
    virtual void emitEditingStarted(qreal value);
    virtual void emitValueChanged(qreal value);
    virtual void emitEditingFinished(qreal value);
    virtual void emitEditingCanceled();
    virtual qreal getDragStartValue() const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void paintEvent(QPaintEvent*) override;

private:
    void lineEditValueSet(qreal value);
    void startDrag();
    void endGrab();
    qreal clamped(qreal value) const;
    void fillHalves(QPainter* p, const QRectF& rounded, const QRectF& square);

    bool mDragging = false;
    bool mLeftNeighbour = false;
    bool mRightNeighbour = false;
    int mDecimals = 3;
    QString mName;
    bool mShowName = false;
    SliderEdit* mLineEdit = nullptr;
    QString mValueString;
    qreal mValue = 0;
    int mPressedX = 0;
    QPoint mPressedGlobal;
    int mMovesCount = 0;
    bool mCanceled = false;
    qreal mMinValue = 0;
    qreal mMaxValue = 100;
    qreal mPrefferedValueStep = 1;
    qreal mDragValue = 0;
    bool mShowValueSlider = true;
};

#endif // QDOUBLESLIDER_H
