/*
 * Binds a reusable tree row to one target at a time and paints it. setTargetAbstraction drops the
 * old connections, shows the buttons that suit the target's kind, lets chooseEditor pick the
 * inline editor and connects the signals that repaint the row. The buttons take their pictures
 * from functions that read the target's current state, so a change needs only a repaint. The name,
 * selection and tints are painted by the row itself, starting at mFillWidget, whose position also
 * decides whether the wide editors fit. The icons are shared by the rows and must be loaded before
 * they can appear.
 */
#include "boxsinglewidget.h"

#include "Animators/SmartPath/smartpathanimator.h"
#include "Animators/SmartPath/smartpathcollection.h"
#include "Animators/boolproperty.h"
#include "Animators/boolpropertycontainer.h"
#include "Animators/boxtargetproperty.h"
#include "Animators/coloranimator.h"
#include "Animators/comboboxproperty.h"
#include "Animators/graphanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "BlendEffects/blendeffectcollection.h"
#include "Boxes/containerbox.h"
#include "Boxes/keffect.h"
#include "GUI/kcombobox.h"
#include "GUI/qrealanimatorvalueslider.h"
#include "Private/ksettings.h"
#include "RasterEffects/rastereffect.h"
#include "RasterEffects/rastereffectcollection.h"
#include "boolpropertywidget.h"
#include "boxscroller.h"
#include "boxtargetwidget.h"
#include "coloranimatorbutton.h"
#include "graphselection.h"
#include "pixmapactionbutton.h"
#include "sizesetter.h"
#include "uihelpers.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// The row icons, in the order they are read.
enum RowIcon
{
    iconVisible,
    iconHidden,
    iconBoxChildrenShown,
    iconBoxChildrenHidden,
    iconChildrenShown,
    iconChildrenHidden,
    iconLocked,
    iconUnlocked,
    iconMuted,
    iconUnmuted,
    iconRecording,
    iconNotRecording,
    iconChildRecording,
    iconCpu,
    iconGpu,
    iconCpuOrGpu,
    iconGraph,
    iconPromote,
    // Stays last: its value is the number of icons and sizes both the file table and the pixmap
    // array.
    iconCount
};

// Position is the only link to RowIcon, so a new icon needs its file name at the same place here
// as its enumerator has there.
const char* const kIconFiles[iconCount] = {"/visible.png",
                                           "/hidden.png",
                                           "/childrenVisible.png",
                                           "/childrenHidden.png",
                                           "/childrenVisibleSmall.png",
                                           "/childrenHiddenSmall.png",
                                           "/locked.png",
                                           "/unlocked.png",
                                           "/muted.png",
                                           "/unmuted.png",
                                           "/recording.png",
                                           "/notRecording.png",
                                           "/childRecording.png",
                                           "/c.png",
                                           "/g.png",
                                           "/cg.png",
                                           "/graphProperty.png",
                                           "/promoteToLayer.png"};

QPixmap* gIcons[iconCount] = {};
bool gIconsLoaded = false;

// Gives null before loadStaticPixmaps has run and again after clearStaticPixmaps, so callers that
// need a size must allow for that, as paintGraphMark does.
const QPixmap* icon(RowIcon which)
{
    return gIcons[which];
}

// the modes a box may take, in the combo's order, with their names
const char* const kBlendModeNames[] = {
    "SrcOver",  "DstOver",    "SrcIn",      "DstIn",     "SrcOut",    "DstOut",     "SrcATop",
    "DstATop",  "Xor",        "Plus",       "Modulate",  "Screen",    "Overlay",    "Darken",
    "Lighten",  "ColorDodge", "ColorBurn",  "HardLight", "SoftLight", "Difference", "Exclusion",
    "Multiply", "Hue",        "Saturation", "Color",     "Luminosity"};
// The code of the first name in the table. Name i stands for code 3 + i, so SrcOver is 3, Xor is
// 11 and Luminosity, the last of the 26, is 28.
constexpr int kFirstListedBlendMode = 3;

// Turns a mode into its combo text by subtracting the first listed code. Code 11 gives index 8,
// "Xor"; codes 0 to 2 give a negative index and 29 gives 26, one past the end, so both yield a
// null string.
QString blendModeName(const kBlendMode mode)
{
    const int index = int(mode) - kFirstListedBlendMode;
    if (index < 0 || index >= int(std::size(kBlendModeNames)))
        return QString();
    return kBlendModeNames[index];
}

} // namespace

