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
    // whether the scene's background is drawn as a rectangle under its boxes
    bool background() const { return mBackground; }
    void setBackground(bool background) { mBackground = background; }
    // whether the root carries the scene's size besides its view box
    bool fixedSize() const { return mFixedSize; }
    void setFixedSize(bool fixedSize) { mFixedSize = fixedSize; }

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
    bool mBackground = true;
    bool mFixedSize = false;
    QList<stdsptr<kTask>> mTasks;
};

#endif // SVGEXPORTER_H
