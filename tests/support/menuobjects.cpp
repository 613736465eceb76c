/*
 * Writes a folder of small media files and builds one scene object per kind, some of them showing
 * those files. The two halves meet only in the file names: makeObject looks up under its folder
 * what makeObjectMedia wrote there, so the media come first and both calls take the same folder.
 * Circles, paths, texts, groups, layers and paint boxes are built in memory and need no files.
 */
#include "support/menuobjects.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/fillsettingsanimator.h"
#include "Boxes/circle.h"
#include "Boxes/containerbox.h"
#include "Boxes/imagebox.h"
#include "Boxes/imagesequencebox.h"
#include "Boxes/paintbox.h"
#include "Boxes/smartvectorpath.h"
#include "Boxes/svglinkbox.h"
#include "Boxes/textbox.h"
#include "Boxes/videobox.h"
#include "Paint/animatedsurface.h"
#include "Sound/kindependentsound.h"
#include "canvas.h"
#include "support/soundfiles.h"
#include "support/videoclips.h"

#include <QDir>
#include <QFile>
#include <QImage>

void kelotest::makeObjectMedia(const QString& folder, const ClipShape clip)
{
    const QDir dir(folder);
    const auto picture = [&dir](const QString& name, const QColor& color) {
        QImage image(80, 60, QImage::Format_ARGB32);
        image.fill(color);
        image.save(dir.filePath(name));
    };
    // Comes before the first picture: mkpath also creates the folder itself, and QImage::save
    // makes no directories.
    dir.mkpath("frames");
    dir.mkpath("other frames");
    picture("red.png", Qt::red);
    picture("blue.png", Qt::blue);
    for (int i = 0; i < 2; i++) {
        picture(QString("frames/%1.png").arg(i), Qt::green);
        picture(QString("other frames/%1.png").arg(i), Qt::yellow);
    }
    for (const char* const name : {"clip.mp4", "other clip.mp4"}) {
        // yuv420p halves the colour planes in both directions, so libx264 wants an even width and
        // height, which 80 by 60 gives.
        makeClip(dir.filePath(name), {80, 60}, clip.fps, clip.seconds,
                 {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    }
    for (const char* const name : {"shape.svg", "other shape.svg"}) {
        // The file closes at the end of each round, which flushes the text to disk before a box
        // reads it.
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80\" height=\"60\">"
                   "<rect width=\"80\" height=\"60\" fill=\"#ff0000\"/></svg>");
    }
    makeSound(dir.filePath("tone.wav"), SoundSignal::sine, 44100, 2, 1.0);
}

qsptr<Circle> kelotest::filledCircle()
{
    const auto circle = SelfRef::sCreate<Circle>();
    circle->setRadius(30);
    circle->getFillSettings()->setPaintType(PaintType::flat);
    return circle;
}

// For a scene link, linked must not be null; the other kinds ignore it. Kinds that show a file
// only hand over its path here.
qsptr<kBoxOrSound> kelotest::makeObject(const ObjectKind kind, const QString& mediaFolder,
                                        Canvas* const linked)
{
    const QDir media(mediaFolder);
    switch (kind) {
    case ObjectKind::circle:
        return filledCircle();
    case ObjectKind::path: {
        const auto path = SelfRef::sCreate<SmartVectorPath>();
        kPath square;
        square.moveTo(0, 0);
        square.lineTo(40, 0);
        square.lineTo(40, 30);
        square.lineTo(0, 30);
        square.close();
        path->loadSkPath(square);
        path->getFillSettings()->setPaintType(PaintType::flat);
        // The 40 by 30 outline doubled is 80 by 60, the size of the pictures, so this object
        // carries a scale other than 1.
        path->getBoxTransformAnimator()->setScale(2, 2);
        return path;
    }
    case ObjectKind::text: {
        const auto text = SelfRef::sCreate<TextBox>();
        text->setFontSize(60);
        text->setCurrentValue("MW");
        return text;
    }
    case ObjectKind::group:
    case ObjectKind::layer: {
        // Groups and layers differ only in name and box type; either holds one filled circle, so
        // neither is empty.
        const auto group = kind == ObjectKind::group
                               ? SelfRef::sCreate<ContainerBox>("Group", kBoxType::group)
                               : SelfRef::sCreate<ContainerBox>("Layer", kBoxType::layer);
        group->addContained(filledCircle());
        return group;
    }
    case ObjectKind::image:
        return SelfRef::sCreate<ImageBox>(media.filePath("red.png"));
    case ObjectKind::sequence: {
        const auto sequence = SelfRef::sCreate<ImageSequenceBox>();
        sequence->setFolderPath(media.filePath("frames"));
        return sequence;
    }
    case ObjectKind::video: {
        const auto video = SelfRef::sCreate<VideoBox>();
        video->setFilePath(media.filePath("clip.mp4"));
        return video;
    }
    case ObjectKind::paint: {
        const auto paint = SelfRef::sCreate<PaintBox>();
        // Painted in memory at the size of the picture files, so the paint box needs nothing from
        // the media folder.
        QImage red(80, 60, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        paint->getSurface()->loadPixmap(red);
        return paint;
    }
    case ObjectKind::svg: {
        const auto svg = SelfRef::sCreate<SvgLinkBox>();
        svg->assignPath(media.filePath("shape.svg"));
        return svg;
    }
    case ObjectKind::sound: {
        const auto sound = SelfRef::sCreate<kIndependentSound>();
        sound->setFilePath(media.filePath("tone.wav"));
        return sound;
    }
    case ObjectKind::sceneLink:
        return linked->createLink(false);
    }
    // Reached only with a value outside the enumeration, as each kind returns above.
    return nullptr;
}