void BoxSingleWidget::loadStaticPixmaps()
{
    // A second call would otherwise overwrite the pointers and leak the pixmaps already loaded.
    if (gIconsLoaded)
        return;
    // QPixmap needs a running GUI application, so this has to be called after the application
    // object exists.
    for (int i = 0; i < iconCount; i++)
        gIcons[i] = new QPixmap(kSettings::sIconsDir() + kIconFiles[i]);
    gIconsLoaded = true;
}

void BoxSingleWidget::clearStaticPixmaps()
{
    if (!gIconsLoaded)
        return;
    // The loop takes each pointer by reference so that the array entry itself becomes null. With
    // the flag reset as well, the icons can be loaded again later.
    for (QPixmap*& pixmap : gIcons) {
        delete pixmap;
        pixmap = nullptr;
    }
    gIconsLoaded = false;
}

bool BoxSingleWidget::staticPixmapsLoaded()
{
    return gIconsLoaded;
}

// Any index other than 1 means winding, including the -1 that a combo without a selection reports.
kPath::FillType BoxSingleWidget::sFillTypeForIndex(const int index)
{
    return index == 1 ? kPath::FillType::evenOdd : kPath::FillType::winding;
}

// The combo has no entries for the inverse rules, so inverse even-odd is shown as "Even-odd" and
// inverse winding as "Winding". Picking an entry stores the plain rule, because sFillTypeForIndex
// gives only those two.
static int indexForFillType(const kPath::FillType type)
{
    return type == kPath::FillType::evenOdd || type == kPath::FillType::inverseEvenOdd ? 1 : 0;
}

// Reads the code stored with the item instead of counting from the index, because the separators
// shift the rows. Xor is name 8 but sits at combo index 9, and its data still says 11.
kBlendMode BoxSingleWidget::blendModeAt(const int index) const
{
    return gBlendModeFromCode(mBlendModeCombo->itemData(index).toInt());
}

// The button gets a function, not a picture, so it can follow the target as the row is rebound.
// Buttons join the layout in the order of the calls, which makes that order their place from left
// to right.
PixmapActionButton* BoxSingleWidget::addButton(const std::function<const QPixmap*()>& pixmap,
                                               void (BoxSingleWidget::*action)())
{
    const auto button = new PixmapActionButton(this);
    button->setPixmapFunction(pixmap);
    connect(button, &BoxesListActionButton::pressed, this,
            [this, action]() { runReported([this, action]() { (this->*action)(); }); });
    mMainLayout->addWidget(button);
    return button;
}

static kComboBox* newRowCombo(QWidget* const parent)
{
    const auto combo = new kComboBox(parent);
    combo->setWheelMode(kComboBox::WheelMode::enabledWithCtrl);
    // Without this a click on the combo would take the keyboard focus away from the widget that
    // has it.
    combo->setFocusPolicy(Qt::NoFocus);
    // Maximum keeps the combo no wider than its size hint, so the spare width of the row goes to
    // other widgets.
    combo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Minimum);
    return combo;
}

BoxSingleWidget::BoxSingleWidget(BoxScroller* const parent) : SingleWidget(parent), mParent(parent)
{
    // a class of its own keeps the style sheet's plain-widget background
    setAttribute(Qt::WA_StyledBackground);
    mMainLayout = new QHBoxLayout(this);
    mMainLayout->setSpacing(0);
    mMainLayout->setContentsMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    mMainLayout->setAlignment(Qt::AlignLeft);

    mRecordButton =
        addButton([this]() { return recordPixmap(); }, &BoxSingleWidget::switchRecording);
    mContentButton =
        addButton([this]() { return contentPixmap(); }, &BoxSingleWidget::switchContent);
    mVisibleButton =
        addButton([this]() { return visiblePixmap(); }, &BoxSingleWidget::switchVisible);
    mLockedButton = addButton([this]() { return lockedPixmap(); }, &BoxSingleWidget::switchLocked);
    mHwSupportButton =
        addButton([this]() { return hwSupportPixmap(); }, &BoxSingleWidget::switchHwSupport);

    // An empty widget that reserves the place for the name, which paintEvent draws on the row
    // itself. Its x is where the name starts and its geometry is the part tinted on selection, so
    // it has to come after the left buttons and before the editors.
    mFillWidget = new QWidget(this);
    mFillWidget->setObjectName("transparentWidget");
    mMainLayout->addWidget(mFillWidget);

    mPromoteToLayerButton =
        addButton([this]() { return promoteTarget() ? icon(iconPromote) : nullptr; },
                  &BoxSingleWidget::promoteToLayer);
    mPromoteToLayerButton->setToolTip("Promote to Layer");

    // The sliders and the colour button start without a target; chooseEditor supplies one when the
    // row is bound. Their stretch of 2 lets them take the spare width ahead of widgets added with
    // no stretch.
    mValueSlider = new QrealAnimatorValueSlider(nullptr, this);
    mMainLayout->addWidget(mValueSlider, 2);
    mSecondValueSlider = new QrealAnimatorValueSlider(nullptr, this);
    mMainLayout->addWidget(mSecondValueSlider, 2);

    mColorButton = new ColorAnimatorButton(static_cast<ColorAnimator*>(nullptr), this);
    mMainLayout->addWidget(mColorButton, 2);
    // Six pixels less leaves three above and three below, so the colour field does not touch its
    // neighbours in the next rows.
    mColorButton->setFixedHeight(mColorButton->height() - 6);
    mColorButton->setContentsMargins(0, 3, 0, 3);

    buildCombos();

    mBoxTargetWidget = new BoxTargetWidget(this);
    mMainLayout->addWidget(mBoxTargetWidget);
    mCheckBox = new BoolPropertyWidget(this);
    mMainLayout->addWidget(mCheckBox);
    // Only the sliders also forward editChanging, which is sent while a drag is still going on;
    // the box target and check box report just the finished edit.
    for (QrealAnimatorValueSlider* const slider : {mValueSlider, mSecondValueSlider}) {
        connect(slider, &QDoubleSlider::editFinished, this, &BoxSingleWidget::editFinished);
        connect(slider, &QDoubleSlider::editChanging, this, &BoxSingleWidget::editChanging);
    }
    connect(mBoxTargetWidget, &BoxTargetWidget::editFinished, this, &BoxSingleWidget::editFinished);
    connect(mCheckBox, &BoolPropertyWidget::editFinished, this, &BoxSingleWidget::editFinished);

    kSizesUI::widget.addHalfSpacing(mMainLayout);
    // A row starts hidden, and while it is hidden drawKeys, getKeyAtPos and getTimelineMovable do
    // nothing.
    hide();
    connectAppFont(this);
}

