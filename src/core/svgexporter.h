#ifndef SVGEXPORTER_H
#define SVGEXPORTER_H

#include "framerange.h"
#include "smartPointers/stdselfref.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>

class kTask;

// The SVG export of one scene: the document being written, its shared
// definitions, the exported frames, and the tasks that still fill elements in.
class SvgExporter
{
public:
    explicit SvgExporter(const iValueRange& absRange, double fps = 24, bool loop = false);

    QDomDocument& doc() { return mDoc; }
    QDomElement& svg() { return mSvg; }
    QDomElement& defs() { return mDefs; }
    const iValueRange& absRange() const { return mAbsRange; }
    double fps() const { return mFps; }
    // whether animations repeat, or hold their last value
    bool loop() const { return mLoop; }

    QDomElement createElement(const QString& tagName) { return mDoc.createElement(tagName); }

    // Kept alive while the export runs.
    void addNextTask(const stdsptr<kTask>& task);
    int taskCount() const { return mTasks.count(); }

private:
    QDomDocument mDoc;
    QDomElement mSvg;
    QDomElement mDefs;
    const iValueRange mAbsRange;
    const double mFps;
    const bool mLoop;
    QList<stdsptr<kTask>> mTasks;
};

#endif // SVGEXPORTER_H
