/*
 * Keeps a colour as four animated channels and reads them through one colour mode. Reads gather
 * the channels, at the current or a given frame, and valuesToColor interprets them; setColor does
 * the reverse. Mode and channel values must change together, so setColorMode converts the keys or
 * current values before it stores the new mode. Binary data brings the channels first and then the
 * mode, while XML needs the mode first because it fixes the channel names.
 */
#include "coloranimator.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xklexporter.h"
#include "XML/xmlexporthelpers.h"
#include "colorconversions.h"
#include "exceptions.h"
#include "qrealanimator.h"
#include "typemenu.h"

#include <QDomElement>
#include <QJSEngine>
#include <QMetaMethod>
#include <array>

QColor valuesToColor(const qreal value1, const qreal value2, const qreal value3, const qreal alpha,
                     const ColorMode mode)
{
    QColor color;
    switch (mode) {
    case ColorMode::rgb:
        color.setRgbF(value1, value2, value3, alpha);
        break;
    case ColorMode::hsv:
        color.setHsvF(value1, value2, value3, alpha);
        break;
    case ColorMode::hsl:
        color.setHslF(value1, value2, value3, alpha);
        break;
    }
    return color;
}

QJSValue toArray(QJSEngine& e, const QColor& color)
{
    auto array = e.newArray(4);
    array.setProperty(0, color.redF());
    array.setProperty(1, color.greenF());
    array.setProperty(2, color.blueF());
    array.setProperty(3, color.alphaF());
    return array;
}

namespace {

// The modes are listed by hand: one added to the enum has to be added here too, or checkedMode
// refuses it on load. channelNames, conversion and the switches over the mode need it as well.
bool isKnownMode(const ColorMode mode)
{
    return mode == ColorMode::rgb || mode == ColorMode::hsv || mode == ColorMode::hsl;
}

// An unlisted mode gives an empty list, which setColorMode takes as a sign to leave the names
// alone. The order is that of the channels, first to third.
QStringList channelNames(const ColorMode mode)
{
    switch (mode) {
    case ColorMode::rgb:
        return {"red", "green", "blue"};
    case ColorMode::hsv:
        return {"hue", "saturation", "value"};
    case ColorMode::hsl:
        return {"hue", "saturation", "lightness"};
    }
    return {};
}

using Conversion = void (*)(double&, double&, double&);

// The functions returned work in place on three values. Equal or unlisted modes give a null
// pointer, so the caller has to test the result before calling it.
Conversion conversion(const ColorMode from, const ColorMode to)
{
    if (from == ColorMode::rgb && to == ColorMode::hsv)
        return qrgb_to_hsv;
    if (from == ColorMode::rgb && to == ColorMode::hsl)
        return qrgb_to_hsl;
    if (from == ColorMode::hsv && to == ColorMode::rgb)
        return qhsv_to_rgb;
    if (from == ColorMode::hsv && to == ColorMode::hsl)
        return qhsv_to_hsl;
    if (from == ColorMode::hsl && to == ColorMode::rgb)
        return qhsl_to_rgb;
    if (from == ColorMode::hsl && to == ColorMode::hsv)
        return qhsl_to_hsv;
    return nullptr;
}

qsptr<QrealAnimator> createChannel(const QString& name)
{
    const auto channel = SelfRef::sCreate<QrealAnimator>(0, 0, 1, 0.01, name);
    channel->graphFixMinMaxValues();
    return channel;
}

// A cast from int accepts numbers that no enumerator has, so a stored number is tested before it
// can reach mColorMode.
ColorMode checkedMode(const int value)
{
    const auto mode = static_cast<ColorMode>(value);
    if (!isKnownMode(mode))
        RuntimeThrow("Invalid colour mode " + QString::number(value));
    return mode;
}

} // namespace

ColorAnimator::ColorAnimator(const QString& name)
    : StaticComplexAnimator(name), mVal1Animator(createChannel(QStringLiteral("red"))),
      mVal2Animator(createChannel(QStringLiteral("green"))),
      mVal3Animator(createChannel(QStringLiteral("blue"))),
      mAlphaAnimator(createChannel(QStringLiteral("alpha")))
{
    // The four channels are created alike; alpha alone is raised to 1, so that a new colour starts
    // opaque.
    mAlphaAnimator->setCurrentBaseValue(1);

    ca_addChild(mVal1Animator);
    ca_addChild(mVal2Animator);
    ca_addChild(mVal3Animator);
    ca_addChild(mAlphaAnimator);
}

// Qt calls this when something connects to a signal of this object, so it may run many times.
// mFollowingChannels lets the channel connections be made once; without it each new listener would
// add another round of colorChanged signals.
void ColorAnimator::connectNotify(const QMetaMethod& signal)
{
    StaticComplexAnimator::connectNotify(signal);
    // most colours are never watched: follow the channels once one is
    if (mFollowingChannels || signal != QMetaMethod::fromSignal(&ColorAnimator::colorChanged))
        return;
    mFollowingChannels = true;
    for (const auto& channel : {mVal1Animator, mVal2Animator, mVal3Animator, mAlphaAnimator}) {
        connect(channel.get(), &QrealAnimator::effectiveValueChanged, this,
                [this]() { emit colorChanged(getColor()); });
    }
}