// Creates the four combos once for the life of the row. Their handlers use the activated signal,
// which Qt sends only for a choice by the user, so setting the current item from code while
// binding does not write back to the target. Three of the handlers look up the target at the
// moment of the choice and can stay connected; the property combo gets its handler in
// bindComboProperty.
void BoxSingleWidget::buildCombos()
{
    mPropertyCombo = newRowCombo(this);
    mMainLayout->addWidget(mPropertyCombo);

    mBlendModeCombo = newRowCombo(this);
    mMainLayout->addWidget(mBlendModeCombo);
    mBlendModeCombo->setObjectName("blendModeCombo");
    // The mode's code travels with the item as its data, which blendModeAt relies on once the
    // separators are in.
    for (int i = 0; i < int(std::size(kBlendModeNames)); i++)
        mBlendModeCombo->addItem(kBlendModeNames[i], kFirstListedBlendMode + i);
    // Each position counts the separators already inserted, so the order matters. The first goes
    // before Xor at 8; that moves Darken from 13 to 14, where the second goes. The third lands
    // before Difference at 21 and the fourth before Hue at 25.
    for (const int at : {8, 14, 21, 25})
        mBlendModeCombo->insertSeparator(at);
    connect(mBlendModeCombo, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (const auto abstraction = getTargetAbstraction()) {
            if (const auto box = abstraction->getTarget()->toBoundingBox())
                box->setBlendModeSk(blendModeAt(index));
        }
        finishRowAction();
    });

    mPathBlendModeCombo = newRowCombo(this);
    mMainLayout->addWidget(mPathBlendModeCombo);
    // The index is cast straight to SmartPathAnimator::Mode, and the mode is cast back to an index
    // when shown, so these names must keep the order of that enum.
    mPathBlendModeCombo->addItems(
        {"Normal", "Add", "Remove", "Remove reverse", "Intersect", "Exclude", "Divide"});
    connect(mPathBlendModeCombo, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (const auto target = getTarget()) {
            if (const auto path = dynamic_cast<SmartPathAnimator*>(target))
                path->setMode(SmartPathAnimator::Mode(index));
        }
        finishRowAction();
    });

    mFillTypeCombo = newRowCombo(this);
    mMainLayout->addWidget(mFillTypeCombo);
    mFillTypeCombo->addItems({"Winding", "Even-odd"});
    connect(mFillTypeCombo, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (const auto target = getTarget()) {
            if (const auto collection = dynamic_cast<SmartPathCollection*>(target))
                collection->setFillType(sFillTypeForIndex(index));
        }
        finishRowAction();
    });
}

