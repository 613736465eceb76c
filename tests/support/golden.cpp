#include "golden.h"

#include <QColor>
#include <QImage>

namespace kelotest {

::testing::AssertionResult matchesGolden(const QImage& image, const QString& path)
{
    if (qEnvironmentVariableIsSet("KELO_UPDATE_GOLDENS") && !image.save(path))
        return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    const QImage golden = QImage(path).convertToFormat(image.format());
    if (golden.isNull())
        return ::testing::AssertionFailure() << "no golden image " << path.toStdString();
    if (golden.size() != image.size())
        return ::testing::AssertionFailure() << "golden " << path.toStdString() << " is "
                                             << golden.width() << "x" << golden.height();
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            if (image.pixel(x, y) == golden.pixel(x, y))
                continue;
            return ::testing::AssertionFailure()
                   << "pixel " << x << "," << y << " is "
                   << image.pixelColor(x, y).name(QColor::HexArgb).toStdString() << ", golden "
                   << golden.pixelColor(x, y).name(QColor::HexArgb).toStdString() << " in "
                   << path.toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace kelotest
