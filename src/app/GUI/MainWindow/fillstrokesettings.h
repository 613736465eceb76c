/*
 * Declares a tabbed panel that edits one target at a time but remembers separate values for fill
 * and stroke, so a switch loses neither. setCurrentBox loads both sides from a box, setFillTarget
 * and setStrokeTarget pick the side on show, and paintTypeSet changes the paint type and applies
 * it. The private methods build, show or apply, and the showing ones do not write to the scene.
 * Child widgets are plain pointers owned through Qt's parent links, while animators, gradients and
 * the box are held by QPointer because they can be destroyed first.
 */
#ifndef FILLSTROKESETTINGS_H
#define FILLSTROKESETTINGS_H

#include "Animators/paintsettingsapplier.h"
#include "Animators/painttype.h"
#include "Animators/valueaction.h"
#include "Graphics/kstrokestyle.h"
#include "Segments/qcubicsegment1d.h"
#include "conncontext.h"

#include <QColor>
#include <QPointer>
#include <QTabWidget>

class Actions;
class BoundingBox;
class Canvas;
class BrushContexedWrapper;
class BrushLabel;
class BrushSelectionWidget;
class BrushSettingsAnimator;
class ColorAnimator;
class ColorSettingsWidget;
class Document;
class Gradient;
class GradientWidget;
class OutlineSettingsAnimator;
class PaintSettingsAnimator;
class QPushButton;
class QrealAnimatorValueSlider;
class Segment1DEditor;
class SimpleBrushWrapper;

// The fill or the stroke of the current box, shown and edited for every selected box:
// paint type, colour, gradient, width, join and cap, stroke brush and its curves.
class FillStrokeSettingsWidget : public QTabWidget
{
    Q_OBJECT
public:
    // The document is kept by reference, so it must outlive the widget.
    FillStrokeSettingsWidget(Document& document, QWidget* parent = nullptr);

    // Null is allowed: it unbinds the width and curve editors and drops both colour animators,
    // while the last paint types stay.
    void setCurrentBox(BoundingBox* box);
    void clearAll();

    // shows a paint type's controls and applies it to the selection; a type outside
    // 0 to 3 fails without either
    void paintTypeSet(PaintType type);
    // Changes only which side is shown and edited; the selected boxes keep their paint.
    void setFillTarget();
    void setStrokeTarget();

    int target() const { return mTarget; }
    PaintType getCurrentPaintType() const;
    Gradient* getCurrentGradient() const;

    // The values index mButtons and run from 0 to 13, so a new one needs a larger array. Caps must
    // stay at or below capRound and joins above it, since the constructor tells them apart with a
    // single comparison.
    enum Button
    {
        fill,
        stroke,
        none,
        flat,
        brush,
        gradient,
        linear,
        radial,
        capFlat,
        capSquare,
        capRound,
        joinBevel,
        joinMiter,
        joinRound
    };
    QPushButton* button(Button which) const { return mButtons[which]; }
    ColorSettingsWidget* colorEditor() const { return mColorSettingsWidget; }
    GradientWidget* gradientEditor() const { return mGradientWidget; }
    BrushLabel* brushLabel() const { return mBrushLabel; }
    QWidget* strokeSettings() const { return mStrokeSettingsWidget; }
    QWidget* joinAndCap() const { return mStrokeJoinCapWidget; }
    QWidget* gradientTypeRow() const { return mGradientTypeWidget; }
    QrealAnimatorValueSlider* widthField() const { return mLineWidthSpin; }
    // Null when there was no outline brush context at construction.
    BrushSelectionWidget* brushSelection() const { return mBrushSelectionWidget; }
    // The caller keeps index within 0 to 3, in the order width, pressure, spacing, time.
    Segment1DEditor* curveEditor(int index) const { return mCurveEditors[index]; }
    kStrokeStyle::Cap capStyle() const { return mCurrentCapStyle; }
    kStrokeStyle::Join joinStyle() const { return mCurrentJoinStyle; }

private:
    QPushButton* newButton(const QString& text, const QString& icon, const char* objectName);
    QWidget* buildFillStrokeTab();
    QWidget* buildCurvesTab();
    void connectWidthField(Actions* actions);
    void connectCurveEditor(Segment1DEditor* editor,
                            void (Canvas::*apply)(const ValueAction<qCubicSegment1D>&));