QColor ColorAnimator::getColor() const
{
    return valuesToColor(mVal1Animator->getEffectiveValue(), mVal2Animator->getEffectiveValue(),
                         mVal3Animator->getEffectiveValue(), mAlphaAnimator->getEffectiveValue(),
                         mColorMode);
}

QColor ColorAnimator::getColor(const qreal relFrame) const
{
    return valuesToColor(mVal1Animator->getEffectiveValue(relFrame),
                         mVal2Animator->getEffectiveValue(relFrame),
                         mVal3Animator->getEffectiveValue(relFrame),
                         mAlphaAnimator->getEffectiveValue(relFrame), mColorMode);
}

QColor ColorAnimator::getBaseColor() const
{
    return valuesToColor(mVal1Animator->getCurrentBaseValue(), mVal2Animator->getCurrentBaseValue(),
                         mVal3Animator->getCurrentBaseValue(),
                         mAlphaAnimator->getCurrentBaseValue(), mColorMode);
}

QColor ColorAnimator::getBaseColor(const qreal relFrame) const
{
    return valuesToColor(
        mVal1Animator->getBaseValue(relFrame), mVal2Animator->getBaseValue(relFrame),
        mVal3Animator->getBaseValue(relFrame), mAlphaAnimator->getBaseValue(relFrame), mColorMode);
}

// Splits the colour along the current mode, which itself stays as it is. Pure red sets the
// channels to 1, 0, 0 in rgb mode, to 0, 1, 1 in hsv mode and to 0, 1 and about 0.5 in hsl mode.
void ColorAnimator::setColor(const QColor& color)
{
    switch (mColorMode) {
    case ColorMode::rgb:
        mVal1Animator->setCurrentBaseValue(color.redF());
        mVal2Animator->setCurrentBaseValue(color.greenF());
        mVal3Animator->setCurrentBaseValue(color.blueF());
        break;
    case ColorMode::hsv:
        mVal1Animator->setCurrentBaseValue(color.hueF());
        // HSV and HSL saturation differ for the same colour: RGB 1, 0.5, 0.5 has 0.5 in HSV but 1
        // in HSL, so each mode asks for its own.
        mVal2Animator->setCurrentBaseValue(color.hsvSaturationF());
        mVal3Animator->setCurrentBaseValue(color.valueF());
        break;
    default:
        mVal1Animator->setCurrentBaseValue(color.hueF());
        mVal2Animator->setCurrentBaseValue(color.hslSaturationF());
        mVal3Animator->setCurrentBaseValue(color.lightnessF());
        break;
    }
    mAlphaAnimator->setCurrentBaseValue(color.alphaF());
}

// The names are set before the early return, so a call with the current mode still brings them in
// line; prp_readProperty_impl relies on that. An unlisted mode renames nothing and leaves at the
// missing conversion, with values and mode unchanged.
void ColorAnimator::setColorMode(const ColorMode mode)
{
    const auto names = channelNames(mode);
    if (!names.isEmpty()) {
        mVal1Animator->prp_setName(names.at(0));
        mVal2Animator->prp_setName(names.at(1));
        mVal3Animator->prp_setName(names.at(2));
    }
    if (mode == mColorMode)
        return;
    const Conversion convert = conversion(mColorMode, mode);
    if (!convert)
        return;

    const QList<QrealAnimator*> channels{mVal1Animator.get(), mVal2Animator.get(),
                                         mVal3Animator.get()};
    // These are the mirrored keys, one for each frame where a channel has a key, alpha included. A
    // frame with only an alpha key therefore gets keys in the three colour channels too. Between
    // keys the colours can change, as interpolation now runs in the new model.
    if (anim_hasKeys()) {
        // Read every keyed frame before writing any: a channel without a key of
        // its own on a frame would otherwise interpolate between keys already
        // converted and keys still in the old model.
        QList<int> frames;
        QList<std::array<qreal, 3>> colors;
        for (const auto key : anim_getKeys()) {
            const int frame = key->getAbsFrame();
            std::array<qreal, 3> values;
            for (int i = 0; i < 3; i++)
                values[i] = channels.at(i)->getBaseValueAtAbsFrame(frame);
            convert(values[0], values[1], values[2]);
            frames << frame;
            colors << values;
        }
        for (int f = 0; f < frames.count(); f++) {
            for (int i = 0; i < 3; i++)
                channels.at(i)->saveValueToKey(frames.at(f), colors.at(f)[i]);
        }
        // a channel that had no key has keys now
        for (const auto channel : channels)
            channel->anim_setRecordingWithoutChangingKeys(true);
    } else {
        qreal values[3];
        for (int i = 0; i < 3; i++)
            values[i] = channels.at(i)->getCurrentBaseValue();
        convert(values[0], values[1], values[2]);
        for (int i = 0; i < 3; i++)
            channels.at(i)->setCurrentBaseValue(values[i]);
    }

    // Stored only once the channels hold converted values; from here on reads interpret them in
    // the new model.
    mColorMode = mode;
    // the same colour may now read in another model, with no channel changed
    prp_afterWholeInfluenceRangeChanged();
    emit colorModeChanged(mode);
}

