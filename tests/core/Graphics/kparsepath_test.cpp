/*
 * Parses SVG path data with kParsePath and judges the result in three ways. Valid data is filled
 * and compared with what QSvgRenderer draws from the same text, at the level of pixels, since two
 * curves may be built differently and still look alike. Malformed data must be refused with the
 * path unchanged. Text from SvgExportHelpers must survive a round trip, and single numbers must
 * match strtod exactly.
 */
#include "Graphics/kparsepath.h"
#include "Graphics/kpath.h"
#include "svgexporthelpers.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The side is also written as 64 in the SVG text below, and the two must agree for the drawings to
// line up.
constexpr int sSide = 64;

QImage blank()
{
    QImage image(sSide, sSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// pixels covered at least half, the reference drawing the same data itself
QImage referenceCoverage(const QByteArray& d)
{
    QImage image = blank();
    QSvgRenderer renderer("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
                          "viewBox=\"0 0 64 64\"><path fill=\"black\" d=\"" +
                          d + "\"/></svg>");
    // Data the renderer could not load would leave a blank reference, so that is reported here.
    EXPECT_TRUE(renderer.isValid());
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QImage coverage(const kPath& path)
{
    QImage image = blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath qpath = path.toQPainterPath();
    // The fill rule is set here because an SVG path without a fill-rule attribute is filled by the
    // nonzero rule. With another rule, nested squares drawn in the same direction would show a
    // hole on one side only.
    qpath.setFillRule(Qt::WindingFill);
    painter.fillPath(qpath, Qt::black);
    return image;
}

bool covered(const QImage& image, const int x, const int y)
{
    return qAlpha(image.pixel(x, y)) >= 128;
}

// Pixels covered in one drawing and not in the other, with no pixel of the same
// coverage beside them: differences wider than an edge's pixel.
int pixelsOffByMoreThanAnEdge(const QImage& a, const QImage& b)
{
    int off = 0;
    for (int y = 0; y < sSide; y++) {
        for (int x = 0; x < sSide; x++) {
            const bool value = covered(a, x, y);
            if (value == covered(b, x, y))
                continue;
            bool nearby = false;
            // The limits keep the 3 by 3 neighbourhood inside the image, so pixels on the border
            // have fewer neighbours to match.
            for (int ny = qMax(0, y - 1); ny <= qMin(sSide - 1, y + 1); ny++) {
                for (int nx = qMax(0, x - 1); nx <= qMin(sSide - 1, x + 1); nx++)
                    nearby |= covered(b, nx, ny) == value;
            }
            off += nearby ? 0 : 1;
        }
    }
    return off;
}

int coveredCount(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < sSide; y++) {
        for (int x = 0; x < sSide; x++)
            count += covered(image, x, y) ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(kParsePath, DrawsWhatTheSvgRendererDrawsForEveryCommand)
{
    // Several cases test the short spellings. In "1015 15" the arc flags 1 and 0 run straight into
    // the x of 15, and ".4e1,.4E1" is the point (4, 4). The arc with radius 4 is far too small for
    // its end points, so its radii have to be scaled up.
    const char* const cases[] = {
        "M4 4 L60 4 L60 60 L4 60 Z",
        "m4 4 l56 0 0 56 -56 0z",
        "M4 4 H60 V60 H4 Z M20 20 h20 v20 h-20 z",
        "M4 60 C4 4 60 4 60 60 S4 40 4 60",
        "m4 60 c0-56 56-56 56 0 s-56-20-56 0z",
        "M4 32 Q32 0 60 32 T4 32",
        "m4 32 q28-32 56 0 t-56 0",
        "M10 32 A22 22 0 1 1 54 32 A22 22 0 1 1 10 32",
        "M10 32a22 12 30 1015 15 22 12 30 01-15-15z",
        "M8 8 A4 4 0 0 0 56 56 L8 56 Z",
        "M10 50 A30 20 -45 0 1 50 10 L50 50 Z",
        "M.4e1,.4E1 L6e1 4 6.0e+1 6e1-.4e1 60z",
        "M4-4 L60 30L4 60Z M30 20 l10 10 -10 10z",
        "M4 4 L60 4 60 60 Z m10 10 l20 0 0 20 z",
    };
    for (const char* const d : cases) {
        SCOPED_TRACE(d);
        kPath path;
        ASSERT_TRUE(kParsePath::FromSVGString(d, &path));
        const QImage mine = coverage(path);
        const QImage reference = referenceCoverage(d);
        // Two blank drawings would agree perfectly, so the reference must show something first.
        EXPECT_GT(coveredCount(reference), 50);
        EXPECT_EQ(pixelsOffByMoreThanAnEdge(mine, reference), 0);
        EXPECT_EQ(pixelsOffByMoreThanAnEdge(reference, mine), 0);
    }
}

TEST(kParsePath, MalformedDataGivesNoPath)
{
    const char* const cases[] = {
        "L10 10",                  // no move first
        "M10",                     // half a point
        "M10 10 L20",              // half a point later on
        "M10 10 Z 5",              // a number after a close
        "M10 10 X20 20",           // no such command
        "M10 10 A5 5 0 2 0 20 20", // a flag that is neither 0 nor 1
        "M10 10 C1 2 3 4 5",       // a cubic short of its end
        "10 10",                   // numbers before any command
        "M1e400 0",                // past single precision
    };
    for (const char* const d : cases) {
        kPath path;
        // One verb is put in beforehand, so clearing the path or leaving half-parsed segments in
        // it would change the count checked below.
        path.moveTo(1, 1);
        EXPECT_FALSE(kParsePath::FromSVGString(d, &path)) << d;
        // untouched
        EXPECT_EQ(path.countVerbs(), 1) << d;
    }
    kPath empty;
    // Blank text is valid and gives an empty path, unlike the malformed cases above.
    EXPECT_TRUE(kParsePath::FromSVGString("  ", &empty));
    EXPECT_TRUE(empty.isEmpty());
}

TEST(kParsePath, ReadsBackWhatTheWriterWrites)
{
    kPath path;
    path.moveTo(1.5f, -2.25f);
    path.lineTo(10, 20);
    path.quadTo(3, 4, 5e-4f, 6);
    path.cubicTo(7, 8, 9, 10, 123456.f, 12);
    // The last point is not the start of the contour, so closing it needs a real line. The writer
    // spells that line out.
    path.close();
    path.moveTo(0, 0);
    path.lineTo(1, 1);
    // the writer spells a close with its closing line: the text is what must come back
    const QString text = SvgExportHelpers::pathToSvgString(path);
    kPath read;
    ASSERT_TRUE(kParsePath::FromSVGString(text.toUtf8(), &read));
    EXPECT_EQ(SvgExportHelpers::pathToSvgString(read), text);
    // Seven verbs go in and eight come back, the extra one being the closing line.
    EXPECT_EQ(read.countVerbs(), path.countVerbs() + 1);
}

namespace {

TEST(kParsePath, NumbersReadAsStrtodReadsThem)
{
    // short decimals take a quicker way than strtod; both must give the same float, exactly
    const char* const tokens[] = {"0.1",
                                  "-0.3",
                                  ".5",
                                  "5.",
                                  "+2",
                                  "-0",
                                  "1e3",
                                  "2.5E-2",
                                  "3.4e38",
                                  "0.000000000000001",
                                  "16777217",
                                  "0.7",
                                  "123456789012345",
                                  "1234567890123456",
                                  "-98765.43210987",
                                  "1.0000000000000002"};
    for (const char* const token : tokens) {
        kPath path;
        ASSERT_TRUE(kParsePath::FromSVGString(QByteArray("M") + token + " 0", &path)) << token;
        // strtod gives a double that is then narrowed to float, and the parser must end at the
        // same value. 16777217, for example, has no float of its own and becomes 16777216.
        const float expected = float(std::strtod(token, nullptr));
        EXPECT_EQ(path.points().at(0).x, expected) << token;
    }
}

} // namespace
