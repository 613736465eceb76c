#ifndef DESCENDANTNAMES_H
#define DESCENDANTNAMES_H

#include <QHash>
#include <QString>

class kBoxOrSound;

// The names of a root container's descendants, counted, and the numbers taken
// after each base name ("Circle 3" takes 3 after "Circle"): finding a free name
// then costs a few look-ups instead of a walk over every object of the scene.
class DescendantNames
{
public:
    void add(const kBoxOrSound* obj, const QString& name);
    void remove(const kBoxOrSound* obj);
    // only for an object already counted
    void rename(const kBoxOrSound* obj, const QString& name);

    // whether an object other than skip carries the name
    bool inUse(const QString& name, const kBoxOrSound* skip) const;
    // the least number n for which no object other than skip is named base n
    qint64 firstFreeNumber(const QString& base, const kBoxOrSound* skip);

    int count() const { return mNames.count(); }

private:
    struct Numbers
    {
        QHash<qint64, int> fTaken;
        // every number below it is taken
        qint64 fFirstFree = 0;
    };

    QHash<const kBoxOrSound*, QString> mNames;
    QHash<QString, int> mCounts;
    QHash<QString, Numbers> mNumbers;
};

#endif // DESCENDANTNAMES_H