void ColorAnimator::startVal1Transform()
{
    mVal1Animator->prp_startTransform();
}

void ColorAnimator::startVal2Transform()
{
    mVal2Animator->prp_startTransform();
}

void ColorAnimator::startVal3Transform()
{
    mVal3Animator->prp_startTransform();
}

void ColorAnimator::startAlphaTransform()
{
    mAlphaAnimator->prp_startTransform();
}

void ColorAnimator::setCurrentVal1Value(const qreal value)
{
    mVal1Animator->setCurrentBaseValue(value);
}

void ColorAnimator::setCurrentVal2Value(const qreal value)
{
    mVal2Animator->setCurrentBaseValue(value);
}

void ColorAnimator::setCurrentVal3Value(const qreal value)
{
    mVal3Animator->setCurrentBaseValue(value);
}

void ColorAnimator::setCurrentAlphaValue(const qreal value)
{
    mAlphaAnimator->setCurrentBaseValue(value);
}

// The mode goes after the channels, as the raw bytes of the enum. The reader takes the same order
// and size, so a change to either, or to the enum's underlying type, breaks stored data.
void ColorAnimator::prp_writeProperty_impl(kWriteStream& dst) const
{
    StaticComplexAnimator::prp_writeProperty_impl(dst);
    dst.write(&mColorMode, sizeof(ColorMode));
}

void ColorAnimator::prp_readProperty_impl(kReadStream& src)
{
    StaticComplexAnimator::prp_readProperty_impl(src);
    ColorMode mode;
    src.read(&mode, sizeof(ColorMode));
    // the channel values are already in the stored model
    mColorMode = checkedMode(static_cast<int>(mode));
    // The mode is already equal here, so this call only renames the channels. Made before
    // mColorMode was set, it would convert values that are in the stored model already.
    setColorMode(mColorMode);
}

QDomElement ColorAnimator::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = exp.createElement("Color");
    ele.setAttribute("mode", static_cast<int>(mColorMode));
    writeChildPropertiesXKL(ele, exp);
    return ele;
}

void ColorAnimator::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    const QString modeText = ele.attribute("mode", "0");
    // names first, so the channel tags looked for match the stored ones
    setColorMode(checkedMode(XmlExportHelpers::stringToInt(modeText)));
    // The channel values are read after the switch, so they are not converted: they were written
    // in the stored mode.
    StaticComplexAnimator::prp_readPropertyXKL_impl(ele, imp);
}

QJSValue ColorAnimator::prp_getBaseJSValue(QJSEngine& e) const
{
    return toArray(e, getBaseColor());
}

QJSValue ColorAnimator::prp_getBaseJSValue(QJSEngine& e, const qreal relFrame) const
{
    return toArray(e, getBaseColor(relFrame));
}

QJSValue ColorAnimator::prp_getEffectiveJSValue(QJSEngine& e) const
{
    return toArray(e, getColor());
}

QJSValue ColorAnimator::prp_getEffectiveJSValue(QJSEngine& e, const qreal relFrame) const
{
    return toArray(e, getColor(relFrame));
}

// QColor::name() leaves alpha out, so the attribute written here carries no opacity.
void ColorAnimator::saveColorSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& visRange,
                                 const QString& attrName) const
{
    // a plain "linear" would pick the transform form through its bool
    saveSVG(exp, parent, visRange, attrName,
            [this](const int relFrame) { return getColor(relFrame).name(); }, QString("linear"),
            {});
}

void ColorAnimator::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    // The first colour to reach a menu adds the entries, and later ones stop here. The check mark
    // therefore shows the mode of the first, while picking an entry acts on the colour passed to
    // the lambda.
    if (menu->hasActionsForType<ColorAnimator>())
        return;
    menu->addedActionsForType<ColorAnimator>();
    const auto modeMenu = menu->addMenu("Color Mode");
    const QList<std::pair<QString, ColorMode>> entries{
        {"RGB", ColorMode::rgb}, {"HSV", ColorMode::hsv}, {"HSL", ColorMode::hsl}};
    for (const auto& entry : entries) {
        const ColorMode mode = entry.second;
        modeMenu->addCheckableAction<ColorAnimator>(
            entry.first, mColorMode == mode,
            [mode](ColorAnimator* color, bool) { color->setColorMode(mode); });
    }
}
