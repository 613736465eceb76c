#ifndef WRAPPERNODE_H
#define WRAPPERNODE_H

#include <QString>

#include <functional>

class Canvas;
class kReadStream;
class kWriteStream;
class QDomDocument;
class QDomElement;
class QWidget;
class RuntimeIdToWriteId;
class WidgetWrapperNode;
class XklReadBoxesHandler;
class ParentWrapperNode;

// The stored node kinds of a layout tree; a root (0) is never stored.
enum WrapperNodeType : int
{
    WRAPPER_NODE_ROOT = 0,
    WRAPPER_NODE_WIDGET = 1,
    WRAPPER_NODE_HSPLIT = 2,
    WRAPPER_NODE_VSPLIT = 3
};

// Makes a leaf pane of one side of a layout, showing the scene (may be null).
using WidgetCreator = std::function<WidgetWrapperNode*(Canvas* scene)>;

// A node of a workspace layout tree: at once a widget on screen and the part that knows
// the tree and reads and writes it. The timeline panes register their tree-list ids in
// the id lists while layouts are written and read, so those are not const.
class WrapperNode
{
public:
    WrapperNode(WrapperNodeType type, const WidgetCreator& creator);
    virtual ~WrapperNode();
    WrapperNode(const WrapperNode&) = delete;
    WrapperNode& operator=(const WrapperNode&) = delete;

    virtual QWidget* widget() = 0;
    // the node's record without its leading type
    virtual void readData(kReadStream& src) = 0;
    virtual void writeData(kWriteStream& dst) = 0;
    // fills the node's element, already made with tagName()
    virtual void writeDataXKL(QDomElement& ele, QDomDocument& doc, RuntimeIdToWriteId& ids) = 0;
    virtual void readDataXKL(XklReadBoxesHandler& handler, const QDomElement& ele,
                             RuntimeIdToWriteId& ids) = 0;
    virtual QString tagName() const = 0;

    WrapperNodeType type() const { return mType; }
    const WidgetCreator& creator() const { return mCreator; }
    ParentWrapperNode* parentNode() const { return mParent; }
    void setParentNode(ParentWrapperNode* parent) { mParent = parent; }

private:
    const WrapperNodeType mType;
    const WidgetCreator mCreator;
    ParentWrapperNode* mParent = nullptr;
};

// A node with children: a root or a split.
class ParentWrapperNode : public WrapperNode
{
public:
    using WrapperNode::WrapperNode;

    // the user closes a child pane
    virtual void closeChild(WrapperNode* child) = 0;
    // to takes from's place, widget included; from is not deleted
    virtual void replaceChild(WrapperNode* from, WrapperNode* to) = 0;
};

// 1 a leaf made by the creator with no scene, 2 and 3 an empty split; throws for any
// other type.
WrapperNode* createForType(int type, const WidgetCreator& creator);
// a node's type and then its record
WrapperNode* readWrapperNode(kReadStream& src, const WidgetCreator& creator);
// The kind comes from the tag: "HSplit" and "VSplit" are splits, any other tag (the empty
// one of a null element too) is a pane of the creator's side.
WrapperNode* readWrapperNodeXKL(XklReadBoxesHandler& handler, const QDomElement& ele,
                                const WidgetCreator& creator, RuntimeIdToWriteId& ids);
// an element named by the node's tag, filled and not yet attached
QDomElement writeWrapperNodeXKL(WrapperNode* node, QDomDocument& doc, RuntimeIdToWriteId& ids);

#endif // WRAPPERNODE_H
