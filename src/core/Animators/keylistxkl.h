#ifndef KEYLISTXKL_H
#define KEYLISTXKL_H

#include "XML/xmlexporthelpers.h"
#include "animator.h"
#include "exceptions.h"

#include <QDomElement>

#include <functional>

// The key list of an animator whose graph keys K hold values of type T, as
// attributes of its element: one entry per key, separated by ";", in "values",
// "frames" (handle, key and handle frame), "ctrlModes" and "ctrlValues"; a
// disabled handle is written as "*".
template <class K, typename T>
void gWriteKeysXKL(const Animator& anim, QDomElement& ele,
                   const std::function<QString(const T&)>& toText)
{
    QString values;
    QString frames;
    QString ctrlModes;
    QString ctrlValues;
    bool first = true;
    for (const auto k : anim.anim_getKeys()) {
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

// One key from its four entries; createKey builds it from its value text and frame.
template <class K>
void gReadKeyXKL(Animator& anim, const QStringRef& valueStr, const QStringRef& framesStr,
                 const QStringRef& ctrlModeStr, const QStringRef& ctrlValuesStr,
                 const std::function<std::shared_ptr<K>(const QStringRef&, int)>& createKey)
{
    const auto frames = framesStr.split(' ');
    if (frames.count() != 3)
        RuntimeThrow("Invalid frames count " + framesStr.toString());
    const auto ctrlValues = ctrlValuesStr.split(' ');
    if (ctrlValues.count() != 2)
        RuntimeThrow("Invalid ctrlValues count " + ctrlValuesStr.toString());
    const auto mode = XmlExportHelpers::stringToEnum<CtrlsMode>(ctrlModeStr, 0, 2);
    const int frame = XmlExportHelpers::stringToInt(frames[1]);
    const auto key = createKey(valueStr, frame);
    const bool c0 = frames[0] != QLatin1String("*") && ctrlValues[0] != QLatin1String("*");
    const bool c1 = frames[2] != QLatin1String("*") && ctrlValues[1] != QLatin1String("*");
    key->setC0Enabled(c0);
    key->setC1Enabled(c1);
    key->setC0FrameVar(c0 ? XmlExportHelpers::stringToDouble(frames[0]) : frame);
    key->setC1FrameVar(c1 ? XmlExportHelpers::stringToDouble(frames[2]) : frame);
    key->setC0ValueVar(c0 ? XmlExportHelpers::stringToDouble(ctrlValues[0]) : frame);
    key->setC1ValueVar(c1 ? XmlExportHelpers::stringToDouble(ctrlValues[1]) : frame);
    key->setCtrlsMode(mode);
    anim.anim_appendKey(key);
}

// Reads the keys when the element has both "values" and "frames" and returns
// whether it had them; keys read before a failure stay in the animator.
template <class K>
bool gReadKeysXKL(Animator& anim, const QDomElement& ele,
                  const std::function<std::shared_ptr<K>(const QStringRef&, int)>& createKey)
{
    if (!ele.hasAttribute("values") || !ele.hasAttribute("frames"))
        return false;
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
        gReadKeyXKL<K>(anim, values[i], frames[i], ctrlModes[i], ctrlValues[i], createKey);
    return true;
}

#endif // KEYLISTXKL_H
