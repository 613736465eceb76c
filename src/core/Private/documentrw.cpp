// The document's section of both project formats.

#include "Animators/sceneboundgradient.h"
#include "Private/Tasks/simpletask.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xklexporthelpers.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xklzipfilesaver.h"
#include "XML/xmlexporthelpers.h"
#include "canvas.h"
#include "document.h"
#include "zipfileloader.h"
#include "zipfilesaver.h"

#include <QDomDocument>
#include <QTextStream>

// Remembers the scenes, the active scene and the bookmarks as they stand on entry, so that a read
// which fails can be undone. Guards nest, as one read calls another: the one that finds no other
// open is the outermost and is the one that puts the document back.
DocumentReadGuard::DocumentReadGuard(Document& document, kReadStream* stream,
                                     XklReadBoxesHandler* handler)
    : mDocument(document), mStream(stream), mHandler(handler),
      mOutermost(document.mReadGuards == 0), mScenes(document.mScenes),
      mActiveScene(document.mActiveScene), mColors(document.mColorBookmarks),
      mBrushes(document.mBrushBookmarks)
{
    // Raised after mOutermost was taken from it: the first guard sees 0, a nested one at least 1.
    document.mReadGuards++;
}

DocumentReadGuard::~DocumentReadGuard()
{
    // An exception unwinding the stack and a plain early return both come through here; without
    // commit() either counts as a failed read.
    mDocument.mReadGuards--;
    if (!mCommitted)
        restore();
}

void DocumentReadGuard::restore()
{
    // what a failed read skipped is still told when the stream goes: the skip is often why
    // the rest of the read failed
    if (mStream)
        mStream->clearDoneTasks();
    if (mHandler)
        mHandler->clearDoneTasks();
    // A nested guard only drops the done tasks. The outermost one holds the state from before the
    // whole read, and it restores that even when the nested reads were committed.
    if (!mOutermost)
        return;
    // Backwards, since a removal shifts the scenes after it: with A and B kept and C and D new, D
    // goes at 3 and then C at 2.
    for (int i = mDocument.mScenes.count() - 1; i >= 0; i--) {
        if (!mScenes.contains(mDocument.mScenes.at(i)))
            mDocument.removeScene(i);
    }
    // a bookmark given again moved to the end, and one may have been taken away since:
    // all go, and the old ones come back in their order, each announced
    const auto colors = mDocument.mColorBookmarks;
    // The loop runs over a copy because each removal changes the document's own list.
    for (const auto& color : colors)
        mDocument.removeBookmarkColor(color);
    for (const auto& color : mColors)
        mDocument.addBookmarkColor(color);
    const auto brushes = mDocument.mBrushBookmarks;
    for (const auto brush : brushes)
        mDocument.removeBookmarkBrush(brush);
    for (const auto brush : mBrushes)
        mDocument.addBookmarkBrush(brush);
    // the scene that was active is one of those kept
    mDocument.setActiveScene(mActiveScene);
}

// Colours first, then brushes, each group led by its count; readBookmarked() takes them in the
// same order, so the two must change together.
void Document::writeBookmarked(kWriteStream& dst) const
{
    dst << int(mColorBookmarks.count());
    for (const auto& color : mColorBookmarks)
        dst << color;
    dst << int(mBrushBookmarks.count());
    for (const auto brush : mBrushBookmarks)
        dst << brush;
}

void Document::writeScenes(kWriteStream& dst) const
{
    // This is the layout readScenes() expects of versions above 5: bookmarks, a checkpoint, the
    // scene count, then each scene closed by its own checkpoint. No gradient section is written.
    writeBookmarked(dst);
    dst.writeCheckpoint();
    dst << int(mScenes.count());
    for (const auto& scene : mScenes) {
        scene->writeBoundingBox(dst);
        dst.writeCheckpoint();
    }
}

int Document::klVersionNeeded() const
{
    // The most demanding scene decides: needs of 12, 20 and 15 give 20. A document without scenes
    // gives 0 and so asks for nothing.
    int version = 0;
    for (const auto& scene : mScenes)
        version = qMax(version, scene->klVersionNeeded());
    return version;
}

void Document::readBookmarked(kReadStream& src)
{
    const int colors = src.readCount(sizeof(QColor), "colour bookmark");
    for (int i = 0; i < colors; i++) {
        QColor color;
        src >> color;
        addBookmarkColor(color);
    }
    // two names, each with its length at least
    const int brushes = src.readCount(2 * sizeof(quint32), "brush bookmark");
    for (int i = 0; i < brushes; i++) {
        SimpleBrushWrapper* brush;
        src >> brush;
        // a brush not installed here is skipped
        addBookmarkBrush(brush);
    }
}

// Used for files up to version 5, where the gradients stand together ahead of the scenes.
void Document::readGradients(kReadStream& src)
{
    // each holds its id and its stop count at least
    const int count = src.readCount(2 * sizeof(int), "gradient");
    for (int i = 0; i < count; i++)
        SelfRef::sCreate<SceneBoundGradient>(nullptr)->read(src);
}

