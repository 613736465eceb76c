#ifndef BOXSINGLEWIDGET_H
#define BOXSINGLEWIDGET_H

#include "Graphics/kblendmode.h"
#include "Graphics/kpath.h"
#include "conncontext.h"
#include "framerange.h"
#include "singlewidget.h"

#include <functional>

class BoolPropertyWidget;
class BoxScroller;
class BoxTargetWidget;
class ColorAnimatorButton;
class ComboBoxProperty;
class ContainerBox;
class GraphAnimator;
class Key;
class kComboBox;
class PixmapActionButton;
class Property;
class QHBoxLayout;
class QrealAnimatorValueSlider;
class TimelineMovable;

// One row of the object and property tree: the name of a box, sound, effect or property
// with the buttons and the one inline editor its kind takes. Rows are reused: binding
// drops everything of the previous target.
class BoxSingleWidget : public SingleWidget
{
    Q_OBJECT
public:
    explicit BoxSingleWidget(BoxScroller* parent);

    void setTargetAbstraction(SWT_Abstraction* abstraction) override;

    // the row icons, shared by every row; loaded once
    static void loadStaticPixmaps();
    static void clearStaticPixmaps();
    static bool staticPixmapsLoaded();

    // the keys view's hooks; nothing for a hidden row or a target that is no animator
    void drawKeys(QPainter* p, qreal pixelsPerFrame, const FrameRange& absFrameRange);
    Key* getKeyAtPos(int x, qreal pixelsPerFrame, int minViewedFrame);
    TimelineMovable* getTimelineMovable(int x, qreal pixelsPerFrame, int minViewedFrame);

    void clearHighlight();

    // the blend mode the item at the index stands for
    kBlendMode blendModeAt(int index) const;
    // the fill rule of the combo's index; Qt counts its rules the other way round
    static kPath::FillType sFillTypeForIndex(int index);

    // for tests and the keys view
    BoxScroller* parentScroller() const { return mParent; }
    QWidget* nameArea() const { return mFillWidget; }
    kComboBox* blendModeCombo() const { return mBlendModeCombo; }
    kComboBox* propertyCombo() const { return mPropertyCombo; }
    kComboBox* pathBlendModeCombo() const { return mPathBlendModeCombo; }
    kComboBox* fillTypeCombo() const { return mFillTypeCombo; }
    QrealAnimatorValueSlider* firstSlider() const { return mValueSlider; }
    QrealAnimatorValueSlider* secondSlider() const { return mSecondValueSlider; }
    ColorAnimatorButton* colorButton() const { return mColorButton; }
    BoolPropertyWidget* boolField() const { return mCheckBox; }
    BoxTargetWidget* boxTargetField() const { return mBoxTargetWidget; }
    PixmapActionButton* recordButton() const { return mRecordButton; }
    PixmapActionButton* contentButton() const { return mContentButton; }
    PixmapActionButton* visibleButton() const { return mVisibleButton; }
    PixmapActionButton* lockedButton() const { return mLockedButton; }
    PixmapActionButton* hwSupportButton() const { return mHwSupportButton; }
    PixmapActionButton* promoteButton() const { return mPromoteToLayerButton; }
    bool isHighlighted() const { return mHighlighted; }
    ContainerBox* promoteTarget() const;

signals:
    // a row command or an inline edit is over; the holder of the document ends the action
    void editFinished();
    // a drag changed a value; the holder of the document redraws the scenes
    void editChanging();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    PixmapActionButton* addButton(const std::function<const QPixmap*()>& pixmap,
                                  void (BoxSingleWidget::*action)());
    void buildCombos();
    void chooseEditor(Property* property);
    void chooseComplexEditor(Property* property);
    void bindComboProperty(ComboBoxProperty* property);
    void connectPixmapSources(Property* property);
    void updateBlendModeCombo();
    void updatePathCombo();
    void updateFillTypeCombo();
    void updatePointSliders();
    void paintGraphMark(QPainter& p, GraphAnimator* graph, int x) const;
    int widthAfterName() const;
    bool onName(const QPointF& pos) const;
    void pressName(QMouseEvent* event);
    void moveName(QMouseEvent* event);
    void releaseName(QMouseEvent* event);
    void openContextMenu(const QPoint& globalPos, bool shift);
    void startDrag();

    const QPixmap* recordPixmap() const;
    const QPixmap* contentPixmap() const;
    const QPixmap* visiblePixmap() const;
    const QPixmap* lockedPixmap() const;
    const QPixmap* hwSupportPixmap() const;

    void switchRecording();
    void switchContent();
    void switchVisible();
    void switchLocked();
    void switchHwSupport();
    // adds the number to the keys view's graphs, or takes it away
    void switchGraph(GraphAnimator* graph);
    void promoteToLayer();
    void finishRowAction();
    void runReported(const std::function<void()>& fn);

    bool mHighlighted = false;
    bool mBlendModeVisible = false;
    bool mPathBlendModeVisible = false;
    bool mFillTypeVisible = false;
    BoxScroller* const mParent;
    bool mDragPressPos = false;
    int mPressX = 0;
    int mPressY = 0;
    PixmapActionButton* mRecordButton = nullptr;
    PixmapActionButton* mContentButton = nullptr;
    PixmapActionButton* mVisibleButton = nullptr;
    PixmapActionButton* mLockedButton = nullptr;
    PixmapActionButton* mHwSupportButton = nullptr;
    ColorAnimatorButton* mColorButton = nullptr;
    BoxTargetWidget* mBoxTargetWidget = nullptr;
    QWidget* mFillWidget = nullptr;
    BoolPropertyWidget* mCheckBox = nullptr;
    QHBoxLayout* mMainLayout = nullptr;
    QrealAnimatorValueSlider* mValueSlider = nullptr;
    QrealAnimatorValueSlider* mSecondValueSlider = nullptr;
    PixmapActionButton* mPromoteToLayerButton = nullptr;
    kComboBox* mPropertyCombo = nullptr;
    kComboBox* mBlendModeCombo = nullptr;
    kComboBox* mPathBlendModeCombo = nullptr;
    kComboBox* mFillTypeCombo = nullptr;
    ConnContext mTargetConn;
};

#endif // BOXSINGLEWIDGET_H
