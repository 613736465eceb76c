#ifndef DEFAULTRECORD_H
#define DEFAULTRECORD_H

#include "smartPointers/selfref.h"

#include <QByteArray>

#include <functional>

class Property;
class kReadStream;
class kWriteStream;

// The record a property writes while it holds the values it is made with. A part
// made on first use writes this in its place until it is made, and a reader that
// finds it need not make the part: the records stay as they were when every part
// was made at once.
class DefaultRecord
{
public:
    // make: the part as it is first made
    explicit DefaultRecord(const std::function<qsptr<Property>()>& make);

    // Writes the part, or this record in its place while it was never made.
    void write(kWriteStream& dst, const Property* part) const;
    // Reads the part's record; one never made is made (by make) only when the next
    // bytes are not this record.
    void read(kReadStream& src, const Property* part, const std::function<Property*()>& make) const;

private:
    // Reads the record and says so when the next bytes are it; leaves the stream
    // where it was otherwise. Records of older versions are never taken for it.
    bool skip(kReadStream& src) const;

    QByteArray mBytes;
};

#endif // DEFAULTRECORD_H
