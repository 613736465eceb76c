#ifndef FONTSWIDGET_H
#define FONTSWIDGET_H

#include "Graphics/kfont.h"

#include <QFontDatabase>
#include <QWidget>

class EditableComboBox;
class QComboBox;
class QHBoxLayout;

// The text tool's font family, style and size from the system's fonts, and six text
// alignment buttons. It only emits: the main window applies the signals to text boxes.
class FontsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FontsWidget(QWidget* parent = nullptr);

    // shows a text box's settings without emitting
    void setDisplayedSettings(const QString& family, const kFontStyle& style, float size);

    // The database's style name for a style: the weight's name, " Italic" or " Oblique",
    // "Regular" when both are plain.
    static QString sStyleName(const kFontStyle& style);

    QComboBox* familyCombo() const { return mFamilyCombo; }
    QComboBox* styleCombo() const { return mStyleCombo; }
    EditableComboBox* sizeCombo() const { return mSizeCombo; }

signals:
    void fontFamilyAndStyleChanged(const QString& family, const kFontStyle& style);
    void fontSizeChanged(qreal size);
    void textAlignmentChanged(Qt::Alignment alignment);
    void textVAlignmentChanged(Qt::Alignment alignment);

private:
    void updateStyles();
    void updateSizes();
    void emitFamilyAndStyleChanged();
    void emitSizeChanged();
    QHBoxLayout* alignmentButtons();

    // while above 0 no signal leaves; every change of the combos by the widget raises it
    int mBlock = 0;
    QHBoxLayout* mMainLayout;
    QComboBox* mFamilyCombo;
    QComboBox* mStyleCombo;
    EditableComboBox* mSizeCombo;
    QFontDatabase mFontDatabase;
};

#endif // FONTSWIDGET_H
