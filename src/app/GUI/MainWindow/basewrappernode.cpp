/*
 * Holds the root of a tree of panes and keeps its one child in a layout that fills the widget. A
 * new tree comes from the creator in reset or from a stream or XML element, and each way ends in
 * setChild, which puts it in place of the old one. The canvas and timeline sides differ only in
 * their creator and tag.
 */
#include "basewrappernode.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "canvaswrappernode.h"
#include "timelinewrappernode.h"

#include <QDomElement>
#include <QVBoxLayout>

#include <memory>

BaseWrapperNode::BaseWrapperNode(const WidgetCreator& creator, const QString& tagName)
    : ParentWrapperNode(WRAPPER_NODE_ROOT, creator), mTagName(tagName),
      mLayout(new QVBoxLayout(this))
{
    mLayout->setContentsMargins(0, 0, 0, 0);
}

// the child is a child widget and goes with this one
BaseWrapperNode::~BaseWrapperNode() = default;

void BaseWrapperNode::reset(Canvas* const scene)
{
    setChild(creator()(scene));
}

void BaseWrapperNode::setChild(WrapperNode* const node)
{
    node->setParentNode(this);
    if (mChild) {
        // the old tree goes only once the new one stands in its place
        std::unique_ptr<WrapperNode> old(mChild);
        // replaceWidget hands back the old layout item, which the caller has to delete; the widget
        // is not deleted with it.
        delete mLayout->replaceWidget(mChild->widget(), node->widget());
    } else {
        mLayout->addWidget(node->widget());
    }
    node->widget()->show();
    mChild = node;
}

void BaseWrapperNode::replaceChild(WrapperNode* const from, WrapperNode* const to)
{
    // The swap comes before the unparenting, since a widget that loses its parent also drops out
    // of the layout and could not be found there. from stays alive without a parent, so the caller
    // must place or delete it.
    delete mLayout->replaceWidget(from->widget(), to->widget());
    from->widget()->setParent(nullptr);
    to->setParentNode(this);
    to->widget()->show();
    if (from == mChild)
        mChild = to;
}

void BaseWrapperNode::readData(kReadStream& src)
{
    setChild(readWrapperNode(src, creator()));
}

void BaseWrapperNode::writeData(kWriteStream& dst)
{
    // mChild is null until reset or a read has set it, so one of them must come before writing.
    dst << int(mChild->type());
    mChild->writeData(dst);
}

void BaseWrapperNode::writeDataXKL(QDomElement& ele, QDomDocument& doc, RuntimeIdToWriteId& ids)
{
    ele.appendChild(writeWrapperNodeXKL(mChild, doc, ids));
}

void BaseWrapperNode::readDataXKL(XklReadBoxesHandler& handler, const QDomElement& ele,
                                  RuntimeIdToWriteId& ids)
{
    setChild(readWrapperNodeXKL(handler, ele.firstChildElement(), creator(), ids));
}

CanvasBaseWrapperNode::CanvasBaseWrapperNode()
    : BaseWrapperNode([](Canvas* scene) { return new CanvasWrapperNode(scene); }, "CanvasLayout")
{
}

TimelineBaseWrapperNode::TimelineBaseWrapperNode()
    : BaseWrapperNode([](Canvas* scene) { return new TimelineWrapperNode(scene); },
                      "TimelineLayout")
{
}
