#include "defaultrecord.h"

#include "Animators/property.h"
#include "filefooter.h"
#include "kreadstream.h"
#include "kwritestream.h"

#include <QBuffer>
#include <QVarLengthArray>

#include <cstring>

DefaultRecord::DefaultRecord(const std::function<qsptr<Property>()>& make)
{
    QBuffer buffer(&mBytes);
    buffer.open(QIODevice::WriteOnly);
    kWriteStream dst(&buffer);
    make()->prp_writeProperty(dst);
    dst.flush();
}

void DefaultRecord::write(kWriteStream& dst, const Property* const part) const
{
    if (part)
        part->prp_writeProperty(dst);
    else
        dst.write(mBytes.constData(), mBytes.size());
}

void DefaultRecord::read(kReadStream& src, const Property* const part,
                         const std::function<Property*()>& make) const
{
    if (part || !skip(src))
        make()->prp_readProperty(src);
}

bool DefaultRecord::skip(kReadStream& src) const
{
    // an older layout may hold the same bytes with another meaning (the base version's
    // properties are laid out as the current one's); going back needs a device that can seek
    if (src.klFileVersion() < FileFooter::sBaseVersion || src.device()->isSequential())
        return false;
    const qint64 size = mBytes.size();
    if (src.bytesLeft() < size)
        return false;
    const qint64 start = src.pos();
    QVarLengthArray<char, 1024> next(static_cast<int>(size));
    src.read(next.data(), size);
    if (std::memcmp(next.constData(), mBytes.constData(), size_t(size)) == 0)
        return true;
    src.seek(start);
    return false;
}
