#ifndef LISTOFNODES_H
#define LISTOFNODES_H

#include "node.h"

#include <memory>
#include <vector>

// The nodes of a path in order, each node's id equal to its index. Copies are deep;
// deepCopyFrom keeps this list's node objects, which handles point at.
class ListOfNodes
{
public:
    ListOfNodes() = default;
    ListOfNodes(const ListOfNodes& other);
    ListOfNodes(ListOfNodes&& other) noexcept;
    ListOfNodes& operator=(const ListOfNodes& other);
    ListOfNodes& operator=(ListOfNodes&& other) noexcept;

    int count() const { return static_cast<int>(mList.size()); }
    bool isEmpty() const { return mList.empty(); }
    // "Index out of range." outside the list
    Node* at(int i) const { return atShared(i).get(); }
    const std::shared_ptr<Node>& atShared(int i) const
    {
        // inline: interpolation and the points' rebuild read every node each frame
        if (static_cast<unsigned>(i) >= mList.size())
            throwOutOfRange();
        return mList[static_cast<size_t>(i)];
    }
    Node* operator[](int i) const { return at(i); }

    Node* insertNewNode(int i);
    Node* insert(int i, const Node& node);
    Node* append(const Node& node) { return insert(count(), node); }
    void removeAt(int i);
    void moveNode(int from, int to);
    // the other list's node objects join this one; the caller clears the other
    void appendNodes(ListOfNodes&& other);
    void prependNodes(ListOfNodes&& other);
    void moveNodesToFrontStartingWith(int i);
    ListOfNodes detachNodesStartingWith(int i);
    void reverse();
    void deepCopyFrom(const ListOfNodes& other);
    void applyTransform(const QMatrix& transform);
    void clear() { mList.clear(); }
    // n nodes, keeping the node objects below n; new ones are default nodes
    void resize(int n);
    void swap(ListOfNodes& other) { mList.swap(other.mList); }

    void updateNodeIds(int from = 0) { updateNodeIds(from, count() - 1); }
    void updateNodeIds(int from, int to);

    // same node values in the same order
    bool sameValueAs(const ListOfNodes& other) const;

private:
    [[noreturn]] static void throwOutOfRange();

    std::vector<std::shared_ptr<Node>> mList;
};

#endif // LISTOFNODES_H