// Finds the group that the promote button would turn into a layer. A container row answers for
// itself, and gives null if it is a layer already. A raster or blend effect collection answers
// with the nearest box above it if that is a group; other rows give null, which hides the button.
ContainerBox* BoxSingleWidget::promoteTarget() const
{
    SingleWidgetTarget* const target = getTarget();
    if (!target)
        return nullptr;
    if (ContainerBox* const group = target->toContainerBox())
        return group->isLayer() ? nullptr : group;
    if (!dynamic_cast<RasterEffectCollection*>(target) &&
        !dynamic_cast<BlendEffectCollection*>(target))
        return nullptr;
    BoundingBox* const box = target->toProperty()->firstBoxAbove();
    return box && box->isGroup() ? box->toContainerBox() : nullptr;
}

void BoxSingleWidget::setTargetAbstraction(SWT_Abstraction* const abstraction)
{
    // Comes first because rows are reused: a connection left from the previous target would go on
    // changing this row's editors.
    mTargetConn.clear();
    SingleWidget::setTargetAbstraction(abstraction);
    SingleWidgetTarget* const target = abstraction ? abstraction->getTarget() : nullptr;
    Property* const property = target ? target->toProperty() : nullptr;
    if (!property)
        return;
    mTargetConn << connect(property, &SingleWidgetTarget::SWT_changedDisabled, this,
                           qOverload<>(&QWidget::update))
                << connect(property, &Property::prp_nameChanged, this,
                           qOverload<>(&QWidget::update));

    // The kind tests run once per binding and decide which buttons can appear at all. An icon
    // function may still return null for a visible button, as contentPixmap does for a property
    // without children.
    const bool animator = property->toAnimator();
    const bool graph = dynamic_cast<GraphAnimator*>(property);
    const bool complex = property->toComplexAnimator();
    const bool boxOrSound = property->tokBoxOrSound();
    const bool effect = dynamic_cast<kEffect*>(property);
    mContentButton->setVisible(complex);
    // Boxes and sounds can be animators too, but they get no record button; recordPixmap makes the
    // same exception.
    mRecordButton->setVisible(animator && !boxOrSound);
    mVisibleButton->setVisible(boxOrSound || effect || graph);
    mLockedButton->setVisible(property->toBoundingBox());
    mHwSupportButton->setVisible(dynamic_cast<RasterEffect*>(property));
    mBoxTargetWidget->setVisible(dynamic_cast<BoxTargetProperty*>(property));
    mCheckBox->setVisible(dynamic_cast<BoolProperty*>(property) ||
                          dynamic_cast<BoolPropertyContainer*>(property));
    // Has to run before chooseEditor. A collapsed property whose row property is a combo is hidden
    // here and shown again by bindComboProperty; the other way round it would stay hidden.
    mPropertyCombo->setVisible(dynamic_cast<ComboBoxProperty*>(property));

    ContainerBox* const promote = promoteTarget();
    mPromoteToLayerButton->setVisible(promote);
    if (promote) {
        // The type can change while the row stays bound, so the button disappears once the group
        // has become a layer and returns if it turns back.
        mTargetConn << connect(promote, &ContainerBox::switchedGroupLayer, this,
                               [this](const kBoxType type) {
                                   mPromoteToLayerButton->setVisible(type == kBoxType::group);
                               });
        // Only a box's own row has the blend mode combo. On an effect collection's row the
        // promoted box is a different one, so there is nothing to enable.
        if (property->toBoundingBox())
            mTargetConn << connect(promote, &ContainerBox::switchedGroupLayer, this,
                                   [this](const kBoxType type) {
                                       mBlendModeCombo->setEnabled(type == kBoxType::layer);
                                   });
    }
    chooseEditor(property);
    connectPixmapSources(property);
    // Slider visibility follows from the targets chooseEditor has just set, and the three combo
    // updates read the flags it has set, so these lines must stay after it.
    mValueSlider->setVisible(mValueSlider->getTarget());
    mSecondValueSlider->setVisible(mSecondValueSlider->getTarget());
    updateBlendModeCombo();
    updatePathCombo();
    updateFillTypeCombo();
}

// Serves both a combo property's own row and a collapsed parent that shows one. The items are
// replaced at each binding, since the value names belong to the property.
void BoxSingleWidget::bindComboProperty(ComboBoxProperty* const property)
{
    mPropertyCombo->clear();
    mPropertyCombo->addItems(property->getValueNames());
    mPropertyCombo->setCurrentIndex(property->getCurrentValue());
    mPropertyCombo->show();
    // The choice arrives from the combo, not from the property, so the connection outlives a
    // deleted property. The guarded pointer turns null then, and the choice writes nothing.
    const QPointer<ComboBoxProperty> guarded = property;
    // The handler for activated is kept with the target's connections, unlike those in
    // buildCombos, because it captures the property. Left connected, it would write a later choice
    // to the earlier property too.
    mTargetConn << connect(property, &ComboBoxProperty::valueChanged, mPropertyCombo,
                           &QComboBox::setCurrentIndex)
                << connect(mPropertyCombo, qOverload<int>(&QComboBox::activated), this,
                           [this, guarded](const int index) {
                               if (guarded)
                                   guarded->setCurrentValue(index);
                               finishRowAction();
                           });
}

