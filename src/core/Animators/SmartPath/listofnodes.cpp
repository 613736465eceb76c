#include "listofnodes.h"

#include "exceptions.h"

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
    mList = std::move(other.mList);
    other.mList.clear();
    return *this;
}

Node* ListOfNodes::at(int i) const
{
    return atShared(i).get();
}

const std::shared_ptr<Node>& ListOfNodes::atShared(int i) const
{
    if (i < 0 || i >= mList.count())
        RuntimeThrow("Index out of range.");
    return mList.at(i);
}

Node* ListOfNodes::insertNewNode(int i)
{
    mList.insert(i, std::make_shared<Node>());
    updateNodeIds(i);
    return mList.at(i).get();
}

Node* ListOfNodes::insert(int i, const Node& node)
{
    const auto newNode = std::make_shared<Node>(node);
    mList.insert(i, newNode);
    updateNodeIds(i);
    return newNode.get();
}

void ListOfNodes::removeAt(int i)
{
    if (i < 0 || i >= mList.count())
        return;
    mList.removeAt(i);
    updateNodeIds(i);
}

void ListOfNodes::moveNode(int from, int to)
{
    mList.move(from, to);
    updateNodeIds(qMin(from, to));
}

void ListOfNodes::appendNodes(ListOfNodes&& other)
{
    const int oldCount = count();
    mList.append(other.mList);
    updateNodeIds(oldCount);
}

void ListOfNodes::prependNodes(ListOfNodes&& other)
{
    mList = other.mList + mList;
    updateNodeIds(0);
}

void ListOfNodes::moveNodesToFrontStartingWith(int i)
{
    if (i <= 0 || i >= count())
        return;
    mList = mList.mid(i) + mList.mid(0, i);
    updateNodeIds(0);
}

ListOfNodes ListOfNodes::detachNodesStartingWith(int i)
{
    ListOfNodes result;
    if (i < 0 || i >= count())
        return result;
    result.mList = mList.mid(i);
    mList.erase(mList.begin() + i, mList.end());
    result.updateNodeIds(0);
    return result;
}

void ListOfNodes::reverse()
{
    std::reverse(mList.begin(), mList.end());
    for (const auto& node : mList) {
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
    const int common = qMin(count(), other.count());
    for (int i = 0; i < common; i++)
        *mList[i] = *other.mList[i];
    for (int i = common; i < other.count(); i++)
        mList.append(std::make_shared<Node>(*other.mList[i]));
    while (mList.count() > other.count())
        mList.removeLast();
    updateNodeIds(0);
}

void ListOfNodes::resize(int n)
{
    while (mList.count() > n)
        mList.removeLast();
    while (mList.count() < n)
        mList.append(std::make_shared<Node>());
    updateNodeIds(0);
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
