#ifndef KELOTEST_POINTS_H
#define KELOTEST_POINTS_H

#include <QPointF>
#include <gtest/gtest.h>

#include <string>

namespace kelotest {

// Expects both coordinates within tolerance; what names the case in a failure.
inline void expectNear(const QPointF& got, const QPointF& expected, const double tolerance,
                       const std::string& what = std::string())
{
    EXPECT_NEAR(got.x(), expected.x(), tolerance) << what << " y " << got.y();
    EXPECT_NEAR(got.y(), expected.y(), tolerance) << what << " x " << got.x();
}

} // namespace kelotest

#endif // KELOTEST_POINTS_H