// Clears what the last target left and then takes the first kind that matches. The order of the
// tests matters: boxes and sounds are settled before the property types, and single values before
// the general test for complex animators.
void BoxSingleWidget::chooseEditor(Property* const property)
{
    // These flags say only that the kind of target wants the combo. Whether it is shown also
    // depends on the width, which changes later, so the update methods combine the two.
    mBlendModeVisible = false;
    mPathBlendModeVisible = false;
    mFillTypeVisible = false;
    mHighlighted = false;
    mColorButton->setColorTarget(nullptr);
    mColorButton->hide();
    mValueSlider->setTarget(nullptr);
    mSecondValueSlider->setTarget(nullptr);

    if (BoundingBox* const box = property->toBoundingBox()) {
        mBlendModeVisible = true;
        mBlendModeCombo->setCurrentText(blendModeName(box->getBlendMode()));
        // A plain group cannot choose a blend mode; the combo shows its mode but stays disabled
        // until the group becomes a layer.
        mBlendModeCombo->setEnabled(!box->isGroup());
        mTargetConn << connect(box, &BoundingBox::blendModeChanged, this,
                               [this](const kBlendMode mode) {
                                   mBlendModeCombo->setCurrentText(blendModeName(mode));
                               });
    } else if (property->tokSound()) {
    } else if (const auto boolProperty = dynamic_cast<BoolProperty*>(property)) {
        mCheckBox->setTarget(boolProperty);
        mTargetConn << connect(boolProperty, &BoolProperty::valueChanged, mCheckBox,
                               qOverload<>(&QWidget::update));
    } else if (const auto container = dynamic_cast<BoolPropertyContainer*>(property)) {
        mCheckBox->setTarget(container);
        mTargetConn << connect(container, &BoolPropertyContainer::valueChanged, mCheckBox,
                               qOverload<>(&QWidget::update));
    } else if (const auto combo = dynamic_cast<ComboBoxProperty*>(property)) {
        bindComboProperty(combo);
    } else if (const auto number = dynamic_cast<QrealAnimator*>(property)) {
        mValueSlider->setTarget(number);
        // The same slider may have served as the left half of a point's pair before, so the
        // neighbour setting has to be taken back.
        mValueSlider->setRightNeighbour(false);
    } else if (!property->toComplexAnimator()) {
        if (const auto boxTarget = dynamic_cast<BoxTargetProperty*>(property)) {
            mBoxTargetWidget->setTargetProperty(boxTarget);
        } else if (const auto path = dynamic_cast<SmartPathAnimator*>(property)) {
            mPathBlendModeVisible = true;
            mPathBlendModeCombo->setCurrentIndex(int(path->getMode()));
            mTargetConn << connect(path, &SmartPathAnimator::pathBlendModeChagned, this,
                                   [this](const SmartPathAnimator::Mode mode) {
                                       mPathBlendModeCombo->setCurrentIndex(int(mode));
                                   });
        }
    } else {
        chooseComplexEditor(property);
    }
}

// The colour button and the fill rule are offered whether the row is open or closed. The other
// editors stand in for child rows and are set up only while the content is collapsed, so a value
// is not shown twice.
void BoxSingleWidget::chooseComplexEditor(Property* const property)
{
    if (const auto color = dynamic_cast<ColorAnimator*>(property)) {
        mColorButton->setColorTarget(color);
        mColorButton->show();
    } else if (const auto paths = dynamic_cast<SmartPathCollection*>(property)) {
        mFillTypeVisible = true;
        mFillTypeCombo->setCurrentIndex(indexForFillType(paths->getFillType()));
        mTargetConn << connect(paths, &SmartPathCollection::fillTypeChanged, this,
                               [this](const kPath::FillType type) {
                                   mFillTypeCombo->setCurrentIndex(indexForFillType(type));
                               });
    }
    SWT_Abstraction* const abstraction = getTargetAbstraction();
    if (abstraction->contentVisible())
        return;
    if (dynamic_cast<QPointFAnimator*>(property))
        return updatePointSliders();
    // A collapsed animator can name one child to edit in its own row. If it names none, the casts
    // of a null pointer give null and the row has no editor.
    Property* const shown = property->toComplexAnimator()->ca_getRowProperty();
    if (const auto number = dynamic_cast<QrealAnimator*>(shown)) {
        mValueSlider->setTarget(number);
        mValueSlider->setRightNeighbour(false);
    } else if (const auto color = dynamic_cast<ColorAnimator*>(shown)) {
        mColorButton->setColorTarget(color);
        mColorButton->show();
    } else if (const auto combo = dynamic_cast<ComboBoxProperty*>(shown)) {
        bindComboProperty(combo);
    }
}

