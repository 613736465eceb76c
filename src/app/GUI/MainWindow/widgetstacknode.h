#ifndef WIDGETSTACKNODE_H
#define WIDGETSTACKNODE_H

#include "GUI/widgetstack.h"
#include "wrappernode.h"

// A node that divides its area between two children with a divider between them.
class SplitWrapperNode : public ParentWrapperNode
{
public:
    using ParentWrapperNode::ParentWrapperNode;

    // the stack lets go of the widget: without parent, or null when it did not hold it
    virtual QWidget* takeWidget(QWidget* widget) = 0;
    // both children in the stack with equal shares, first child first
    virtual void setChildren(WrapperNode* first, WrapperNode* second) = 0;

    WrapperNode* firstChild() const { return mFirst; }
    WrapperNode* secondChild() const { return mSecond; }

    // the survivor takes this split's place; this split and the closed child are deleted
    // once control is back in the event loop, since the close comes from a signal of
    // the child's own button
    void closeChild(WrapperNode* child) override;

protected:
    WrapperNode* mFirst = nullptr;
    WrapperNode* mSecond = nullptr;
};

// The split behind both directions: the stack gives the area, its shares and resizers.
template <class Stack> class WidgetStackNode : public Stack, public SplitWrapperNode
{
public:
    WidgetStackNode(WrapperNodeType type, const WidgetCreator& creator)
        : SplitWrapperNode(type, creator)
    {
    }

    QWidget* widget() override { return this; }
    QWidget* takeWidget(QWidget* widget) override { return Stack::takeWidget(widget); }
    void replaceChild(WrapperNode* from, WrapperNode* to) override;
    void setChildren(WrapperNode* first, WrapperNode* second) override;

    // the second child's share of the length, 0 to 1
    qreal proportion() const;

    // first child's node record, second child's, then the second child's share
    void readData(kReadStream& src) override;
    void writeData(kWriteStream& dst) override;
    void writeDataXKL(QDomElement& ele, QDomDocument& doc, RuntimeIdToWriteId& ids) override;
    // the first and the last child element, whatever their tags; the same element twice
    // when there is one
    void readDataXKL(XklReadBoxesHandler& handler, const QDomElement& ele,
                     RuntimeIdToWriteId& ids) override;

private:
    // both children read, placed with the stored shares
    void placeRead(WrapperNode* first, WrapperNode* second, qreal proportion);
};

// Children one above the other.
class VWidgetStackNode : public WidgetStackNode<VWidgetStack>
{
    Q_OBJECT
public:
    explicit VWidgetStackNode(const WidgetCreator& creator);
    QString tagName() const override { return "VSplit"; }
};

// Children side by side.
class HWidgetStackNode : public WidgetStackNode<HWidgetStack>
{
    Q_OBJECT
public:
    explicit HWidgetStackNode(const WidgetCreator& creator);
    QString tagName() const override { return "HSplit"; }
};

#endif // WIDGETSTACKNODE_H
