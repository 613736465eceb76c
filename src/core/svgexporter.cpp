#include "svgexporter.h"

#include "Private/Tasks/ktask.h"
#include "canvas.h"
#include "exceptions.h"

#include <climits>

SvgExporter::SvgExporter(const iValueRange& absRange, const double fps, const bool loop)
    : SvgExporter(QString(), nullptr, absRange, fps, true, false, loop)
{
}

SvgExporter::SvgExporter(const QString& path, Canvas* const scene, const iValueRange& absRange,
                         const double fps, const bool background, const bool fixedSize,
                         const bool loop)
    : ComplexTask(INT_MAX, "SVG Export"), mScene(scene), mAbsRange(absRange), mFps(fps),
      mBackground(background), mFixedSize(fixedSize), mLoop(loop), mFile(path)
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
        if (!mFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            RuntimeThrow("Could not open:\n\"" + mFile.fileName() + "\"");
        mStream.setDevice(&mFile);
        mStream.setCodec("UTF-8");
        mStream << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                << "<!-- Created with kelo -->\n\n";
        mScene->saveSceneSVG(*this);
        mStarted = true;
    }
    if (mTasks.isEmpty())
        return finish();
    addTask(mTasks.takeFirst());
}

void SvgExporter::finish()
{
    if (mStarted) {
        // shared definitions close the document, after every element using them
        mSvg.appendChild(mDefs);
        mStream << mDoc.toString(1);
        mStream.flush();
        mFile.close();
    }
    setValue(INT_MAX);
}
