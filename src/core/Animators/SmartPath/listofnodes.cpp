/*
 * Keeps a path's nodes as shared objects in a vector and renumbers them after each change of
 * order, so that a node's id can stand in for its index. Edits that shift nodes call updateNodeIds
 * from the first index that moved. The positions given to insert and moveNode are not checked
 * here, so the caller must check them.
 */
#include "listofnodes.h"

#include "exceptions.h"

#include <algorithm>
#include <iterator>

ListOfNodes::ListOfNodes(const ListOfNodes& other)
{
    deepCopyFrom(other);
}

ListOfNodes::ListOfNodes(ListOfNodes&& other) noexcept : mList(std::move(other.mList))
{
    other.mList.clear();
}

ListOfNodes& ListOfNodes::operator=(const ListOfNodes& other)
{
    if (this != &other)
        deepCopyFrom(other);
    return *this;
}

ListOfNodes& ListOfNodes::operator=(ListOfNodes&& other) noexcept
{
    // Takes over the other list's node objects, so pointers to this list's former nodes no longer
    // lead into it, unlike after a copy.
    mList = std::move(other.mList);
    other.mList.clear();
    return *this;
}

void ListOfNodes::throwOutOfRange()
{
    RuntimeThrow("Index out of range.");
}

Node* ListOfNodes::insertNewNode(int i)
{
    return insert(i, Node());
}

Node* ListOfNodes::insert(int i, const Node& node)
{
    const auto newNode = std::make_shared<Node>(node);
    mList.insert(mList.begin() + i, newNode);
    updateNodeIds(i);
    return newNode.get();
}

void ListOfNodes::removeAt(int i)
{
    if (i < 0 || i >= count())
        return;
    mList.erase(mList.begin() + i);
    updateNodeIds(i);
}

void ListOfNodes::moveNode(int from, int to)
{
    const auto begin = mList.begin();
    // With A B C D, moving 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C. Nodes outside
    // the two indices keep their places.
    if (from < to)
        std::rotate(begin + from, begin + from + 1, begin + to + 1);
    else
        std::rotate(begin + to, begin + from, begin + from + 1);
    updateNodeIds(qMin(from, to));
}

void ListOfNodes::appendNodes(ListOfNodes&& other)
{
    const int oldCount = count();
    // Only the shared pointers are copied. Until the other list is cleared, both hold the same
    // nodes, numbered for this one.
    mList.insert(mList.end(), other.mList.begin(), other.mList.end());
    updateNodeIds(oldCount);
}

void ListOfNodes::prependNodes(ListOfNodes&& other)
{
    mList.insert(mList.begin(), other.mList.begin(), other.mList.end());
    updateNodeIds(0);
}

void ListOfNodes::moveNodesToFrontStartingWith(int i)
{
    if (i <= 0 || i >= count())
        return;
    std::rotate(mList.begin(), mList.begin() + i, mList.end());
    updateNodeIds(0);
}

ListOfNodes ListOfNodes::detachNodesStartingWith(int i)
{
    ListOfNodes result;
    if (i < 0 || i >= count())
        return result;
    result.mList.assign(mList.begin() + i, mList.end());
    mList.erase(mList.begin() + i, mList.end());
    result.updateNodeIds(0);
    return result;
}

void ListOfNodes::reverse()
{
    std::reverse(mList.begin(), mList.end());
    for (const auto& node : mList) {
        // All four values are read before any is set, because c0Used and c2Used depend on the
        // points and flags being swapped. A disabled control comes across as p1.
        const QPointF newC0 = node->c2Used();
        const QPointF newC2 = node->c0Used();
        const bool newC0Enabled = node->getC2Enabled();
        const bool newC2Enabled = node->getC0Enabled();
        node->setC0(newC0);
        node->setC2(newC2);
        node->setC0Enabled(newC0Enabled);
        node->setC2Enabled(newC2Enabled);
        // the segments run the other way now
        if (node->isDissolved())
            node->setT(1 - node->t());
    }
    updateNodeIds(0);
}

void ListOfNodes::deepCopyFrom(const ListOfNodes& other)
{
    // A list of 5 that copies one of 3 overwrites its first three nodes in place and drops the
    // last two.
    const int common = qMin(count(), other.count());
    for (int i = 0; i < common; i++)
        *mList[i] = *other.mList[i];
    for (int i = common; i < other.count(); i++)
        mList.push_back(std::make_shared<Node>(*other.mList[i]));
    mList.resize(other.mList.size());
    // the copied ids are the other list's indices, which are ours now
}

void ListOfNodes::resize(int n)
{
    // the nodes kept already carry their indices
    const int kept = qMin(count(), n);
    if (count() > n)
        mList.resize(static_cast<size_t>(n));
    // These nodes have the type none, so the caller must fill them before the path is used.
    while (count() < n)
        mList.push_back(std::make_shared<Node>());
    updateNodeIds(kept);
}

void ListOfNodes::applyTransform(const QMatrix& transform)
{
    for (const auto& node : mList)
        node->applyTransform(transform);
}

void ListOfNodes::updateNodeIds(int from, int to)
{
    const int last = qMin(to, count() - 1);
    for (int i = qMax(0, from); i <= last; i++)
        mList[i]->setNodeId(i);
}

bool ListOfNodes::sameValueAs(const ListOfNodes& other) const
{
    if (count() != other.count())
        return false;
    for (int i = 0; i < count(); i++) {
        if (!mList[i]->sameValueAs(*other.mList[i]))
            return false;
    }
    return true;
}
