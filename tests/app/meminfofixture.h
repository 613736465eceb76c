#ifndef MEMINFOFIXTURE_H
#define MEMINFOFIXTURE_H

#include "meminfo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Points the meminfo reader at a file of the test's own for the fixture's lifetime.
class MeminfoFixture
{
public:
    MeminfoFixture() : mPrevious(Meminfo::setPath(mDir.filePath("meminfo"))) {}
    ~MeminfoFixture() { Meminfo::setPath(mPrevious); }
    MeminfoFixture(const MeminfoFixture&) = delete;
    MeminfoFixture& operator=(const MeminfoFixture&) = delete;

    void write(const QByteArray& text)
    {
        QFile file(Meminfo::path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    void remove() { QFile::remove(Meminfo::path()); }

private:
    QTemporaryDir mDir;
    const QString mPrevious;
};

#endif // MEMINFOFIXTURE_H
