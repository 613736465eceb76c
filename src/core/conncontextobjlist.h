#ifndef CONNCONTEXTOBJLIST_H
#define CONNCONTEXTOBJLIST_H

#include "conncontext.h"

#include <QList>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

// An ordered list of objects with the connections made for each at the same
// index, so that removing an object also drops what was connected for it.
template <class T> class ConnContextObjList
{
public:
    ConnContextObjList() = default;
    ConnContextObjList(const ConnContextObjList&) = delete;
    ConnContextObjList& operator=(const ConnContextObjList&) = delete;
    ~ConnContextObjList() { qDeleteAll(mContexts); }

    // appends obj with a new context and returns that context to fill
    ConnContext& addObj(const T& obj) { return insertObj(mObjs.count(), obj); }

    // inserts obj at index with a new context and returns that context to fill
    ConnContext& insertObj(int index, const T& obj)
    {
        const auto context = new ConnContext;
        mObjs.insert(index, obj);
        mContexts.insert(index, context);
        return *context;
    }

    bool removeObj(const T& obj)
    {
        const int id = mObjs.indexOf(obj);
        if (id == -1)
            return false;
        removeAt(id);
        return true;
    }

    void removeAt(int id)
    {
        mObjs.removeAt(id);
        // taken out first: disconnecting may reach code that reads the list
        const std::unique_ptr<ConnContext> context(mContexts.takeAt(id));
        context->clear();
    }

    void clear()
    {
        mObjs.clear();
        const auto contexts = std::move(mContexts);
        mContexts.clear();
        for (const auto context : contexts)
            context->clear();
        qDeleteAll(contexts);
    }

    // reorders objects and contexts alike
    template <class Less> void sort(const Less& less)
    {
        std::vector<int> order(mObjs.count());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return less(mObjs.at(a), mObjs.at(b)); });
        QList<T> objs;
        QList<ConnContext*> contexts;
        objs.reserve(mObjs.count());
        contexts.reserve(mContexts.count());
        for (const int id : order) {
            objs << mObjs.at(id);
            contexts << mContexts.at(id);
        }
        mObjs = objs;
        mContexts = contexts;
    }

    const QList<T>& getList() const { return mObjs; }
    bool contains(const T& obj) const { return mObjs.contains(obj); }
    int indexOf(const T& obj) const { return mObjs.indexOf(obj); }
    int count() const { return mObjs.count(); }
    bool isEmpty() const { return mObjs.isEmpty(); }
    const T& at(int id) const { return mObjs.at(id); }
    const T& last() const { return mObjs.last(); }
    typename QList<T>::const_iterator begin() const { return mObjs.begin(); }
    typename QList<T>::const_iterator end() const { return mObjs.end(); }

private:
    QList<T> mObjs;
    // owned; plain pointers, as a list of shared pointers allocates each entry
    QList<ConnContext*> mContexts;
};

#endif // CONNCONTEXTOBJLIST_H
