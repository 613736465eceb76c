/*
 * Keeps three colour models in step and writes edits to a ColorAnimator. The sliders hold the
 * state: setChannel builds a colour from them and the new value, setDisplayedColor spreads it over
 * the fields, and emitChange reads the sliders of the open tab back into a ColorSetting.
 * colorSettingSignal then carries it to the hexadecimal field and to the target. Changes made
 * elsewhere come back through showTargetColor, which mApplying silences during our own writes.
 * mLastChanged names the channel being edited from the start of a gesture until emitFinish resets
 * it to none.
 */
#include "colorsettingswidget.h"

#include "Animators/coloranimator.h"
#include "GUI/actionbutton.h"
#include "GUI/qrealanimatorvalueslider.h"
#include "GUI/reported.h"
#include "colorlabel.h"
#include "colorpickingwidget.h"
#include "colorvaluerect.h"
#include "colorwidgetshaders.h"
#include "savedcolorswidget.h"
#include "sizesetter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

using P = ColorParameter;

// Fills the channel's slot in mRows, which the rest of the class reads without a null check, so
// the nine rows must exist before anything is connected or displayed. The row is a child of the
// editor until a page's layout takes it over.
void ColorSettingsWidget::makeRow(const ColorParameter channel, const QString& label,
                                  ColorProgram* const program)
{
    Row& r = row(channel);
    r.fRow = new QWidget(this);
    const auto layout = new QHBoxLayout(r.fRow);
    layout->setContentsMargins(0, 0, 0, 0);
    r.fLabel = new QLabel(label, r.fRow);
    r.fRect = new ColorValueRect(program, r.fRow);
    r.fSlider = new QrealAnimatorValueSlider(0, 1, 0.01, r.fRow);
    layout->addWidget(r.fLabel);
    layout->addWidget(r.fRect);
    layout->addWidget(r.fSlider);
}

