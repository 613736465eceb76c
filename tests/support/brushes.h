#ifndef KELOTEST_BRUSHES_H
#define KELOTEST_BRUSHES_H

#include "Paint/brushcollectiondata.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

namespace kelotest {

// A brush file libmypaint reads: every setting at its default.
extern const QByteArray gDefaultBrushFile;

// Stands in for the loaded brush collections while it lives and puts the loaded ones
// back after: each pair names a collection and its brushes, in load order (a name may
// come twice, as two folders can hold collections of one name). Every brush holds file.
class InstalledBrushes
{
public:
    InstalledBrushes(const QList<QPair<QString, QStringList>>& collections,
                     const QByteArray& file = QByteArray());
    ~InstalledBrushes();
    Q_DISABLE_COPY(InstalledBrushes)

    SimpleBrushWrapper* at(int collection, int brush) const;

private:
    const QList<BrushCollectionData> mSaved;
};

} // namespace kelotest

#endif // KELOTEST_BRUSHES_H
