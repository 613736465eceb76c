#ifndef BINARYROUNDTRIP_H
#define BINARYROUNDTRIP_H

#include "Boxes/containerbox.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

// A layer's record written through the binary tables and read back into a fresh layer.
inline qsptr<ContainerBox> binaryRoundTrip(const ContainerBox& root)
{
    const QByteArray data =
        kWriteStream::sWriteTabled([&](kWriteStream& dst) { root.writeBoundingBox(dst); });
    BoundingBox::sClearWriteBoxes();
    const auto read = SelfRef::sCreate<ContainerBox>(kBoxType::layer);
    kReadStream::sReadTabled(data, [&](kReadStream& src) { read->readBoundingBox(src); });
    return read;
}

#endif // BINARYROUNDTRIP_H
