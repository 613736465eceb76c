#ifndef KELOTEST_BRUSHES_H
#define KELOTEST_BRUSHES_H

#include "Paint/brushcollectiondata.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

namespace kelotest {

// A brush file libmypaint reads: a radius, every other setting left to the library, which
// sets it to 0 (the brush paints nothing).
extern const QByteArray gDefaultBrushFile;

// One setting of a made-up brush: its base value and, when top is not 0, a pressure curve
// rising from 0 to top.
struct BrushSetting
{
    const char* name;
    double base;
    double top = 0;
};

// The file of a plain round brush that paints (two dabs a radius of e^2 pixels, black, no
// smudge), with these settings in place of its own.
QByteArray madeUpBrushFile(const QList<BrushSetting>& settings);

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
