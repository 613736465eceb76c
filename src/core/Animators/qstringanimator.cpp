#include "qstringanimator.h"

#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xmlexporthelpers.h"
#include "svgexporter.h"
#include "svgexporthelpers.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QTextStream>

QStringAnimator::QStringAnimator(const QString& name) : SteppedAnimator<QString>(name) {}

// Texts are stored as UTF-8 whatever the locale, so no character is lost on a
// system whose locale cannot encode it. The reader takes a leading byte-order mark for
// one and drops it, so a text that starts with U+FEFF gets a mark of its own in front.
// UTF-8 cannot carry a surrogate without its pair: such a text goes as UTF-16 behind its
// mark, which tells it from UTF-8.
static void sWriteText(QIODevice* dst, const QString& text)
{
    QTextStream stream(dst);
    const bool utf8 = text.isValidUtf16();
    stream.setCodec(utf8 ? "UTF-8" : "UTF-16BE");
    stream.setGenerateByteOrderMark(!utf8 || text.startsWith(QChar::ByteOrderMark));
    stream << text;
}

static QString sReadText(const XklImporter& imp, const QString& name)
{
    QString text;
    imp.processAsset(name, [&text](QIODevice* src) {
        QTextStream stream(src);
        stream.setCodec("UTF-8");
        text = stream.readAll();
    });
    return text;
}

void QStringAnimator::saveTextXKL(const QString& name, const XklExporter& exp, const QString& text)
{
    exp.processAsset(
        name, [&text](QIODevice* dst) { sWriteText(dst, text); }, false);
}

QDomElement QStringAnimator::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto result = exp.createElement("Text");
    if (!anim_hasKeys()) {
        saveTextXKL("value.txt", exp, getCurrentValue());
        return result;
    }
    QStringList frames;
    for (const auto k : anim_getKeys()) {
        const auto key = static_cast<const KeyT<QString>*>(k);
        const QString frame = QString::number(key->getRelFrame());
        frames << frame;
        saveTextXKL(frame + ".txt", exp, key->getValue());
    }
    result.setAttribute("frames", frames.join(' '));
    return result;
}

void QStringAnimator::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    if (!ele.hasAttribute("frames")) {
        setCurrentValue(sReadText(imp, "value.txt"));
        return;
    }
    const QString framesStr = ele.attribute("frames");
    for (const auto& part : framesStr.splitRef(' ', Qt::SkipEmptyParts)) {
        const int frame = Key::sCheckedFrame(XmlExportHelpers::stringToInt(part));
        const QString text = sReadText(imp, part.toString() + ".txt");
        anim_appendKey(StdSelfRef::sCreate<KeyT<QString>>(text, frame, this));
    }
}

QDomElement QStringAnimator::createTextElement(SvgExporter& exp, const QString& text)
{
    auto result = exp.createElement("text");
    static const QRegularExpression sLineBreak("\n|\r\n|\r");
    const QStringList lines = text.split(sLineBreak);
    bool first = true;
    for (const auto& line : lines) {
        auto tspan = exp.createElement("tspan");
        tspan.setAttribute("x", 0);
        if (!first)
            tspan.setAttribute("dy", "1.2em");
        first = false;
        tspan.appendChild(exp.doc().createTextNode(line));
        result.appendChild(tspan);
    }
    return result;
}

void QStringAnimator::saveSVG(SvgExporter& exp, QDomElement& parent,
                              const std::function<void(QDomElement&)>& decorate) const
{
    const iValueRange absRange = exp.absRange();
    const iValueRange relRange = prp_absRangeToRelRange(absRange);
    const iValueRange idRange = prp_getIdenticalRelRange(relRange.min);
    if (idRange.contains(relRange) || absRange.isUnary()) {
        auto ele = createTextElement(exp, getValueAtRelFrame(relRange.min));
        decorate(ele);
        parent.appendChild(ele);
        return;
    }
    int relFrame = relRange.min;
    while (true) {
        const iValueRange visRange = prp_getIdenticalAbsRange(relFrame) * absRange;
        auto ele = createTextElement(exp, getValueAtRelFrame(relFrame));
        decorate(ele);
        SvgExportHelpers::assignVisibility(exp, ele, visRange);
        parent.appendChild(ele);
        if (visRange.max >= absRange.max)
            break;
        const int end = prp_getIdenticalRelRange(relFrame).max;
        // a range always reaches past its own frame; the guard keeps a wrong one finite
        relFrame = end == iValueRange::EMAX ? iValueRange::EMAX : qMax(relFrame + 1, end + 1);
    }
}