ColorSettingsWidget::ColorSettingsWidget(QWidget* const parent) : QWidget(parent)
{
    const auto mainLayout = new QVBoxLayout(this);
    mainLayout->setAlignment(Qt::AlignTop);

    const auto labelRow = new QHBoxLayout;
    mColorLabel = new ColorLabel(this);
    mPickingButton = new ActionButton("toolbarButtons/pickUnchecked.png", "", this);
    labelRow->addWidget(mColorLabel);
    labelRow->addWidget(mPickingButton);
    mainLayout->addLayout(labelRow);

    mTabWidget = new QTabWidget(this);
    mTabWidget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    // The order is that of ColorMode, because getColorSetting casts the tab index to it; the model
    // combo below depends on the same order.
    const char* const tabNames[] = {"RGB", "HSV", "HSL"};
    for (int i = 0; i < 3; i++) {
        mPages[i] = new QWidget(mTabWidget);
        const auto pageLayout = new QVBoxLayout(mPages[i]);
        pageLayout->setAlignment(Qt::AlignTop);
        mTabWidget->addTab(mPages[i], tabNames[i]);
    }
    makeRow(P::red, "R:", &RED_PROGRAM);
    makeRow(P::green, "G:", &GREEN_PROGRAM);
    makeRow(P::blue, "B:", &BLUE_PROGRAM);
    makeRow(P::hue, "H:", &HUE_PROGRAM);
    makeRow(P::hsvSaturation, "S:", &HSV_SATURATION_PROGRAM);
    makeRow(P::value, "V:", &VALUE_PROGRAM);
    makeRow(P::hslSaturation, "S:", &HSL_SATURATION_PROGRAM);
    makeRow(P::lightness, "L:", &LIGHTNESS_PROGRAM);
    makeRow(P::alpha, "A:", &ALPHA_PROGRAM);
    const auto pageLayout = [this](const int i) {
        return static_cast<QVBoxLayout*>(mPages[i]->layout());
    };
    // Hue and alpha are in none of these lists: there is one row of each, which moveRowsToTab
    // carries to the open page together with the hexadecimal row.
    for (const auto c : {P::red, P::green, P::blue})
        pageLayout(0)->addWidget(row(c).fRow);
    for (const auto c : {P::hsvSaturation, P::value})
        pageLayout(1)->addWidget(row(c).fRow);
    for (const auto c : {P::hslSaturation, P::lightness})
        pageLayout(2)->addWidget(row(c).fRow);
    mHexRow = new QWidget(this);
    const auto hexLayout = new QHBoxLayout(mHexRow);
    hexLayout->setContentsMargins(0, 0, 0, 0);
    hexLayout->addWidget(new QLabel("Hex", mHexRow));
    // Opaque black, the colour shown at the end of the constructor; setDisplayedColor does not
    // write this field.
    mHexEdit = new QLineEdit("#FF000000", mHexRow);
    hexLayout->addWidget(mHexEdit);
    mainLayout->addWidget(mTabWidget);

    const auto modelRow = new QHBoxLayout;
    modelRow->addWidget(new QLabel("Color model:", this));
    mColorModeCombo = new QComboBox(this);
    mColorModeCombo->addItems({"RGB", "HSV", "HSL"});
    modelRow->addWidget(mColorModeCombo);
    mainLayout->addLayout(modelRow);

    mBookmarks = new SavedColorsWidget(this);
    mainLayout->addWidget(mBookmarks);

    // the order of these connections decides which receiver runs first
    connect(mPickingButton, &ActionButton::released, this, &ColorSettingsWidget::startPicking);
    connect(mColorModeCombo, qOverload<int>(&QComboBox::activated), this,
            &ColorSettingsWidget::colorModeChosen);
    // chooseWholeColor closes the edit but does not emit editFinished, so that is left to its
    // callers.
    connect(mBookmarks, &SavedColorsWidget::colorSet, this, [this](const QColor& color) {
        chooseWholeColor(color);
        emit editFinished();
    });
    kSizesUI::widget.add(mColorLabel, [this](const int size) {
        mColorLabel->setFixedHeight(size);
        for (const Row& r : mRows) {
            r.fRect->setFixedHeight(size);
            r.fLabel->setFixedWidth(size);
        }
    });
    // Connected after the tabs were added, so the currentChanged of the first addTab does not
    // arrive here; the call at the end of the constructor places the rows instead.
    connect(mTabWidget, &QTabWidget::currentChanged, this, &ColorSettingsWidget::moveRowsToTab);
    for (int c = int(P::red); c <= int(P::alpha); c++) {
        const auto slider = row(ColorParameter(c)).fSlider;
        connect(slider, &QDoubleSlider::valueEdited, this,
                [this, c](const qreal v) { setChannel(ColorParameter(c), v); });
        connect(slider, &QDoubleSlider::editingStarted, this,
                [this, c] { startEdit(ColorParameter(c)); });
        connect(slider, &QDoubleSlider::editingFinished, this, &ColorSettingsWidget::emitFinish);
        // the slider takes back only its own channel: the rest of the start is closed here
        connect(slider, &QDoubleSlider::editingCanceled, this, &ColorSettingsWidget::cancelEdit);
        connect(slider, &QDoubleSlider::editFinished, this, &ColorSettingsWidget::editFinished);
        connect(slider, &QDoubleSlider::editChanging, this, &ColorSettingsWidget::editChanging);
    }
    // Connected before applyToTarget, so the hexadecimal field is up to date by the time the
    // target changes.
    connect(this, &ColorSettingsWidget::colorSettingSignal, this,
            &ColorSettingsWidget::updateHexField);
    connect(mHexEdit, &QLineEdit::textEdited, this, &ColorSettingsWidget::hexEdited);
    connect(mHexEdit, &QLineEdit::editingFinished, this, &ColorSettingsWidget::hexEditingFinished);
    for (int c = int(P::red); c <= int(P::alpha); c++) {
        const auto rect = row(ColorParameter(c)).fRect;
        connect(rect, &ColorValueRect::valueChanged, this,
                [this, c](const qreal v) { setChannel(ColorParameter(c), v); });
        connect(rect, &ColorValueRect::editingStarted, this,
                [this, c] { startEdit(ColorParameter(c)); });
        connect(rect, &ColorValueRect::editingFinished, this, &ColorSettingsWidget::emitFinish);
        connect(rect, &ColorValueRect::editingCanceled, this, &ColorSettingsWidget::cancelEdit);
        connect(rect, &ColorValueRect::editFinished, this, &ColorSettingsWidget::editFinished);
        connect(rect, &ColorValueRect::editChanging, this, &ColorSettingsWidget::editChanging);
    }
    connect(this, &ColorSettingsWidget::colorSettingSignal, this,
            &ColorSettingsWidget::applyToTarget);

    setDisplayedColor(Qt::black);
    moveRowsToTab(0);
}

