/*
 * Keeps the process-wide list of collections and finds a brush in it by exact names; the list goes
 * on owning the wrapper whose bare pointer is returned.
 */
#include "brushcollectiondata.h"

QList<BrushCollectionData> BrushCollectionData::sData;

SimpleBrushWrapper* BrushCollectionData::sFindBrush(const QString& collectionName,
                                                    const QString& brushName)
{
    for (const auto& collection : sData) {
        if (collection.fName != collectionName)
            continue;
        for (const auto& brush : collection.fBrushes) {
            if (brush.fName == brushName)
                return brush.fWrapper.get();
        }
    }
    return nullptr;
}
