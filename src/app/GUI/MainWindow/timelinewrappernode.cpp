/*
 * Places a TimelineWidget inside a wrapper node and forwards saving and loading, in both the
 * stream and the XKL form, to that widget.
 */
#include "timelinewrappernode.h"

#include "GUI/Timeline/timelinewidget.h"
#include "document.h"

// The lambda lets the base class create further nodes of this type. Document::sInstance is
// dereferenced here, so the document must exist first.
TimelineWrapperNode::TimelineWrapperNode(Canvas* const scene)
    : WidgetWrapperNode([](Canvas* s) { return new TimelineWrapperNode(s); }),
      mTimelineWidget(new TimelineWidget(*Document::sInstance, cornerMenu(), this))
{
    setCentralWidget(mTimelineWidget);
    mTimelineWidget->setCurrentScene(scene);
}

void TimelineWrapperNode::readData(kReadStream& src)
{
    mTimelineWidget->readState(src);
}

void TimelineWrapperNode::writeData(kWriteStream& dst)
{
    mTimelineWidget->writeState(dst);
}

void TimelineWrapperNode::writeDataXKL(QDomElement& ele, QDomDocument& doc, RuntimeIdToWriteId& ids)
{
    mTimelineWidget->writeStateXKL(ele, doc, ids);
}

void TimelineWrapperNode::readDataXKL(XklReadBoxesHandler& handler, const QDomElement& ele,
                                      RuntimeIdToWriteId& ids)
{
    mTimelineWidget->readStateXKL(handler, ele, ids);
}