QList<QWidget*> ColorSettingsWidget::rowsOf(const int tab) const
{
    QList<QWidget*> rows;
    const auto layout = mPages[tab]->layout();
    for (int i = 0; i < layout->count(); i++) {
        if (const auto widget = layout->itemAt(i)->widget())
            rows << widget;
    }
    return rows;
}

qreal ColorSettingsWidget::sliderValue(const ColorParameter channel) const
{
    return row(channel).fSlider->value();
}

// Takes the three values from the open tab's sliders, whatever the model of the target: with the
// HSV tab open they are hue, saturation and value, tagged as hsv. The sliders must therefore show
// the new colour before a change is emitted.
ColorSetting ColorSettingsWidget::getColorSetting(const ColorSettingType type,
                                                  const ColorParameter parameter) const
{
    const int mode = mTabWidget->currentIndex();
    static const ColorParameter channels[3][3] = {{P::red, P::green, P::blue},
                                                  {P::hue, P::hsvSaturation, P::value},
                                                  {P::hue, P::hslSaturation, P::lightness}};
    return ColorSetting(ColorMode(mode), parameter, sliderValue(channels[mode][0]),
                        sliderValue(channels[mode][1]), sliderValue(channels[mode][2]),
                        sliderValue(P::alpha), type);
}

// The meaning of the three values depends on the setting's mode: 0, 1, 1 is cyan as RGB but red as
// HSV.
QColor ColorSettingsWidget::colorOf(const ColorSetting& setting) const
{
    QColor color;
    switch (setting.getColorMode()) {
    case ColorMode::rgb:
        color.setRgbF(setting.getVal1(), setting.getVal2(), setting.getVal3(), setting.getAlpha());
        break;
    case ColorMode::hsv:
        color.setHsvF(setting.getVal1(), setting.getVal2(), setting.getVal3(), setting.getAlpha());
        break;
    case ColorMode::hsl:
        color.setHslF(setting.getVal1(), setting.getVal2(), setting.getVal3(), setting.getAlpha());
        break;
    }
    return color;
}

void ColorSettingsWidget::emitStart()
{
    emit colorSettingSignal(getColorSetting(ColorSettingType::start, mLastChanged));
}

// The bookmarks are told directly, so they follow the colour even with no target bound.
void ColorSettingsWidget::emitChange()
{
    const auto setting = getColorSetting(ColorSettingType::change, mLastChanged);
    mBookmarks->setColor(colorOf(setting));
    emit colorSettingSignal(setting);
}

void ColorSettingsWidget::emitFinish()
{
    // The setting is built first because it still needs the edited channel; the reset comes before
    // the signal, so receivers already find no gesture in progress.
    const auto setting = getColorSetting(ColorSettingType::finish, mLastChanged);
    mLastChanged = ColorParameter::none;
    emit colorSettingSignal(setting);
}

// Remembers the colour in the open tab's own model, so that a cancelled edit of a grey can bring
// back its hue as well, which RGB values would lose.
void ColorSettingsWidget::startEdit(const ColorParameter parameter)
{
    mLastChanged = parameter;
    mColorBeforeEdit = modelColor(mTabWidget->currentIndex());
    emitStart();
}

void ColorSettingsWidget::cancelEdit()
{
    // No gesture is open, so there is nothing to take back; a second cancel ends here too, since
    // emitFinish resets the channel.
    if (mLastChanged == ColorParameter::none)
        return;
    // the colour from before, in every field, and a finish that closes what the start opened
    setDisplayedColor(mColorBeforeEdit);
    emitChange();
    emitFinish();
}

