#ifndef KELOTEST_BOXRECORDS_H
#define KELOTEST_BOXRECORDS_H

#include "ReadWrite/kwritestream.h"

#include <QPointF>
#include <QString>

namespace kelotest {

// The binary records of an untouched box's properties as a file of the given version
// holds them, written field by field so that a test pins the layout apart from the
// writers it tests.
class UntouchedRecords
{
public:
    UntouchedRecords(kWriteStream& stream, int version) : s(stream), mVersion(version) {}

    // the tree-view state every property stores from version 19 on: no expanded rows
    void state()
    {
        if (mVersion > 18)
            s << 0;
    }
    // no keys, the value, then no expression (an unused text before version 15)
    void number(double value)
    {
        s << 0 << value;
        if (mVersion >= 15)
            s << false;
        else if (mVersion >= 9)
            s << QString();
        state();
    }
    void point(const QPointF& value)
    {
        number(value.x());
        number(value.y());
        state();
    }
    // a list holding nothing; some also store whether their row is shown
    void emptyList(bool shownFlag = false)
    {
        s << 0;
        if (shownFlag)
            s << false;
        state();
    }
    // custom properties, blend effects, transform and raster effects
    void boundingBoxChildren()
    {
        if (mVersion > 10)
            s << 0 << false;
        state();
        if (mVersion >= 12)
            s << 0 << false;
        state();
        point({0, 0}); // translation
        number(0);     // rotation
        point({1, 1}); // scale
        point({0, 0}); // shear
        point({0, 0}); // pivot
        number(100);   // opacity
        if (mVersion >= 24) {
            s << 0;
            if (mVersion == 24)
                s << false;
            state();
        }
        state();
        emptyList();
    }
    // the base, fill, outline base and outline path effects
    void pathEffectLists()
    {
        for (int i = 0; i < 4; i++)
            emptyList();
    }
    // visible, unlocked, no duration rectangle, then the name from version 10 on
    void boxFlagsAndName(const QString& name)
    {
        s << true << false << false;
        if (mVersion > 9)
            s << name;
    }

    kWriteStream& s;

private:
    const int mVersion;
};

} // namespace kelotest

#endif // KELOTEST_BOXRECORDS_H
