/*
 * Keeps an effect's on/off switch and its type code in two storage forms, binary and XML. A state
 * read from a file passes through setVisible just as a user's change does, so it too announces
 * itself when it differs from the present one. Binary records hold the base's data first and the
 * flag last, and reader and writer must keep that order together.
 */
#include "keffect.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xmlexporthelpers.h"

#include <QDomElement>

kEffect::kEffect(const QString& name) : StaticComplexAnimator(name)
{
    ca_setDisabledWhenEmpty(false);
}

bool kEffect::skipZeroInfluence(qreal) const
{
    return true;
}

void kEffect::prp_writeProperty_impl(kWriteStream& dst) const
{
    StaticComplexAnimator::prp_writeProperty_impl(dst);
    dst << mVisible;
}

void kEffect::prp_readProperty_impl(kReadStream& src)
{
    StaticComplexAnimator::prp_readProperty_impl(src);
    bool visible;
    src >> visible;
    setVisible(visible);
}

QDomElement kEffect::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = StaticComplexAnimator::prp_writePropertyXKL_impl(exp);
    // A null element can hold no attribute, so it is passed on untouched.
    if (!mVisible && !ele.isNull())
        ele.setAttribute("visible", "false");
    return ele;
}

void kEffect::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    StaticComplexAnimator::prp_readPropertyXKL_impl(ele, imp);
    setVisible(ele.attribute("visible") != "false");
}

void kEffect::setVisible(const bool visible)
{
    if (visible == mVisible)
        return;
    // Undo and redo come back through setVisible, so range updates and the signal follow them as
    // well.
    prp_addValueUndoRedo(visible ? "Show Effect" : "Hide Effect", mVisible, visible,
                         [this](bool v) { setVisible(v); });
    mVisible = visible;
    prp_afterWholeInfluenceRangeChanged();
    emit effectVisibilityChanged(visible);
}

void kEffect::sWriteCode(kWriteStream& dst, const qint32 code)
{
    dst.write(&code, sizeof(code));
}

void kEffect::sWriteCodeXKL(QDomElement& ele, const qint32 code)
{
    ele.setAttribute("type", code);
}

qint32 kEffect::sReadCode(kReadStream& src)
{
    qint32 code;
    src.read(&code, sizeof(code));
    return code;
}

qint32 kEffect::sReadCodeXKL(const QDomElement& ele)
{
    return XmlExportHelpers::stringToInt(ele.attribute("type"));
}
