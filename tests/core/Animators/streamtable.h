#ifndef STREAMTABLE_H
#define STREAMTABLE_H

#include "ReadWrite/filefooter.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

#include <functional>

// Records with their future-position table behind them, as in a project file.
namespace tabled {

inline QByteArray write(const std::function<void(kWriteStream&)>& writer)
{
    return kWriteStream::sWriteTabled(writer);
}

inline void read(const QByteArray& data, const std::function<void(kReadStream&)>& reader,
                 int version = FileFooter::sCurrentVersion)
{
    kReadStream::sReadTabled(version, data, reader);
}

} // namespace tabled

#endif // STREAMTABLE_H
