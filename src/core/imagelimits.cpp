#include "imagelimits.h"

#include "exceptions.h"

#include <QImageReader>

bool ImageLimits::fits(const QSize& size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    if (size.width() > sMaxSide || size.height() > sMaxSide)
        return false;
    return qint64(size.width()) * size.height() <= sMaxPixels;
}

void ImageLimits::check(const QSize& size, const QString& what)
{
    if (fits(size))
        return;
    RuntimeThrow(what + " is " + QString::number(size.width()) + " x " +
                 QString::number(size.height()) + " pixels; at most " + QString::number(sMaxSide) +
                 " pixels a side and " + QString::number(sMaxPixels) +
                 " pixels in all can be read");
}

QSize ImageLimits::checkHeader(QImageReader& reader, const QString& what)
{
    const QSize size = reader.size();
    if (!size.isValid())
        RuntimeThrow("Could not read the size of " + what + ": " + reader.errorString());
    check(size, what);
    return size;
}
