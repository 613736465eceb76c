#ifndef REGRESSIONINPUTS_H
#define REGRESSIONINPUTS_H

#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace kelotest {

// A damaged or hostile file of tests/data/regression-inputs (see the README there); a missing one
// fails the test rather than passing it unseen.
inline QString regressionInput(const char* name)
{
    const QString path = QString(KELO_REGRESSION_INPUTS_DIR "/") + name;
    EXPECT_TRUE(QFileInfo::exists(path)) << "missing regression input " << path.toStdString();
    return path;
}

} // namespace kelotest

#endif // REGRESSIONINPUTS_H