// The child widgets are destroyed by the base class, after the members of this class are gone, so
// their connections to the editor are cut while it is still whole.
ColorSettingsWidget::~ColorSettingsWidget()
{
    // a field that loses the focus while the editor goes must not call back into it
    for (QObject* const child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

// Combines the new value with the other channels of the same model, read from their sliders, so it
// works for a strip whose slider has not moved yet. The result then refreshes the other models:
// with red at 1 and blue at 0, green set to 0.5 gives orange, shown as hue 0.083, HSV saturation
// 1, value 1 and lightness 0.5.
void ColorSettingsWidget::setChannel(const ColorParameter channel, const qreal v)
{
    QColor color;
    switch (channel) {
    case P::red:
        color =
            QColor::fromRgbF(v, sliderValue(P::green), sliderValue(P::blue), sliderValue(P::alpha));
        break;
    case P::green:
        color =
            QColor::fromRgbF(sliderValue(P::red), v, sliderValue(P::blue), sliderValue(P::alpha));
        break;
    case P::blue:
        color =
            QColor::fromRgbF(sliderValue(P::red), sliderValue(P::green), v, sliderValue(P::alpha));
        break;
    // Hue is always combined with the HSV saturation and value, also on the HSL tab; the HSL
    // fields follow from the resulting colour.
    case P::hue:
        color = QColor::fromHsvF(v, sliderValue(P::hsvSaturation), sliderValue(P::value),
                                 sliderValue(P::alpha));
        break;
    case P::hsvSaturation:
        color =
            QColor::fromHsvF(sliderValue(P::hue), v, sliderValue(P::value), sliderValue(P::alpha));
        break;
    case P::value:
        color = QColor::fromHsvF(sliderValue(P::hue), sliderValue(P::hsvSaturation), v,
                                 sliderValue(P::alpha));
        break;
    case P::hslSaturation:
        color = QColor::fromHslF(sliderValue(P::hue), v, sliderValue(P::lightness),
                                 sliderValue(P::alpha));
        break;
    case P::lightness:
        color = QColor::fromHslF(sliderValue(P::hue), sliderValue(P::hslSaturation), v,
                                 sliderValue(P::alpha));
        break;
    case P::alpha:
        // Alpha belongs to no model, so the colour channels are left alone and go through no
        // conversion.
        setAlpha(v);
        emitChange();
        return;
    case P::none:
    case P::colorMode:
    case P::all:
        // not a channel: no slider sets them
        return;
    }
    setDisplayedColor(color);
    emitChange();
}

void ColorSettingsWidget::setAlpha(const qreal v)
{
    row(P::alpha).fSlider->setValue(v);
    mColorLabel->setAlpha(v);
    row(P::alpha).fRect->setDisplayedValue(v);
}

// A complete gesture in one call. The start goes out while the sliders still hold the old colour,
// the change after they show the new one; in another order the start would already carry the new
// colour.
void ColorSettingsWidget::chooseWholeColor(const QColor& color)
{
    mLastChanged = ColorParameter::all;
    emitStart();
    setDisplayedColor(color);
    emitChange();
    emitFinish();
}

void ColorSettingsWidget::hexEdited(const QString& text)
{
    // a half-typed text names no colour and changes nothing
    if (!QColor::isValidColor(text))
        return;
    // The first valid text opens the gesture and later ones join it. Typing #FF0000 passes through
    // #FF0, which is already yellow and sends the start; the full text then sends a change to red.
    if (!mTypingColor) {
        mTypingColor = true;
        mLastChanged = ColorParameter::all;
        emitStart();
    }
    // Set for each text, because a finish from another control in between would have reset it to
    // none.
    mLastChanged = ColorParameter::all;
    setDisplayedColor(QColor(text));
    emitChange();
}

// QLineEdit reports this on Return and again when the focus leaves. mTypingColor is cleared the
// first time, so the second one sends no further finish.
void ColorSettingsWidget::hexEditingFinished()
{
    // what was typed is taken or dropped now: the field shows the colour again
    mHexEdit->setModified(false);
    if (!mTypingColor) {
        showTargetColor();
        return;
    }
    mTypingColor = false;
    mLastChanged = ColorParameter::all;
    emitFinish();
    showTargetColor();
    emit editFinished();
}

// A change of model is a single apply setting with no start or finish around it, so editFinished
// can follow at once. It carries colorMode as its parameter and leaves mLastChanged alone.
void ColorSettingsWidget::colorModeChosen(const int index)
{
    auto setting = getColorSetting(ColorSettingType::apply, ColorParameter::colorMode);
    setting = ColorSetting(ColorMode(index), ColorParameter::colorMode, setting.getVal1(),
                           setting.getVal2(), setting.getVal3(), setting.getAlpha(),
                           ColorSettingType::apply);
    emit colorSettingSignal(setting);
    emit editFinished();
}

// Converts the colour for the sliders, strips, swatch and bookmarks. The hexadecimal field is not
// among them: it is written by showHex. Greys have no hue and black has no saturation, so mLastHue
// and the two saturations stand in while a channel that cannot change them is being edited.
void ColorSettingsWidget::setDisplayedColor(const QColor& color)
{
    // QColor gives a hue of -1 for greys, which becomes 0 here and so meets the test below.
    double h = qBound(0., color.hueF(), 1.);
    const bool keepsHue =
        mLastChanged == ColorParameter::hsvSaturation || mLastChanged == ColorParameter::value ||
        mLastChanged == ColorParameter::hslSaturation || mLastChanged == ColorParameter::lightness;
    // With hue 0.6, dragging the HSL lightness to 0 gives black, whose hue arrives as 0. The
    // slider stays at 0.6, and dragging the lightness up again returns to the same hue. An edit of
    // red, green or blue takes the 0 and forgets the old hue.
    if (qAbs(h) < 0.0001 && keepsHue)
        h = mLastHue;
    else
        mLastHue = h;
    // Narrower than for hue: when a saturation is itself being dragged, 0 is a real value and must
    // be shown.
    const bool keepsSaturation =
        mLastChanged == ColorParameter::value || mLastChanged == ColorParameter::lightness;
    double hsvS = color.hsvSaturationF();
    if (qAbs(hsvS) < 0.0001 && keepsSaturation)
        hsvS = mLastHsvSaturation;
    else
        mLastHsvSaturation = hsvS;
    double hslS = color.hslSaturationF();
    if (qAbs(hslS) < 0.0001 && keepsSaturation)
        hslS = mLastHslSaturation;
    else
        mLastHslSaturation = hslS;
    const auto show = [this](const ColorParameter c, const qreal v) {
        row(c).fSlider->setValue(v);
        row(c).fRect->setDisplayedValue(v);
    };
    show(P::red, color.redF());
    show(P::green, color.greenF());
    show(P::blue, color.blueF());
    show(P::hue, h);
    show(P::hsvSaturation, hsvS);
    show(P::value, color.valueF());
    for (const Row& r : mRows)
        r.fRect->setColorHSV(h, hsvS, color.valueF());
    mColorLabel->setColorHSV(h, hsvS, color.valueF());
    show(P::hslSaturation, hslS);
    show(P::lightness, color.lightnessF());
    setAlpha(color.alphaF());
    mBookmarks->setColor(color);
}

void ColorSettingsWidget::updateHexField(const ColorSetting& setting)
{
    showHex(colorOf(setting));
}

// The text set here does not come back as an edit, since QLineEdit sends textEdited for the user's
// changes and not for setText.
void ColorSettingsWidget::showHex(const QColor& color)
{
    // text being typed stays until its editing finishes
    if (mHexEdit->isModified())
        return;
    mHexEdit->setText(color.name(QColor::HexArgb));
}

void ColorSettingsWidget::applyToTarget(const ColorSetting& setting)
{
    if (!mTarget)
        return;
    // the fields already show the whole colour; the channels change one by one
    const QScopedValueRollback<bool> applying(mApplying, true);
    setting.apply(mTarget);
}

// Carries the shared rows to the page of the open tab. Each is taken out of its old layout before
// it gets a new parent, and shown afterwards because setParent hides a widget. Hue goes to the top
// of the HSV and HSL pages and is hidden for RGB; alpha and the hexadecimal row are appended below
// the model's own channels.
void ColorSettingsWidget::moveRowsToTab(const int index)
{
    QWidget* const hueRow = row(P::hue).fRow;
    if (const auto layout = hueRow->parentWidget() ? hueRow->parentWidget()->layout() : nullptr)
        layout->removeWidget(hueRow);
    if (index == 1 || index == 2) {
        hueRow->setParent(mPages[index]);
        static_cast<QVBoxLayout*>(mPages[index]->layout())->insertWidget(0, hueRow);
        hueRow->show();
    } else {
        hueRow->hide();
    }
    for (QWidget* const moved : {row(P::alpha).fRow, mHexRow}) {
        if (const auto layout = moved->parentWidget() ? moved->parentWidget()->layout() : nullptr)
            layout->removeWidget(moved);
        moved->setParent(mPages[index]);
        mPages[index]->layout()->addWidget(moved);
        moved->show();
    }
    // A tab widget sizes itself for its largest page. An ignored vertical policy takes the closed
    // pages out of that, so the height follows the open one.
    for (int i = 0; i < 3; i++) {
        if (i == index)
            continue;
        mPages[i]->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Ignored);
    }
    mPages[index]->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    mPages[index]->resize(mPages[index]->minimumSizeHint());
}

// The same reading of the sliders as in getColorSetting, but for a model of the caller's choice;
// any mode other than 1 and 2 means RGB.
QColor ColorSettingsWidget::modelColor(const int mode) const
{
    const qreal a = sliderValue(P::alpha);
    switch (mode) {
    case 1:
        return QColor::fromHsvF(sliderValue(P::hue), sliderValue(P::hsvSaturation),
                                sliderValue(P::value), a);
    case 2:
        return QColor::fromHslF(sliderValue(P::hue), sliderValue(P::hslSaturation),
                                sliderValue(P::lightness), a);
    default:
        return QColor::fromRgbF(sliderValue(P::red), sliderValue(P::green), sliderValue(P::blue),
                                a);
    }
}

// Null unbinds the editor. The old target's connections are dropped before the new one is bound,
// or its changes would still rebind the editor and reach the bookmarks.
void ColorSettingsWidget::setTarget(ColorAnimator* const target)
{
    mTarget = target;
    mTargetConn.clear();
    rebind();
    if (!target)
        return;
    mTargetConn << connect(target, &ColorAnimator::colorModeChanged, this,
                           &ColorSettingsWidget::rebind);
    mTargetConn << connect(target, &ColorAnimator::colorChanged, mBookmarks,
                           &SavedColorsWidget::setColor);
    // The connection above brings later changes alone; the present colour is handed over once,
    // from the RGB sliders that rebind has just filled.
    mBookmarks->setColor(modelColor(0));
}

void ColorSettingsWidget::showTargetColor()
{
    // While our own setting is being applied, the animator may hold some new channels and some old
    // ones; reading it then would put that mixture into the fields.
    if (!mTarget || mApplying)
        return;
    // read from the animator: the fields bound to its channels may hear of a change after us
    const QColor color = mTarget->getColor();
    setDisplayedColor(color);
    showHex(color);
}

// Runs for a new target and again when its colour model changes, because the three value animators
// then stand for other channels: the first is red in RGB and hue in HSV or HSL. The listener for
// colour changes is removed first and connected last, so it does not run while the sliders are
// being bound.
void ColorSettingsWidget::rebind()
{
    mModelConn.clear();
    if (!mTarget) {
        for (const Row& r : mRows)
            r.fSlider->setTarget(nullptr);
        return;
    }
    const int mode = int(mTarget->getColorMode());
    // Does not lead to colorModeChosen: activated is sent for a choice by the user, not for an
    // index set by code.
    mColorModeCombo->setCurrentIndex(mode);
    row(P::alpha).fSlider->setTarget(mTarget->getAlphaAnimator());
    static const ColorParameter channels[3][3] = {{P::red, P::green, P::blue},
                                                  {P::hue, P::hsvSaturation, P::value},
                                                  {P::hue, P::hslSaturation, P::lightness}};
    row(channels[mode][0]).fSlider->setTarget(mTarget->getVal1Animator());
    row(channels[mode][1]).fSlider->setTarget(mTarget->getVal2Animator());
    row(channels[mode][2]).fSlider->setTarget(mTarget->getVal3Animator());
    // a new target drops what was typed for the old one
    mHexEdit->setModified(false);
    showTargetColor();
    mModelConn << connect(mTarget, &ColorAnimator::colorChanged, this,
                          &ColorSettingsWidget::showTargetColor);
}

// The picked colour arrives before the picker's editFinished, so the edit is complete when that
// signal is passed on. The picker deletes itself on closing, hence its pointer is not stored.
void ColorSettingsWidget::startPicking()
{
    const auto picker = ColorPickingWidget::sPickOnMainScreen(
        this, [this](const QColor& color) { chooseWholeColor(color); });
    connect(picker, &ColorPickingWidget::editFinished, this, &ColorSettingsWidget::editFinished);
}

// Null without a target, and also after the animator was deleted, since mTarget is a QPointer.
ColorAnimator* ColorSettingsWidget::target() const
{
    return mTarget;
}
