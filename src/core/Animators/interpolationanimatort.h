#ifndef INTERPOLATIONANIMATORT_H
#define INTERPOLATIONANIMATORT_H

#include "XML/xmlexporthelpers.h"
#include "basedanimatort.h"
#include "graphanimator.h"
#include "interpolationanimator.h"

#include <QDomElement>

#include <functional>

// A keyed animator of values that have no graph of their own: the key graph remaps
// time, and the remapped position between two keys blends their values.
template <typename T, class K>
class InterpolationAnimatorT : public BasedAnimatorT<GraphAnimator, K, T>
{
protected:
    explicit InterpolationAnimatorT(const QString& name) : BasedAnimatorT<GraphAnimator, K, T>(name)
    {
    }

public:
    T getValueAtRelFrameK(qreal frame, const K* prevKey, const K* nextKey) const override
    {
        const qreal weight = this->graph_prevKeyWeight(prevKey, nextKey, frame);
        T result;
        gInterpolate(prevKey->getValue(), nextKey->getValue(), weight, result);
        return result;
    }

    void graph_getValueConstraints(GraphKey* key, QrealPointType type, qreal& minValue,
                                   qreal& maxValue) const override
    {
        InterpolationAnimator::sGetValueConstraints(key, type, minValue, maxValue);
    }

    // "value" alone without keys; otherwise one entry per key, separated by ";", in
    // "values", "frames" (handle, key and handle frame), "ctrlModes" and "ctrlValues";
    // a disabled handle is written as "*"
    void writeValuesXKL(QDomElement& ele, const std::function<QString(const T&)>& toText) const
    {
        if (!this->anim_hasKeys()) {
            ele.setAttribute("value", toText(this->getCurrentValue()));
            return;
        }
        QString values;
        QString frames;
        QString ctrlModes;
        QString ctrlValues;
        bool first = true;
        for (const auto k : this->anim_getKeys()) {
            const auto key = static_cast<const K*>(k);
            if (!first) {
                values += ';';
                frames += ';';
                ctrlModes += ';';
                ctrlValues += ';';
            }
            first = false;
            const bool c0 = key->getC0Enabled();
            const bool c1 = key->getC1Enabled();
            values += toText(key->getValue());
            frames += QString("%1 %2 %3")
                          .arg(c0 ? QString::number(key->getC0Frame(), 'g', 6) : "*")
                          .arg(key->getRelFrame())
                          .arg(c1 ? QString::number(key->getC1Frame(), 'g', 6) : "*");
            ctrlModes += QString::number(static_cast<int>(key->getCtrlsMode()));
            ctrlValues += QString("%1 %2")
                              .arg(c0 ? QString::number(key->getC0Value(), 'g', 6) : "*")
                              .arg(c1 ? QString::number(key->getC1Value(), 'g', 6) : "*");
        }
        ele.setAttribute("values", values);
        ele.setAttribute("frames", frames);
        ele.setAttribute("ctrlModes", ctrlModes);
        ele.setAttribute("ctrlValues", ctrlValues);
    }

    // keys read before a failure stay in the animator
    void readValuesXKL(const QDomElement& ele,
                       const std::function<void(const QStringRef&, T&)>& parse)
    {
        if (ele.hasAttribute("values") && ele.hasAttribute("frames")) {
            const QString valuesStr = ele.attribute("values");
            const QString framesStr = ele.attribute("frames");
            const QString ctrlModesStr = ele.attribute("ctrlModes");
            const QString ctrlValuesStr = ele.attribute("ctrlValues");
            const auto values = valuesStr.splitRef(';');
            const auto frames = framesStr.splitRef(';');
            const auto ctrlModes = ctrlModesStr.splitRef(';');
            const auto ctrlValues = ctrlValuesStr.splitRef(';');
            const int count = frames.count();
            if (values.count() != count)
                RuntimeThrow("The values count does not match the frames count");
            if (ctrlModes.count() != count)
                RuntimeThrow("The ctrlModes count does not match the frames count");
            if (ctrlValues.count() != count)
                RuntimeThrow("The ctrlValues count does not match the frames count");
            for (int i = 0; i < count; i++)
                readKeyXKL(values[i], frames[i], ctrlModes[i], ctrlValues[i], parse);
        } else if (ele.hasAttribute("value")) {
            const QString valueStr = ele.attribute("value");
            T value;
            parse(QStringRef(&valueStr), value);
            this->setCurrentValueNoUpdate(value);
        } else
            RuntimeThrow("No values/frames and no value provided");
    }

private:
    void readKeyXKL(const QStringRef& valueStr, const QStringRef& framesStr,
                    const QStringRef& ctrlModeStr, const QStringRef& ctrlValuesStr,
                    const std::function<void(const QStringRef&, T&)>& parse)
    {
        const auto frames = framesStr.split(' ');
        if (frames.count() != 3)
            RuntimeThrow("Invalid frames count " + framesStr.toString());
        const auto ctrlValues = ctrlValuesStr.split(' ');
        if (ctrlValues.count() != 2)
            RuntimeThrow("Invalid ctrlValues count " + ctrlValuesStr.toString());
        const auto mode = XmlExportHelpers::stringToEnum<CtrlsMode>(ctrlModeStr, 0, 2);
        const int frame = Key::sCheckedFrame(XmlExportHelpers::stringToInt(frames[1]));
        T value;
        parse(valueStr, value);
        const auto key = StdSelfRef::sCreate<K>(value, frame, this);
        const bool c0 = frames[0] != QLatin1String("*") && ctrlValues[0] != QLatin1String("*");
        const bool c1 = frames[2] != QLatin1String("*") && ctrlValues[1] != QLatin1String("*");
        key->setC0Enabled(c0);
        key->setC1Enabled(c1);
        key->setC0FrameVar(c0 ? XmlExportHelpers::stringToDouble(frames[0]) : frame);
        key->setC1FrameVar(c1 ? XmlExportHelpers::stringToDouble(frames[2]) : frame);
        key->setC0ValueVar(c0 ? XmlExportHelpers::stringToDouble(ctrlValues[0]) : frame);
        key->setC1ValueVar(c1 ? XmlExportHelpers::stringToDouble(ctrlValues[1]) : frame);
        key->setCtrlsMode(mode);
        this->anim_appendKey(key);
    }
};

#endif // INTERPOLATIONANIMATORT_H
