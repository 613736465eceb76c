#include "iconloader.h"

#include "Private/ksettings.h"
#include "exceptions.h"
#include "sizesetter.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <functional>

// Resources of a static library are registered by hand, outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(appresources);
}

namespace {

void render(QSvgRenderer& renderer, QImage& image)
{
    QPainter painter(&image);
    renderer.render(&painter);
}

void render(const QString& svgPath, QImage& image)
{
    QSvgRenderer renderer(svgPath);
    render(renderer, image);
}

QImage transparentImage(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Saves an icon; a failure is thrown in the name of IconLoader::generate, which saves them.
void save(const QImage& image, const QString& pngPath)
{
    if (image.save(pngPath))
        return;
    gThrowNested(gFailureText(__LINE__, __FILE__, "generate",
                              std::string() + "Failed to save icon file '" + pngPath + "'"));
}

// The entry's file name without its extension.
QString nameOf(const QFileInfo& entry)
{
    return entry.fileName().chopped(4);
}

void forEachFile(const QString& resourceFolder, const std::function<void(const QFileInfo&)>& fn)
{
    QDirIterator it(resourceFolder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        fn(it.fileInfo());
    }
}

// "icons/<size>" or below it, made under the settings folder.
void makePath(const QString& relative, const char* function)
{
    if (QDir(kSettings::sSettingsDir()).mkpath(relative))
        return;
    gThrowNested(gFailureText(__LINE__, __FILE__, function,
                              std::string() + "Failed to mkpath '" + relative + "'"));
}

QString sizeFolder(const int widgetSize)
{
    return "icons/" + QString::number(widgetSize);
}

// A button background, drawn only when a button is missing.
class Background
{
public:
    Background(const QString& svgPath, const int size) : mSvgPath(svgPath), mSize(size) {}
    const QImage& image()
    {
        if (mImage.isNull()) {
            mImage = transparentImage(QSize(mSize, mSize));
            render(mSvgPath, mImage);
        }
        return mImage;
    }

private:
    const QString mSvgPath;
    const int mSize;
    QImage mImage;
};

void drawOver(const QString& svgPath, const QImage& background, const QString& pngPath)
{
    QImage image = background.copy();
    render(svgPath, image);
    save(image, pngPath);
}

// A button over a background drawn the first time a button needs it.
void generateOver(const QString& svgPath, Background& background, const QString& pngPath)
{
    if (!QFile::exists(pngPath))
        drawOver(svgPath, background.image(), pngPath);
}

// Files written at every run go over their old bytes: the same bitmap comes back at each
// start, and freeing the old blocks to take new ones costs far more than the writing (a
// wait per file where the disk is told of freed blocks). A failure is passed over.
void rewriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    if (file.write(bytes) == bytes.size() && file.size() > bytes.size())
        file.resize(bytes.size());
}

void writeVersion(const QString& dir)
{
    const qint32 version = IconLoader::sVersion;
    rewriteFile(dir + "/ver", QByteArray(reinterpret_cast<const char*>(&version), sizeof(version)));
}

void scaleBitmaps(const QString& dir, const int widgetSize)
{
    forEachFile(":/icons/noInterpolation", [&](const QFileInfo& entry) {
        const QImage bitmap(entry.filePath());
        const int width = IconLoader::scaledWidth(widgetSize, bitmap.width());
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (bitmap.scaledToWidth(width, Qt::SmoothTransformation).save(&buffer, "PNG"))
            rewriteFile(dir + "/" + entry.fileName(), png);
    });
}

} // namespace

bool IconLoader::generate(const QString& svgPath, const QString& pngPath, const qreal scale)
{
    if (QFile::exists(pngPath))
        return false;
    QSvgRenderer renderer(svgPath);
    const QSizeF size = QSizeF(renderer.defaultSize()) * scale;
    QImage image = transparentImage(
        QSize(int(std::floor(size.width() + 0.5)), int(std::floor(size.height() + 0.5))));
    render(renderer, image);
    save(image, pngPath);
    return true;
}

bool IconLoader::generate(const QString& svgPath, const QImage& background, const QString& pngPath)
{
    if (QFile::exists(pngPath))
        return false;
    drawOver(svgPath, background, pngPath);
    return true;
}

void IconLoader::generateButtons(const int widgetSize, const int buttonSize)
{
    initResources();
    const QString relative = sizeFolder(widgetSize) + "/toolbarButtons";
    makePath(relative, "generateButtons");
    Background unchecked(":/icons/toolbarButtons/uncheckedBg.svg", buttonSize);
    Background checked(":/icons/toolbarButtons/checkedBg.svg", buttonSize);
    const QString folder = kSettings::sSettingsDir() + "/" + relative + "/";
    forEachFile(":/icons/toolbarButtons/checkable", [&](const QFileInfo& entry) {
        const QString name = nameOf(entry);
        const QString svg = entry.filePath();
        if (name.contains("Checked")) {
            generateOver(svg, checked, folder + name + ".png");
        } else if (name.contains("Unchecked")) {
            generateOver(svg, unchecked, folder + name + ".png");
        } else {
            generateOver(svg, unchecked, folder + name + "Unchecked.png");
            generateOver(svg, checked, folder + name + "Checked.png");
        }
    });
    forEachFile(":/icons/toolbarButtons/plain", [&](const QFileInfo& entry) {
        generateOver(entry.filePath(), unchecked, folder + nameOf(entry) + ".png");
    });
}

void IconLoader::generateAll(const int widgetSize, const int buttonSize)
{
    initResources();
    const QString relative = sizeFolder(widgetSize);
    makePath(relative, "generateAll");
    // the folder of this size, whatever the widget size is now
    const QString dir = kSettings::sSettingsDir() + "/" + relative;
    if (!QFile::exists(dir + "/ver")) {
        QDir(dir).removeRecursively();
        makePath(relative, "generateAll");
    }
    writeVersion(dir);
    scaleBitmaps(dir, widgetSize);
    forEachFile(":/icons", [&](const QFileInfo& entry) {
        generate(entry.filePath(), dir + "/" + nameOf(entry) + ".png", widgetSize / 22.0);
    });
    generateButtons(widgetSize, buttonSize);
}

int IconLoader::scaledWidth(const int widgetSize, const int bitmapWidth)
{
    const int width = int(std::ceil(widgetSize * bitmapWidth / 22.0));
    return (width - bitmapWidth) % 2 == 0 ? width : width - 1;
}

void IconLoader::generateOnButtonSize(QObject* const context)
{
    kSizesUI::button.add(context, [](const int buttonSize) {
        try {
            generateAll(kSizesUI::widget.get(), buttonSize);
        } catch (const std::exception& e) {
            gPrintExceptionCritical(e);
        }
    });
}
