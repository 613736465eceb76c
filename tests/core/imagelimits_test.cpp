/*
 * Checks the bounds on image sizes, first on plain sizes and then on sizes taken from a file
 * header before any pixels are decoded. A refusal is an exception whose text names the image with
 * the words the caller passed in.
 */
#include "imagelimits.h"

#include "support/imagebytes.h"
#include "support/kelotest.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

struct SizeCase
{
    QSize size;
    bool fits;
};

TEST(ImageLimits, BoundsEachSideAndTheArea)
{
    // Each bound is tried at its last allowed value and one past it. A zero or negative side is
    // refused as well, so an empty size never counts as fitting.
    const SizeCase cases[] = {
        {{1, 1}, true},
        {{ImageLimits::sMaxSide, 1}, true},
        {{ImageLimits::sMaxSide + 1, 1}, false},
        {{1, ImageLimits::sMaxSide + 1}, false},
        // 16384 x 16384 is 2^28, within the area bound
        {{ImageLimits::sMaxSide, ImageLimits::sMaxSide}, true},
        {{0, 10}, false},
        {{10, -1}, false},
        {{30000, 30000}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageLimits::fits(c.size), c.fits) << c.size.width() << "x" << c.size.height();
        // The text is empty when nothing was thrown, so check() must throw exactly where fits() is
        // false.
        EXPECT_EQ(kelotest::failureOf([&] { ImageLimits::check(c.size, "layer 'a'"); }).empty(),
                  c.fits);
    }
}

TEST(ImageLimits, RefusesFromTheHeaderNamingWhatAndTheSize)
{
    // A real PNG header declaring 30000 x 30000; the pixel data is never read.
    QByteArray png = kelotest::pngDeclaring({30000, 30000});
    // The buffer works on the array itself, so the array has to outlive the reader.
    QBuffer device(&png);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, "png");
    const std::string failure =
        kelotest::failureOf([&] { ImageLimits::checkHeader(reader, "layer 'big'"); });
    EXPECT_NE(failure.find("layer 'big' is 30000 x 30000 pixels"), std::string::npos) << failure;
}

TEST(ImageLimits, UnreadableHeaderFailsNamingWhat)
{
    QByteArray junk("not an image at all");
    QBuffer device(&junk);
    device.open(QIODevice::ReadOnly);
    // No format is named, so the reader has to recognise the content, and here it cannot.
    QImageReader reader(&device);
    const std::string failure =
        kelotest::failureOf([&] { ImageLimits::checkHeader(reader, "asset 'x.png'"); });
    EXPECT_NE(failure.find("Could not read the size of asset 'x.png'"), std::string::npos)
        << failure;
}

} // namespace
