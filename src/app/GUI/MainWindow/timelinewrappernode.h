#ifndef TIMELINEWRAPPERNODE_H
#define TIMELINEWRAPPERNODE_H

#include "widgetwrappernode.h"

class TimelineWidget;

// A pane of the timeline side; its corner menu sits in the timeline's own top row.
class TimelineWrapperNode : public WidgetWrapperNode
{
    Q_OBJECT
public:
    explicit TimelineWrapperNode(Canvas* scene);

    TimelineWidget* timelineWidget() const { return mTimelineWidget; }

    // the timeline's state record and attributes
    void readData(kReadStream& src) override;
    void writeData(kWriteStream& dst) override;
    void writeDataXKL(QDomElement& ele, QDomDocument& doc, RuntimeIdToWriteId& ids) override;
    void readDataXKL(XklReadBoxesHandler& handler, const QDomElement& ele,
                     RuntimeIdToWriteId& ids) override;
    QString tagName() const override { return "Timeline"; }

private:
    TimelineWidget* const mTimelineWidget;
};

#endif // TIMELINEWRAPPERNODE_H
