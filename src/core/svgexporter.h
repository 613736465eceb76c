#ifndef SVGEXPORTER_H
#define SVGEXPORTER_H

#include "Private/Tasks/complextask.h"
#include "framerange.h"
#include "smartPointers/stdselfref.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QList>
#include <QSet>

#include <map>
#include <memory>
#include <tuple>

class QSaveFile;

class Canvas;
class kTask;

// The SVG export of one scene: the document being written, its shared
// definitions, the exported frames, and the tasks that still fill elements in.
// Stepped as a long task: the first step opens the file and lets the scene fill
// the document, each later one waits for the next element task, and once none is
// left the document is written out on the disk thread, which no longer shares it
// with the GUI thread then. The file at the path is replaced only by a complete
// document: a failed or canceled export leaves it as it was.
class SvgExporter : public ComplexTask
{
    Q_OBJECT
public:
    // A context for element writers only, without a file or a scene.
    explicit SvgExporter(const iValueRange& absRange, double fps = 24, bool loop = false);
    SvgExporter(const QString& path, Canvas* scene, const iValueRange& absRange, double fps,
                bool background, bool fixedSize, bool loop);

    QDomDocument& doc() { return mDoc; }
    QDomElement& svg() { return mSvg; }
    QDomElement& defs() { return mDefs; }
    const iValueRange& absRange() const { return mAbsRange; }
    double fps() const { return mFps; }
    // whether animations repeat, or hold their last value
    bool loop() const { return mLoop; }
    // whether the scene's background is drawn as a rectangle under its boxes
    bool background() const { return mBackground; }
    void setBackground(bool background) { mBackground = background; }
    // whether the root carries the scene's size besides its view box
    bool fixedSize() const { return mFixedSize; }
    void setFixedSize(bool fixedSize) { mFixedSize = fixedSize; }

    QDomElement createElement(const QString& tagName) { return mDoc.createElement(tagName); }
    // The id of an object's definition (a part of it, where it defines several): the kind and
    // its count so far, "filter2". The same object gets the same id throughout the export, and
    // exporting the same scene again gives the same ids, which addresses would not.
    QString defId(const QString& kind, const void* object, int part = 0);

    // Shows the message to the user the first time a writer reports it in this export.
    void reportOnce(const QString& message);

    // Kept alive until stepped; stepped in the order added.
    void addNextTask(const stdsptr<kTask>& task);
    int taskCount() const { return mTasks.count(); }

    // Throws, before anything is written or queued, when the file cannot be opened.
    void nextStep() override;
    // Hands the completed document to the task that writes it; the export is done
    // when that task is.
    void finish();
    // whether the document was handed to the writing task: the GUI thread is done with it
    bool writing() const { return bool(mWriteTask); }

private:
    Canvas* const mScene = nullptr;
    const iValueRange mAbsRange;
    const double mFps;
    bool mBackground = true;
    bool mFixedSize = false;
    const bool mLoop;
    bool mStarted = false;
    const QString mPath;
    std::shared_ptr<QSaveFile> mFile;
    stdsptr<kTask> mWriteTask;
    QDomDocument mDoc;
    QDomElement mSvg;
    QDomElement mDefs;
    QList<stdsptr<kTask>> mTasks;
    QSet<QString> mReported;
    std::map<std::tuple<QString, const void*, int>, QString> mDefIds;
    QHash<QString, int> mDefCounts;
};

#endif // SVGEXPORTER_H