void Document::readScenes(kReadStream& src)
{
    // Covers everything down to commit(): a throw in the bookmarks, the gradients or a later scene
    // takes back what was already added.
    DocumentReadGuard guard(*this, &src);
    const int version = src.klFileVersion();
    // The sections depend on the version: 1 has gradients and no bookmarks, 2 to 5 have both, and
    // from 6 on there are bookmarks only. Reading a section that is absent would shift all that
    // follows.
    if (version > 1) {
        readBookmarked(src);
        src.readCheckpoint("Error reading bookmarks");
    }
    if (version <= 5) {
        readGradients(src);
        src.readCheckpoint("Error reading gradients");
    }
    // a scene's record ends with a checkpoint at least
    const int count = src.readCount(sizeof(qint64), "scene");
    // from version 19 the scenes were created for the section beforehand
    const bool created = version >= 19;
    // Without this check the index computed below would start under zero.
    if (created && count > mScenes.count())
        RuntimeThrow(QString("Invalid scene count %1: the file made %2 scenes")
                         .arg(count)
                         .arg(mScenes.count()));
    for (int i = 0; i < count; i++) {
        // The scenes made for this section are the last ones in the list, behind those of a
        // project still open. With 2 older scenes and a count of 3 the list holds 5, and i from 0
        // to 2 picks 2, 3 and 4.
        Canvas* const scene =
            created ? mScenes.at(mScenes.count() - count + i).get() : createNewScene();
        const auto block = scene->blockUndoRedo();
        scene->readBoundingBox(src);
        src.readCheckpoint("Error reading scene");
    }
    // Pending tasks run before commit(), so that one that throws still has the read undone.
    SimpleTask::sProcessAll();
    guard.commit();
}

void Document::writeXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                        const RuntimeIdToWriteId& ids) const
{
    QDomDocument doc;
    writeDoxumentXKL(doc);
    fileSaver->getZipSaver().processXml("document.xml", doc, true);
    writeScenesXKL(fileSaver, ids);
}

// The attributes written here are the ones SceneSettingsXKL parses; a change to a name or a format
// has to be made in both.
static QDomElement sceneElement(QDomDocument& doc, const Canvas& scene)
{
    auto ele = doc.createElement("Scene");
    // Six significant digits are kept: 0.3333333 is written as 0.333333.
    ele.setAttribute("resolution", QString::number(scene.getResolution(), 'g', 6));
    ele.setAttribute("name", scene.prp_getName());
    ele.setAttribute("frame", scene.getCurrentFrame());
    ele.setAttribute("width", scene.getCanvasWidth());
    ele.setAttribute("height", scene.getCanvasHeight());
    ele.setAttribute("fps", scene.getFps());
    ele.setAttribute("clip", scene.getClipToCanvas() ? "true" : "false");
    const auto& range = scene.getFrameRange();
    ele.setAttribute("frameRange", QString("%1 %2").arg(range.min).arg(range.max));
    return ele;
}

void Document::writeDoxumentXKL(QDomDocument& doc) const
{
    auto document = doc.createElement("Document");
    // The reader refuses a missing or empty version but does not compare the number.
    document.setAttribute("format-version", 0);
    auto colors = doc.createElement("ColorBookmarks");
    for (const auto& color : mColorBookmarks) {
        auto ele = doc.createElement("Color");
        // name() gives #rrggbb without the alpha, which is why a translucent colour needs an
        // attribute of its own.
        ele.setAttribute("name", color.name());
        // older readers take the colour as opaque
        if (color.alpha() < 255)
            ele.setAttribute("alpha", color.alpha());
        colors.appendChild(ele);
    }
    document.appendChild(colors);
    auto brushes = doc.createElement("BrushBookmarks");
    for (const auto brush : mBrushBookmarks)
        brushes.appendChild(XklExportHelpers::brushToElement(brush, doc));
    document.appendChild(brushes);
    auto scenes = doc.createElement("Scenes");
    for (const auto& scene : mScenes)
        scenes.appendChild(sceneElement(doc, *scene));
    document.appendChild(scenes);
    doc.appendChild(document);
}

void Document::writeScenesXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                              const RuntimeIdToWriteId& ids) const
{
    // A scene's directory is its position in the list, starting at scenes/0/. The Scene elements
    // of document.xml are written in the same order, and that order alone ties the settings to the
    // contents.
    for (int i = 0; i < mScenes.count(); i++)
        mScenes.at(i)->writeBoxOrSoundXKL(fileSaver, ids, "scenes/" + QString::number(i) + "/");
}

// Makes the scenes with their settings only and lists them in file order; readScenesXKL() needs
// that same list to fill in their contents.
void Document::readDocumentXKL(ZipFileLoader& fileLoader, QList<Canvas*>& scenes)
{
    QDomDocument doc;
    fileLoader.processXml("document.xml", doc);
    readDocumentXKL(doc, scenes);
}