// Connects each state shown by an icon to a repaint of just the button that shows it. Selection
// repaints the whole row, because paintEvent draws it behind the name.
void BoxSingleWidget::connectPixmapSources(Property* const property)
{
    const auto repaint = [](QWidget* const widget) { return [widget]() { widget->update(); }; };
    if (Animator* const animator = property->toAnimator())
        mTargetConn << connect(animator, &Animator::anim_isRecordingChanged, this,
                               repaint(mRecordButton));
    if (const auto effect = dynamic_cast<kEffect*>(property)) {
        mTargetConn << connect(effect, &kEffect::effectVisibilityChanged, this,
                               repaint(mVisibleButton));
        if (const auto raster = dynamic_cast<RasterEffect*>(property))
            mTargetConn << connect(raster, &RasterEffect::hardwareSupportChanged, this,
                                   repaint(mHwSupportButton));
    }
    if (kBoxOrSound* const boxOrSound = property->tokBoxOrSound()) {
        mTargetConn << connect(boxOrSound, &kBoxOrSound::visibilityChanged, this,
                               repaint(mVisibleButton))
                    << connect(boxOrSound, &kBoxOrSound::selectionChanged, this, repaint(this))
                    << connect(boxOrSound, &kBoxOrSound::lockedChanged, this,
                               repaint(mLockedButton));
    } else {
        mTargetConn << connect(property, &Property::prp_selectionChanged, this, repaint(this));
    }
}

// The width from the start of the name to the right edge, shared by the name and the editors. It
// shrinks as the name area moves right.
int BoxSingleWidget::widthAfterName() const
{
    return width() - mFillWidget->x();
}

// Shown only if more than ten widget sizes are left from the name on. With a size of 20, a 400
// wide row whose name starts at 150 has 250 and shows the combo; starting at 200 it has exactly
// 200 and does not.
void BoxSingleWidget::updateBlendModeCombo()
{
    mBlendModeCombo->setVisible(mBlendModeVisible &&
                                widthAfterName() > 10 * kSizesUI::widget.get());
}

// Needs eight sizes where the blend mode combo needs ten, so at a size of 20 it appears from 161
// pixels on.
void BoxSingleWidget::updatePathCombo()
{
    mPathBlendModeCombo->setVisible(mPathBlendModeVisible &&
                                    widthAfterName() > 8 * kSizesUI::widget.get());
}

void BoxSingleWidget::updateFillTypeCombo()
{
    mFillTypeCombo->setVisible(mFillTypeVisible && widthAfterName() > 8 * kSizesUI::widget.get());
}

// Shows x and y side by side on a collapsed point row. It runs on each resize for whatever the row
// holds, so it returns early for other targets and leaves the slider of a plain number alone.
void BoxSingleWidget::updatePointSliders()
{
    SWT_Abstraction* const abstraction = getTargetAbstraction();
    const auto point =
        abstraction ? dynamic_cast<QPointFAnimator*>(abstraction->getTarget()) : nullptr;
    if (!point || abstraction->contentVisible())
        return;
    if (widthAfterName() <= 10 * kSizesUI::widget.get()) {
        // Hiding is not enough: setTargetAbstraction shows a slider again if it still has a
        // target.
        mValueSlider->setTarget(nullptr);
        mSecondValueSlider->setTarget(nullptr);
        mValueSlider->hide();
        mSecondValueSlider->hide();
        return;
    }
    mValueSlider->setTarget(point->getXAnimator());
    mValueSlider->setRightNeighbour(true);
    mSecondValueSlider->setTarget(point->getYAnimator());
    mSecondValueSlider->setLeftNeighbour(true);
    mValueSlider->show();
    mSecondValueSlider->show();
}

// The width decides which wide editors fit, so the choice made at binding is repeated here for the
// same target.
void BoxSingleWidget::resizeEvent(QResizeEvent*)
{
    updateBlendModeCombo();
    updatePathCombo();
    updateFillTypeCombo();
    updatePointSliders();
}

