/*
 * Saves and loads whether the sound track is on, after the base animator's own data, both in the
 * binary stream and in XML. Both readers also note that the state came from a record, which a
 * default state does not.
 */
#include "kvideosound.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

#include <QDomElement>

kVideoSound::kVideoSound(const qsptr<FixedLenAnimationRect>& durRect) : kSoundObjectBase(durRect) {}

void kVideoSound::prp_writeProperty_impl(kWriteStream& dst) const
{
    StaticComplexAnimator::prp_writeProperty_impl(dst);
    dst << isVisible();
}

void kVideoSound::prp_readProperty_impl(kReadStream& src)
{
    StaticComplexAnimator::prp_readProperty_impl(src);
    bool enabled;
    src >> enabled;
    // Set before setVisible, so that whatever reacts to the change already finds the state marked
    // as recorded.
    mEnabledFromRecord = true;
    setVisible(enabled);
}

QDomElement kVideoSound::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    QDomElement ele = StaticComplexAnimator::prp_writePropertyXKL_impl(exp);
    // written only when off, so older files read as on
    if (!isVisible())
        ele.setAttribute("enabled", "false");
    return ele;
}

void kVideoSound::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    StaticComplexAnimator::prp_readPropertyXKL_impl(ele, imp);
    mEnabledFromRecord = true;
    setVisible(ele.attribute("enabled") != "false");
}
