/*
 * Checks that a matrix split into rotation, scale, shear, move and pivot gives the expected values
 * and multiplies back to the same matrix. Fixed cases pin the values themselves, including nearly
 * singular ones. Random matrices and a pivot change are checked through calculate(), since
 * different values can describe one matrix.
 */
#include "Segments/matrixdecomposition.h"

#include <gtest/gtest.h>

#include <random>

namespace {
void expectMatrix(const QMatrix& m, const QMatrix& e, double tol = 1e-9)
{
    EXPECT_NEAR(m.m11(), e.m11(), tol);
    EXPECT_NEAR(m.m12(), e.m12(), tol);
    EXPECT_NEAR(m.m21(), e.m21(), tol);
    EXPECT_NEAR(m.m22(), e.m22(), tol);
    EXPECT_NEAR(m.dx(), e.dx(), tol);
    EXPECT_NEAR(m.dy(), e.dy(), tol);
}
} // namespace

TEST(MatrixDecomposition, KnownMatrices)
{
    struct Case
    {
        QMatrix m;
        double rotation, sx, sy, shx, shy, dx, dy;
    };
    // The angle's sign counts: a half turn is expected as -180, not 180. In the third row m11 and
    // m12 are nearly zero, so the angle comes from m21 and m22. In the last row all four are tiny,
    // and only the move is left.
    const Case cases[] = {
        {QMatrix(), 0, 1, 1, 0, 0, 0, 0},
        {QMatrix(0, 1, -1, 0, 0, 0), 90, 1, 1, 0, 0, 0, 0},
        {QMatrix(0.00005, 0.00005, -1, 0, 0, 0), 90, 0.00005, 1, 0, -0.00005, 0, 0},
        {QMatrix(-1, 0, 0, -1, 0, 0), -180, 1, 1, 0, 0, 0, 0},
        {QMatrix(2, 0, 0, 3, 10, 20), 0, 2, 3, 0, 0, 10, 20},
        {QMatrix(0.00001, 0.00002, -0.00003, 0.00004, 1, 2), 0, 0, 0, 0, 0, 1, 2},
    };
    for (const auto& c : cases) {
        const auto v = MatrixDecomposition::decompose(c.m);
        EXPECT_EQ(v.fPivotX, 0);
        EXPECT_EQ(v.fPivotY, 0);
        EXPECT_NEAR(v.fRotation, c.rotation, 1e-9);
        EXPECT_NEAR(v.fXScale, c.sx, 1e-9);
        EXPECT_NEAR(v.fYScale, c.sy, 1e-9);
        EXPECT_NEAR(v.fXShear, c.shx, 1e-9);
        EXPECT_NEAR(v.fYShear, c.shy, 1e-9);
        EXPECT_NEAR(v.fMoveX, c.dx, 1e-9);
        EXPECT_NEAR(v.fMoveY, c.dy, 1e-9);
    }
}

TEST(MatrixDecomposition, DecomposedMatrixRecomposes)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> val(-5, 5);
    for (int i = 0; i < 200; i++) {
        const QMatrix m(val(gen), val(gen), val(gen), val(gen), 10 * val(gen), 10 * val(gen));
        expectMatrix(MatrixDecomposition::decompose(m).calculate(), m, 1e-9);
        // With the first column close to zero the second column carries the rotation.
        const QMatrix thin(0.00001 * val(gen), 0.00001 * val(gen), val(gen), val(gen), 1, 2);
        expectMatrix(MatrixDecomposition::decompose(thin).calculate(), thin, 1e-9);

        // The pivot is stored exactly as given, and the other values must make up for it so that
        // the product is still m.
        const QPointF pivot(20 * val(gen), 20 * val(gen));
        const auto pivoted = MatrixDecomposition::decomposePivoted(m, pivot);
        EXPECT_EQ(pivoted.fPivotX, pivot.x());
        EXPECT_EQ(pivoted.fPivotY, pivot.y());
        expectMatrix(pivoted.calculate(), m, 1e-9);
    }
}

TEST(MatrixDecomposition, PivotChangeKeepsTheMatrix)
{
    TransformValues v;
    v.fPivotX = 3;
    v.fPivotY = -4;
    v.fMoveX = 12;
    v.fMoveY = 7;
    v.fRotation = 33;
    v.fXScale = 1.5;
    v.fYScale = -0.5;
    v.fXShear = 0.25;
    v.fYShear = -0.1;
    // Rotation, x scale and x shear must pass through bit for bit, while the pivot goes from (3,
    // -4) to (50, 60) and the matrix stays put.
    const auto moved = MatrixDecomposition::setPivotKeepTransform(v, {50, 60});
    EXPECT_EQ(moved.fRotation, v.fRotation);
    EXPECT_EQ(moved.fXScale, v.fXScale);
    EXPECT_EQ(moved.fXShear, v.fXShear);
    expectMatrix(moved.calculate(), v.calculate(), 1e-9);
}