const QPixmap* BoxSingleWidget::recordPixmap() const
{
    SingleWidgetTarget* const target = getTarget();
    Animator* const animator = target ? target->toAnimator() : nullptr;
    if (!animator || target->tokBoxOrSound())
        return nullptr;
    if (animator->anim_isRecording())
        return icon(iconRecording);
    // The animator's own recording was tested first, so this icon means that something below it
    // records while it does not record fully itself.
    if (target->toComplexAnimator() && animator->anim_isDescendantRecording())
        return icon(iconChildRecording);
    return icon(iconNotRecording);
}

const QPixmap* BoxSingleWidget::contentPixmap() const
{
    SWT_Abstraction* const abstraction = getTargetAbstraction();
    // No arrow is drawn where there is nothing to open, though the button keeps its place in the
    // row.
    if (!abstraction || abstraction->getChildren().isEmpty())
        return nullptr;
    const bool expanded = abstraction->contentVisible();
    if (abstraction->getTarget()->tokBoxOrSound())
        return icon(expanded ? iconBoxChildrenShown : iconBoxChildrenHidden);
    return icon(expanded ? iconChildrenShown : iconChildrenHidden);
}

const QPixmap* BoxSingleWidget::visiblePixmap() const
{
    SingleWidgetTarget* const target = getTarget();
    if (!target)
        return nullptr;
    if (kBoxOrSound* const boxOrSound = target->tokBoxOrSound()) {
        // For a sound, visible means audible, so the same flag picks the speaker icons. This test
        // must come before the eye icons are returned for the remaining boxes.
        if (target->tokSound())
            return icon(boxOrSound->isVisible() ? iconUnmuted : iconMuted);
        return icon(boxOrSound->isVisible() ? iconVisible : iconHidden);
    }
    if (const auto effect = dynamic_cast<kEffect*>(target))
        return icon(effect->isVisible() ? iconVisible : iconHidden);
    // The graph icon needs a keys view to show the graph in; without one the button stays blank.
    if (dynamic_cast<GraphAnimator*>(target) && mParent->getKeysView())
        return icon(iconGraph);
    return nullptr;
}

const QPixmap* BoxSingleWidget::lockedPixmap() const
{
    SingleWidgetTarget* const target = getTarget();
    BoundingBox* const box = target ? target->toBoundingBox() : nullptr;
    if (!box)
        return nullptr;
    return icon(box->isLocked() ? iconLocked : iconUnlocked);
}

const QPixmap* BoxSingleWidget::hwSupportPixmap() const
{
    // The cast gives null both for a missing target and for one that is no raster effect, so one
    // test covers the two.
    const auto effect = dynamic_cast<RasterEffect*>(getTarget());
    if (!effect)
        return nullptr;
    switch (effect->instanceHwSupport()) {
    case HardwareSupport::cpuOnly:
        return icon(iconCpu);
    case HardwareSupport::gpuOnly:
        return icon(iconGpu);
    // Both preferences allow either processor and share one icon, so the row does not tell which
    // is preferred.
    case HardwareSupport::cpuPreffered:
    case HardwareSupport::gpuPreffered:
        return icon(iconCpuOrGpu);
    }
    return nullptr;
}

// the graph colour in the visibility button, and a path's own colour beside it
void BoxSingleWidget::paintGraphMark(QPainter& p, GraphAnimator* const graph, const int x) const
{
    GraphSelection* const keysView = mParent->getKeysView();
    // The coloured square lies under the visibility button, which as a child widget is painted
    // after the row.
    if (keysView && keysView->graphIsSelectedForGraph(graph)) {
        const int id = keysView->graphGetAnimatorId(graph);
        const QPixmap* const graphIcon = icon(iconGraph);
        const int iconWidth = graphIcon ? graphIcon->width() : mVisibleButton->width();
        const int iconHeight = graphIcon ? graphIcon->height() : mVisibleButton->height();
        // A fifth of the icon's width is left free on each side: an icon 20 wide gives an inset of
        // 4 and a square of 12.
        const int inset = qRound(iconWidth * 4 / 20.);
        const QRect square = QRect(mVisibleButton->pos(), QSize(iconWidth, iconHeight))
                                 .adjusted(inset, inset, -inset, -inset);
        // An id of -1 stands for a graph without an entry of its own in the keys view, and black
        // replaces the colour lookup.
        p.fillRect(square, id == -1 ? QColor(Qt::black) : keysView->graphAnimatorColor(id));
    }
    const auto path = dynamic_cast<SmartPathAnimator*>(graph);
    if (!path)
        return;
    const int h = kSizesUI::widget.get();
    const int r = qRound(0.2 * h);
    // The pen, brush and antialiasing set for the dot must not leak into the name drawing; the
    // halved opacity of a disabled row still applies to it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(path->getPathColor());
    // Centres the dot in the first h pixels of the name area, slightly low. With h 20 and x 100, r
    // is 4 and the centre is 109, 11, so the square around it starts at 105, 7 and is 8 wide.
    // paintEvent moves the name past this space.
    p.drawEllipse(QRect((x + (x + h - 1)) / 2 - r, (h - 1) / 2 + 2 - r, 2 * r, 2 * r));
    p.restore();
}

