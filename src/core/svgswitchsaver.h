#ifndef SVGSWITCHSAVER_H
#define SVGSWITCHSAVER_H

#include "Private/Tasks/complextask.h"
#include "framerange.h"

#include <QDomElement>
#include <QPointer>
#include <QStringList>

class QImage;
class SvgExporter;
class kTask;

// The walk shared by the exports of boxes that switch between pictures: steps through the
// visible range (relative frames) one recorded picture at a time, waiting for pictures that
// must be loaded first, and at the end gives the "use" element its first picture and the
// animations that switch to the others. Each picture is defined once in the export.
class SvgSwitchSaver : public ComplexTask
{
public:
    SvgSwitchSaver(const QString& name, SvgExporter& exporter, const QDomElement& element,
                   const iValueRange& exportRange, const iValueRange& visibleRange, int start);

    void nextStep() override;

protected:
    // Moves the walk on (frame()) and, when a new picture shows there, records it through
    // record(); true when the step ends (a picture was recorded or is awaited).
    virtual bool visitNext() = 0;
    // whether what the pictures come from still exists
    virtual bool sourceAlive() const = 0;

    // alive while visitNext() runs
    SvgExporter& exporter() const { return *mExporter; }
    void setFrame(int frame) { mFrame = frame; }
    int frame() const { return mFrame; }
    const iValueRange& visibleRange() const { return mVisibleRange; }
    // Records the picture at the frame: at once when load is null, else once it finished
    // (through take, which then gives the picture, null for none). Ends the step: an empty
    // task keeps the walk in order when nothing is awaited.
    void record(kTask* load, const std::function<QImage()>& take, int frame, const QString& id,
                const QStringList& extra = {});

    // the values recorded for "href" and any attributes the subclass adds
    QStringList mHrefs;
    QList<QStringList> mExtras;

private:
    void save(const QImage& image, int frame, const QString& id, const QStringList& extra);
    void finish();
    virtual QList<QPair<QString, QStringList>> attributes() const;
    virtual QStringList discrete() const { return {}; }

    // a canceled export may be gone before the saver's last step
    const QPointer<SvgExporter> mExporter;
    QDomElement mElement;
    const iValueRange mExportRange;
    const iValueRange mVisibleRange;
    const double mSpan;
    int mFrame;
    QStringList mKeyTimes;
};

#endif // SVGSWITCHSAVER_H
