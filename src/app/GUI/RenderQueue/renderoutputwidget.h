#ifndef RENDEROUTPUTWIDGET_H
#define RENDEROUTPUTWIDGET_H

#include <QDialog>

class EditableComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// Asks for an output size, as width and height or a percentage of a base size, and a
// folder; "Render" hands both on and ends the dialog.
class RenderOutputWidget : public QDialog
{
    Q_OBJECT
public:
    RenderOutputWidget(int width, int height, QWidget* parent = nullptr);

    qreal getResolution() const { return mResolution; }

    QSpinBox* widthSpin() const { return mWidthSpin; }
    QSpinBox* heightSpin() const { return mHeightSpin; }
    EditableComboBox* resolutionCombo() const { return mResolutionCombo; }
    QLabel* dirLabel() const { return mDirLabel; }
    QPushButton* dirButton() const { return mDirButton; }
    QPushButton* renderButton() const { return mRenderButton; }

signals:
    void renderOutput(const QString& dir, qreal resolution);

public slots:
    void emitRender();
    void chooseDir();
    void updateSizeBoxesFromResolution();
    void updateSizeBoxesFromHeight();
    void updateSizeBoxesFromWidth();

private:
    void connectSignals();
    void disconnectSignals();
    void showResolution();

    const int mBaseWidth;
    const int mBaseHeight;
    qreal mResolution = 1;
    QLabel* mDirLabel;
    QPushButton* mDirButton;
    QPushButton* mRenderButton;
    QSpinBox* mWidthSpin;
    QSpinBox* mHeightSpin;
    EditableComboBox* mResolutionCombo;
};

#endif // RENDEROUTPUTWIDGET_H
