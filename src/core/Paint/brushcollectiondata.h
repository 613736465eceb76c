#ifndef BRUSHCOLLECTIONDATA_H
#define BRUSHCOLLECTIONDATA_H

#include "brushdata.h"

#include <QList>

// A loaded brush collection, its brushes in the order the loader found them.
struct BrushCollectionData
{
    QString fName;
    QList<BrushData> fBrushes;

    // Every collection of the process. Filled once before the first use and
    // not changed afterwards, so references into it stay valid.
    static QList<BrushCollectionData> sData;

    // The first brush called brushName in the first collection called
    // collectionName that holds one; null when none matches.
    static SimpleBrushWrapper* sFindBrush(const QString& collectionName, const QString& brushName);
};

#endif // BRUSHCOLLECTIONDATA_H