void BoxSingleWidget::paintEvent(QPaintEvent*)
{
    SingleWidgetTarget* const target = getTarget();
    Property* const property = target ? target->toProperty() : nullptr;
    if (!property)
        return;
    QPainter p(this);
    // Set before anything is drawn, so tints, marks and name all fade together. The child buttons
    // paint themselves and are not affected.
    if (property->SWT_isDisabled())
        p.setOpacity(.5);
    const int h = kSizesUI::widget.get();
    int x = mFillWidget->x();
    const QRect nameRect = mFillWidget->geometry();
    // Boxes, sounds and box shadows tint the whole row by kind, and a selected box or sound gets a
    // second, stronger fill only behind its name. The text then turns black to stay readable on
    // the light fill.
    if (kBoxOrSound* const boxOrSound = property->tokBoxOrSound()) {
        x += h / 4;
        if (property->tokSound()) {
            p.fillRect(rect(), QColor(0, 125, 255, 50));
            if (boxOrSound->isSelected())
                p.fillRect(nameRect, QColor(125, 200, 255));
            p.setPen(boxOrSound->isSelected() ? Qt::black : Qt::white);
        } else if (property->toBoundingBox()) {
            p.fillRect(rect(), QColor(0, 0, 0, 50));
            if (boxOrSound->isSelected())
                p.fillRect(nameRect, QColor(180, 180, 180));
            p.setPen(boxOrSound->isSelected() ? Qt::black : Qt::white);
        } else if (property->toBlendEffectBoxShadow()) {
            p.fillRect(rect(), QColor(0, 255, 125, 50));
            x += h;
        }
    } else {
        if (property->prp_isSelected())
            p.fillRect(nameRect, QColor(0, 0, 0, 55));
        if (!property->toComplexAnimator()) {
            if (const auto graph = dynamic_cast<GraphAnimator*>(property))
                paintGraphMark(p, graph, x);
            // Rows without children have no content button, and those that are no animators have
            // no record button either. Each missing button is made up for by one step of h: with h
            // 20 a number's name starts 20 into the name area, a plain property's 40.
            x += h;
            if (!property->toAnimator())
                x += h;
        }
        p.setPen(Qt::white);
    }
    // The text stops h short of the right edge. For a row 400 wide with h 20 and x 60 the
    // rectangle is 320 wide and ends at 380.
    p.drawText(QRect(x, 0, width() - h - x, h), Qt::AlignVCenter | Qt::AlignLeft,
               property->prp_getName());
    if (mHighlighted) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::lightGray, 1));
        // A one pixel outline reaches one pixel beyond the given size, so subtracting 2 keeps the
        // right and bottom lines inside the row.
        p.drawRect(0, 0, width() - 2, height() - 2);
    }
}

void BoxSingleWidget::drawKeys(QPainter* const p, const qreal pixelsPerFrame,
                               const FrameRange& absFrameRange)
{
    if (isHidden())
        return;
    SingleWidgetTarget* const target = getTarget();
    if (!target || !target->toAnimator())
        return;
    // The animator gets the height of a row but not the row's position, so the painter has to be
    // placed by the caller.
    target->toAnimator()->prp_drawTimelineControls(p, pixelsPerFrame, absFrameRange,
                                                   kSizesUI::widget.get());
}

Key* BoxSingleWidget::getKeyAtPos(const int x, const qreal pixelsPerFrame, const int minViewedFrame)
{
    if (isHidden())
        return nullptr;
    SingleWidgetTarget* const target = getTarget();
    if (!target || !target->toAnimator())
        return nullptr;
    // The animator takes the first viewed frame before the scale, the reverse of this method's own
    // order. Both are numbers that convert silently, so a swap would compile and find the wrong
    // key.
    return target->toAnimator()->anim_getKeyAtPos(x, minViewedFrame, pixelsPerFrame, KEY_RECT_SIZE);
}

TimelineMovable* BoxSingleWidget::getTimelineMovable(const int x, const qreal pixelsPerFrame,
                                                     const int minViewedFrame)
{
    if (isHidden())
        return nullptr;
    SingleWidgetTarget* const target = getTarget();
    if (!target || !target->toAnimator())
        return nullptr;
    // Has the same swapped order of frame and scale as the call in getKeyAtPos, but passes no key
    // size.
    return target->toAnimator()->anim_getTimelineMovable(x, minViewedFrame, pixelsPerFrame);
}
