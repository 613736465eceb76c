/*
 * Divides an area between two child nodes of a layout tree and stores that division in a binary
 * and an XML form. A child is held twice, as a node in mFirst or mSecond and as a widget in the
 * stack, so the methods that place children update both. Saving and loading recurse through the
 * children, and loading ends in placeRead, which fills the stack. Closing a child dissolves the
 * split and hands its place to the other child.
 */
#include "widgetstacknode.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xmlexporthelpers.h"
#include "exceptions.h"

#include <QDomDocument>

#include <cmath>
#include <memory>

// a share outside 0 to 1 would lay the panes out past the split's ends
static double checkedProportion(const double proportion)
{
    // NaN passes both comparisons as false, so it takes the finite check to reject it.
    if (!std::isfinite(proportion) || proportion < 0 || proportion > 1)
        RuntimeThrow("Invalid split proportion " + QString::number(proportion));
    return proportion;
}

void SplitWrapperNode::closeChild(WrapperNode* const child)
{
    WrapperNode* const survivor = child == mFirst ? mSecond : mFirst;
    // Taken out first, so that the parent gets a widget this stack no longer holds.
    takeWidget(survivor->widget());
    parentNode()->replaceChild(this, survivor);
    setParentNode(nullptr);
    // out of the tree and hidden now; the closed child goes with it
    widget()->hide();
    widget()->deleteLater();
}

template <class Stack>
void WidgetStackNode<Stack>::replaceChild(WrapperNode* const from, WrapperNode* const to)
{
    Stack::replaceWidget(from->widget(), to->widget());
    to->setParentNode(this);
    if (mFirst == from)
        mFirst = to;
    else if (mSecond == from)
        mSecond = to;
}

template <class Stack>
void WidgetStackNode<Stack>::setChildren(WrapperNode* const first, WrapperNode* const second)
{
    Stack::insertWidget(Stack::widgets().count(), first->widget(), 0.5);
    Stack::insertWidget(Stack::widgets().count(), second->widget(), 0.5);
    mFirst = first;
    mSecond = second;
    first->setParentNode(this);
    second->setParentNode(this);
}

template <class Stack> qreal WidgetStackNode<Stack>::proportion() const
{
    return Stack::proportions().value(1);
}

template <class Stack>
void WidgetStackNode<Stack>::placeRead(WrapperNode* const first, WrapperNode* const second,
                                       const qreal proportion)
{
    mFirst = first;
    mSecond = second;
    first->setParentNode(this);
    second->setParentNode(this);
    Stack::insertWidget(0, first->widget(), 0.5);
    Stack::insertWidget(1, second->widget(), 0.5);
    // The stored value is the second share: 0.3 gives 0.7 to the first child and 0.3 to the
    // second.
    Stack::setProportions({1 - proportion, proportion});
}

template <class Stack> void WidgetStackNode<Stack>::readData(kReadStream& src)
{
    // Held by a smart pointer, so that a throw while the second child is read frees the first.
    std::unique_ptr<WrapperNode> first(readWrapperNode(src, creator()));
    std::unique_ptr<WrapperNode> second(readWrapperNode(src, creator()));
    double proportion;
    src >> proportion;
    placeRead(first.release(), second.release(), checkedProportion(proportion));
}

template <class Stack> void WidgetStackNode<Stack>::writeData(kWriteStream& dst)
{
    // The type goes before each record because readWrapperNode needs it to create the node.
    dst << int(mFirst->type());
    mFirst->writeData(dst);
    dst << int(mSecond->type());
    mSecond->writeData(dst);
    // qreal can be a float in some Qt builds; the cast keeps the stored size the one readData
    // expects.
    dst << double(proportion());
}

template <class Stack>
void WidgetStackNode<Stack>::writeDataXKL(QDomElement& ele, QDomDocument& doc,
                                          RuntimeIdToWriteId& ids)
{
    ele.appendChild(writeWrapperNodeXKL(mFirst, doc, ids));
    ele.appendChild(writeWrapperNodeXKL(mSecond, doc, ids));
    ele.setAttribute("proportions", double(proportion()));
}

template <class Stack>
void WidgetStackNode<Stack>::readDataXKL(XklReadBoxesHandler& handler, const QDomElement& ele,
                                         RuntimeIdToWriteId& ids)
{
    std::unique_ptr<WrapperNode> first(
        readWrapperNodeXKL(handler, ele.firstChildElement(), creator(), ids));
    std::unique_ptr<WrapperNode> second(
        readWrapperNodeXKL(handler, ele.lastChildElement(), creator(), ids));
    const double proportion = XmlExportHelpers::stringToDouble(ele.attribute("proportions"));
    placeRead(first.release(), second.release(), checkedProportion(proportion));
}

// The template bodies live in this source, so the two stacks in use are instantiated here for
// other sources to link to.
template class WidgetStackNode<VWidgetStack>;
template class WidgetStackNode<HWidgetStack>;

VWidgetStackNode::VWidgetStackNode(const WidgetCreator& creator)
    : WidgetStackNode(WRAPPER_NODE_VSPLIT, creator)
{
}

HWidgetStackNode::HWidgetStackNode(const WidgetCreator& creator)
    : WidgetStackNode(WRAPPER_NODE_HSPLIT, creator)
{
}
