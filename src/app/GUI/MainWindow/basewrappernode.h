#ifndef BASEWRAPPERNODE_H
#define BASEWRAPPERNODE_H

#include "wrappernode.h"

#include <QWidget>

class QVBoxLayout;

// The root of one side of a layout: shows its one child, and cannot close it.
class BaseWrapperNode : public QWidget, public ParentWrapperNode
{
    Q_OBJECT
public:
    BaseWrapperNode(const WidgetCreator& creator, const QString& tagName);
    ~BaseWrapperNode() override;

    // one new pane showing the scene in place of the whole tree
    void reset(Canvas* scene);
    WrapperNode* child() const { return mChild; }

    QWidget* widget() override { return this; }
    QString tagName() const override { return mTagName; }
    void closeChild(WrapperNode*) override {}
    void replaceChild(WrapperNode* from, WrapperNode* to) override;
    // the child's type and record
    void readData(kReadStream& src) override;
    void writeData(kWriteStream& dst) override;
    void writeDataXKL(QDomElement& ele, QDomDocument& doc, RuntimeIdToWriteId& ids) override;
    // the first child element, whatever its tag
    void readDataXKL(XklReadBoxesHandler& handler, const QDomElement& ele,
                     RuntimeIdToWriteId& ids) override;

private:
    // a tree read whole replaces the old one
    void setChild(WrapperNode* node);

    const QString mTagName;
    QVBoxLayout* const mLayout;
    WrapperNode* mChild = nullptr;
};

// The canvas side: its panes show scenes in canvas windows.
class CanvasBaseWrapperNode : public BaseWrapperNode
{
    Q_OBJECT
public:
    CanvasBaseWrapperNode();
};

// The timeline side: its panes show scenes in timelines.
class TimelineBaseWrapperNode : public BaseWrapperNode
{
    Q_OBJECT
public:
    TimelineBaseWrapperNode();
};

#endif // BASEWRAPPERNODE_H