    void updateAfterTargetChanged();
    void showControlsForPaintType(PaintType type);
    void showNoneControls();
    void showFlatControls();
    void showGradientControls();
    void showBrushControls();
    void setTabBarShown(bool shown);
    void updateColorAnimator();
    void connectGradientWidget();
    void disconnectGradientWidget();
    void setFillAndStrokeSettings(PaintSettingsAnimator* fill, OutlineSettingsAnimator* stroke);
    void setFillValuesFromFillSettings(PaintSettingsAnimator* fill);
    void setStrokeValuesFromStrokeSettings(OutlineSettingsAnimator* stroke);
    void setBrushSettings(BrushSettingsAnimator* settings);
    void setStrokeBrush(SimpleBrushWrapper* brush);
    void setCapStyle(kStrokeStyle::Cap cap);
    void setJoinStyle(kStrokeStyle::Join join);
    void checkPaintTypeButton(PaintType type);

    void setCurrentPaintType(PaintType type);
    void setCurrentGradient(Gradient* gradient);
    GradientType getCurrentGradientType() const;
    void setCurrentGradientType(GradientType type);
    ColorAnimator* getCurrentColorAnimator() const;

    void setPaintTypeFromButton(PaintType type);
    // Without a gradient chosen, gradient paint takes the scene's first one, or a new one
    // when it has none, so that it never paints with nothing. Null without a scene.
    Gradient* gradientToStartWith();
    void applyGradient();
    void setGradient(Gradient* gradient);
    void setGradientType(GradientType type);
    void colorSettingReceived(const ColorSetting& setting);
    void applyCapStyleToSelected();
    void applyJoinStyleToSelected();
    void applyStrokeBrushToSelected(SimpleBrushWrapper* brush);
    void strokeBrushChosen(BrushContexedWrapper* entry);
    void applyToSelected(const PaintSettingsApplier& applier);
    Canvas* activeScene() const;
    void finishAction();

    Document& mDocument;
    // A PaintSetting target kept as an int, and cast back to the enum where a setting is built.
    int mTarget = PaintSetting::FILL;
    // Both turn null when their animator is destroyed, so the colour editor is not handed a
    // dangling pointer on the next update.
    QPointer<ColorAnimator> mFillColorAnimator;
    QPointer<ColorAnimator> mStrokeColorAnimator;
    PaintType mFillPaintType = PaintType::none;
    PaintType mStrokePaintType = PaintType::none;
    QColor mFillColor;
    QColor mStrokeColor;
    GradientType mStrokeGradientType = GradientType::linear;
    GradientType mFillGradientType = GradientType::linear;
    QPointer<Gradient> mStrokeGradient;
    QPointer<Gradient> mFillGradient;
    kStrokeStyle::Cap mCurrentCapStyle = kStrokeStyle::Cap::round;
    kStrokeStyle::Join mCurrentJoinStyle = kStrokeStyle::Join::round;

    // Filled in buildFillStrokeTab, one slot for each Button value.
    QPushButton* mButtons[14] = {};
    QWidget* mGradientTypeWidget = nullptr;
    QWidget* mStrokeSettingsWidget = nullptr;
    QWidget* mStrokeJoinCapWidget = nullptr;
    BrushLabel* mBrushLabel = nullptr;
    QrealAnimatorValueSlider* mLineWidthSpin = nullptr;
    GradientWidget* mGradientWidget = nullptr;
    ColorSettingsWidget* mColorSettingsWidget = nullptr;
    BrushSelectionWidget* mBrushSelectionWidget = nullptr;
    Segment1DEditor* mCurveEditors[4] = {};
    // Links from the gradient editor, made when the gradient controls are shown and dropped for
    // flat and brush paint.
    ConnContext mGradientConn;

    // The brush link to the current box when that is a PathBox, and empty otherwise. Each call of
    // setCurrentBox replaces it.
    ConnContext mBoxConn;
    QPointer<BoundingBox> mCurrentBox;
};

#endif // FILLSTROKESETTINGS_H
