/*
 * Holds the dragged objects through guarded pointers and announces one format, by which sObjects()
 * recognises the payload.
 */
#include "kmimedata.h"

kMimeData::kMimeData(const QList<QObject*>& objects)
{
    for (const auto obj : objects)
        mObjects << obj;
}

bool kMimeData::hasFormat(const QString& mimetype) const
{
    return mimetype == "kMimeData";
}

QStringList kMimeData::formats() const
{
    return {"kMimeData"};
}