static void readColorBookmarks(Document& document, const QDomElement& ele)
{
    // When the section is missing, ele is a null element and the list is empty, so no bookmark is
    // added.
    const auto colors = ele.elementsByTagName("Color");
    for (int i = 0; i < colors.count(); i++) {
        const auto color = colors.at(i).toElement();
        const QString name = color.attribute("name");
        if (name.isEmpty())
            continue;
        QColor value;
        value.setNamedColor(name);
        // The writer leaves alpha out for opaque colours, so its absence means 255. It is applied
        // after the name, because setting a named colour resets the alpha.
        if (color.hasAttribute("alpha")) {
            const int alpha = XmlExportHelpers::stringToInt(color.attribute("alpha"));
            if (alpha < 0 || alpha > 255)
                RuntimeThrow("Invalid alpha " + color.attribute("alpha"));
            value.setAlpha(alpha);
        }
        document.addBookmarkColor(value);
    }
}

static void readBrushBookmarks(Document& document, const QDomElement& ele)
{
    const auto brushes = ele.elementsByTagName("Brush");
    for (int i = 0; i < brushes.count(); i++)
        document.addBookmarkBrush(XklExportHelpers::brushFromElement(brushes.at(i).toElement()));
}

// The settings of a scene element, checked before a scene is made for them.
struct SceneSettingsXKL
{
    // Throws on settings that cannot be used, so an object that exists has passed the checks.
    explicit SceneSettingsXKL(const QDomElement& ele);

    qreal resolution;
    int frame;
    int width;
    int height;
    qreal fps;
    bool clip;
    iValueRange range;
};

SceneSettingsXKL::SceneSettingsXKL(const QDomElement& ele)
{
    resolution = XmlExportHelpers::stringToDouble(ele.attribute("resolution"));
    frame = XmlExportHelpers::stringToInt(ele.attribute("frame"));
    width = XmlExportHelpers::stringToInt(ele.attribute("width"));
    height = XmlExportHelpers::stringToInt(ele.attribute("height"));
    fps = XmlExportHelpers::stringToDouble(ele.attribute("fps"));
    clip = ele.attribute("clip") == "true";
    const QString rangeText = ele.attribute("frameRange", "0 200");
    // Repeated spaces do no harm: "0  200" still gives two parts, while "200" alone gives one and
    // is refused.
    const auto parts = rangeText.split(' ', Qt::SkipEmptyParts);
    if (parts.count() != 2)
        RuntimeThrow("Invalid frame range " + rangeText);
    range = {XmlExportHelpers::stringToInt(parts.at(0)),
             XmlExportHelpers::stringToInt(parts.at(1))};
    if (!Canvas::sPositiveAndFinite(resolution))
        RuntimeThrow("Invalid scene resolution " + ele.attribute("resolution"));
    Canvas::sCheckSize(width, height);
    if (!Canvas::sPositiveAndFinite(fps))
        RuntimeThrow("Invalid scene fps " + ele.attribute("fps"));
}

void Document::readDocumentXKL(const QDomDocument& doc, QList<Canvas*>& scenes)
{
    DocumentReadGuard guard(*this);
    const auto document = doc.firstChildElement("Document");
    if (document.attribute("format-version").isEmpty())
        RuntimeThrow("No format version specified");
    readColorBookmarks(*this, document.firstChildElement("ColorBookmarks"));
    readBrushBookmarks(*this, document.firstChildElement("BrushBookmarks"));
    const auto sceneEles = document.firstChildElement("Scenes").elementsByTagName("Scene");
    for (int i = 0; i < sceneEles.count(); i++) {
        const auto ele = sceneEles.at(i).toElement();
        // Parsed ahead of createNewScene(), so a bad element throws before a scene is added for
        // it.
        const SceneSettingsXKL settings(ele);
        Canvas* const scene = createNewScene();
        scene->setResolution(settings.resolution);
        scene->prp_setName(ele.attribute("name"));
        scene->anim_setAbsFrame(settings.frame);
        scene->setCanvasSize(settings.width, settings.height);
        scene->setFps(settings.fps);
        scene->setClipToCanvas(settings.clip);
        scene->setFrameRange(settings.range);
        // The list is of use only when the call returns normally: after a throw the guard takes
        // these scenes out of the document again.
        scenes << scene;
    }
    guard.commit();
}

void Document::readScenesXKL(XklReadBoxesHandler& handler, ZipFileLoader& fileLoader,
                             const QList<Canvas*>& scenes, const RuntimeIdToWriteId& ids)
{
    // The handler is passed on so that a failed read also clears the done tasks gathered in it.
    DocumentReadGuard guard(*this, nullptr, &handler);
    for (int i = 0; i < scenes.count(); i++) {
        const auto block = scenes.at(i)->blockUndoRedo();
        // The position in the list names the directory, so the caller must hand over the scenes
        // unsorted and complete, as readDocumentXKL() gave them.
        scenes.at(i)->readBoxOrSoundXKL(handler, fileLoader, "scenes/" + QString::number(i) + "/",
                                        ids);
    }
    guard.commit();
}
