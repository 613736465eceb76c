/*
 * Creates the nodes of a layout tree and reads them from a stream or from XML. The functions here
 * handle what identifies a node, its type number or element tag, and the node's own virtual
 * methods handle the rest, calling back here for their children. Leaves come from the creator,
 * which is handed down so that a whole subtree gets panes of the same side.
 */
#include "wrappernode.h"

#include "ReadWrite/kreadstream.h"
#include "exceptions.h"
#include "widgetstacknode.h"
#include "widgetwrappernode.h"

#include <QDomDocument>

#include <memory>

WrapperNode::WrapperNode(const WrapperNodeType type, const WidgetCreator& creator)
    : mType(type), mCreator(creator)
{
}

// Virtual, because the readers hold nodes by this base and deleting one must destroy the whole
// widget.
WrapperNode::~WrapperNode() = default;

WrapperNode* createForType(const int type, const WidgetCreator& creator)
{
    switch (type) {
    case WRAPPER_NODE_WIDGET:
        return creator(nullptr);
    case WRAPPER_NODE_HSPLIT:
        return new HWidgetStackNode(creator);
    case WRAPPER_NODE_VSPLIT:
        return new VWidgetStackNode(creator);
    default:
        RuntimeThrow("Invalid WrapperNodeType, data corrupted");
    }
}

WrapperNode* readWrapperNode(kReadStream& src, const WidgetCreator& creator)
{
    int type;
    src >> type;
    // owned here until its whole subtree is read
    std::unique_ptr<WrapperNode> node(createForType(type, creator));
    if (node)
        node->readData(src);
    return node.release();
}

WrapperNode* readWrapperNodeXKL(XklReadBoxesHandler& handler, const QDomElement& ele,
                                const WidgetCreator& creator, RuntimeIdToWriteId& ids)
{
    const QString tag = ele.tagName();
    const int type = tag == "HSplit"   ? WRAPPER_NODE_HSPLIT
                     : tag == "VSplit" ? WRAPPER_NODE_VSPLIT
                                       : WRAPPER_NODE_WIDGET;
    // The creator decides the class of a pane, so a pane's tag is not checked against it.
    std::unique_ptr<WrapperNode> node(createForType(type, creator));
    if (node)
        node->readDataXKL(handler, ele, ids);
    return node.release();
}

QDomElement writeWrapperNodeXKL(WrapperNode* const node, QDomDocument& doc, RuntimeIdToWriteId& ids)
{
    QDomElement ele = doc.createElement(node->tagName());
    node->writeDataXKL(ele, doc, ids);
    return ele;
}
