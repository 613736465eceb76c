#include "svgexporter.h"

#include "Private/Tasks/khddtask.h"
#include "Private/Tasks/ktask.h"
#include "canvas.h"
#include "exceptions.h"

#include <QSaveFile>

#include <climits>

namespace {

// Writes the header lines and the document's text, then puts the file in place. The
// document is only read here, after every writer is done with it.
class SvgWriteTask : public kHddTask
{
public:
    SvgWriteTask(const QDomDocument& doc, const std::shared_ptr<QSaveFile>& file)
        : mDoc(doc), mFile(file)
    {
    }

    void process() override
    {
        const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                                "<!-- Created with kelo -->\n\n" +
                                mDoc.toString(1).toUtf8();
        // commit() ignores a failure of the flush it does first, and would put a
        // truncated file in place: flush and check before it
        if (mFile->write(text) != text.size() || !mFile->flush() || !mFile->commit()) {
            const QString error = mFile->errorString();
            mFile->cancelWriting();
            try {
                RuntimeThrow(error);
            } catch (...) {
                RuntimeThrow("Could not write " + mFile->fileName());
            }
        }
    }

private:
    const QDomDocument mDoc;
    const std::shared_ptr<QSaveFile> mFile;
};

} // namespace

SvgExporter::SvgExporter(const iValueRange& absRange, const double fps, const bool loop)
    : SvgExporter(QString(), nullptr, absRange, fps, true, false, loop)
{
}

SvgExporter::SvgExporter(const QString& path, Canvas* const scene, const iValueRange& absRange,
                         const double fps, const bool background, const bool fixedSize,
                         const bool loop)
    : ComplexTask(INT_MAX, "SVG Export"), mScene(scene), mAbsRange(absRange), mFps(fps),
      mBackground(background), mFixedSize(fixedSize), mLoop(loop), mPath(path)
{
    mSvg = mDoc.createElement("svg");
    mSvg.setAttribute("xmlns", "http://www.w3.org/2000/svg");
    mDoc.appendChild(mSvg);
    mDefs = mDoc.createElement("defs");
    mSvg.appendChild(mDefs);
}

void SvgExporter::addNextTask(const stdsptr<kTask>& task)
{
    mTasks.append(task);
}

QString SvgExporter::defId(const QString& kind, const void* const object, const int part)
{
    QString& id = mDefIds[{kind, object, part}];
    if (id.isEmpty())
        id = kind + QString::number(++mDefCounts[kind]);
    return id;
}

void SvgExporter::reportOnce(const QString& message)
{
    if (mReported.contains(message))
        return;
    mReported.insert(message);
    gPrintException(message);
}

void SvgExporter::nextStep()
{
    if (!mStarted) {
        if (!mScene)
            RuntimeThrow("No scene to export");
        auto file = std::make_shared<QSaveFile>(mPath);
        if (!file->open(QIODevice::WriteOnly))
            RuntimeThrow("Could not open:\n\"" + mPath + "\"");
        mFile = file;
        mScene->saveSceneSVG(*this);
        mStarted = true;
    }
    if (!mTasks.isEmpty())
        return addTask(mTasks.takeFirst());
    if (!mWriteTask)
        return finish();
    // the file is in place
    setValue(INT_MAX);
}

void SvgExporter::finish()
{
    if (!mStarted || mWriteTask)
        return;
    // shared definitions close the document, after every element using them
    mSvg.appendChild(mDefs);
    mWriteTask = StdSelfRef::sCreate<SvgWriteTask>(mDoc, mFile);
    addTask(mWriteTask);
    mWriteTask->queTask();
}
