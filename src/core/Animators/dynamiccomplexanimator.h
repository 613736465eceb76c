#ifndef DYNAMICCOMPLEXANIMATOR_H
#define DYNAMICCOMPLEXANIMATOR_H

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "clipboard.h"
#include "complexanimator.h"
#include "kmimedata.h"
#include "namefixer.h"
#include "recordobjects.h"
#include "typemenu.h"

#include <QDomElement>
#include <QGuiApplication>

// A list of properties the user creates, deletes, reorders and copies; every child
// is a T. Insertion and removal are undoable.
template <class T> class DynamicComplexAnimatorBase : public ComplexAnimator
{
protected:
    explicit DynamicComplexAnimatorBase(const QString& name) : ComplexAnimator(name) {}

public:
    // a new element equal to the child, not inserted anywhere
    virtual qsptr<T> createDuplicate(T* child) = 0;

    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override
    {
        ComplexAnimator::prp_setupTreeViewMenu(menu);
        if (menu->template hasActionsForType<DynamicComplexAnimatorBase<T>>())
            return;
        menu->template addedActionsForType<DynamicComplexAnimatorBase<T>>();
        menu->addSeparator();
        const auto clear = menu->addAction("Clear");
        clear->setEnabled(ca_hasChildren());
        menu->connectAction<Property>(this, clear, [](Property* prop) {
            if (const auto list = dynamic_cast<DynamicComplexAnimatorBase<T>*>(prop))
                list->removeAllChildrenAction();
        });
    }

    bool SWT_dropSupport(const QMimeData* data) override { return !droppable(data).isEmpty(); }
    bool SWT_dropIntoSupport(int, const QMimeData* data) override
    {
        return !droppable(data).isEmpty();
    }
    bool SWT_drop(const QMimeData* data) override { return SWT_dropInto(0, data); }
    bool SWT_dropInto(int index, const QMimeData* data) override
    {
        const bool copy = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
        return dropInto(index, data, copy);
    }

    // the drop itself: copies of the dragged elements, or the elements moved here
    bool dropInto(int index, const QMimeData* data, bool copy)
    {
        const auto objects = droppable(data);
        for (const auto obj : objects) {
            if (copy) {
                insertChild(createDuplicate(obj), index);
            } else {
                const qsptr<T> strong = obj->template ref<T>();
                insertChild(strong, index);
            }
            index++;
        }
        return true;
    }

    void addChild(const qsptr<T>& child) { insertChild(child, ca_getNumberOfChildren()); }

    void insertChild(const qsptr<T>& child, int index)
    {
        if (const auto parent = child->getParent()) {
            const auto list = dynamic_cast<DynamicComplexAnimatorBase<T>*>(parent);
            // anything else would leave the child in two child lists
            if (!list || list->ca_getChildPropertyIndex(child.get()) == -1)
                RuntimeThrow("'" + child->prp_getName() + "' belongs to another group");
            list->removeChild(child);
        }
        // a drop past the end of the list, counted before a move out of it, appends
        index = qBound(0, index, ca_getNumberOfChildren());
        ca_insertChild(child, index);
        prp_pushUndoRedoName("Insert " + child->prp_getName());
        UndoRedo ur;
        ur.fUndo = [this, child]() { removeChild(child); };
        ur.fRedo = [this, child, index]() { insertChild(child, index); };
        prp_addUndoRedo(ur);
    }

    void removeChild(const qsptr<T>& child)
    {
        const int index = ca_getChildPropertyIndex(child.get());
        if (index == -1)
            return;
        ca_removeChild(child);
        prp_pushUndoRedoName("Remove " + child->prp_getName());
        UndoRedo ur;
        ur.fUndo = [this, child, index]() { insertChild(child, index); };
        ur.fRedo = [this, child]() { removeChild(child); };
        prp_addUndoRedo(ur);
    }

    // removes every child, last first, as one undoable step
    void removeAllChildrenAction()
    {
        if (!ca_hasChildren())
            return;
        prp_pushUndoRedoName("Clear");
        for (int i = ca_getNumberOfChildren() - 1; i >= 0; i--)
            removeChild(childAt(i));
    }

    QString makeNameUnique(const QString& name, Property* excluded = nullptr) const
    {
        return NameFixer::makeNameUnique(name, [this, excluded](const QString& prefix) {
            QStringList names;
            for (const auto& child : ca_getChildren()) {
                if (child.get() == excluded)
                    continue;
                const QString& childName = child->prp_getName();
                if (childName.startsWith(prefix, Qt::CaseSensitive))
                    names << childName;
            }
            return names;
        });
    }

    qsptr<T> childAt(int index) const
    {
        return ca_getChildren().at(index).template staticCast<T>();
    }

    // reordering by dragging: start saves the order, cancel restores it and
    // finish records the change as one step
    void startOrder()
    {
        if (mOrdering)
            return;
        mOrdering = true;
        mSavedOrder = currentOrder();
    }

    void cancelOrder()
    {
        if (!mOrdering)
            return;
        mOrdering = false;
        setOrder(mSavedOrder);
        mSavedOrder.clear();
    }

    void finishOrder()
    {
        if (!mOrdering)
            return;
        mOrdering = false;
        const auto before = mSavedOrder;
        const auto after = currentOrder();
        mSavedOrder.clear();
        prp_pushUndoRedoName("Reorder");
        UndoRedo ur;
        ur.fUndo = [this, before]() { setOrder(before); };
        ur.fRedo = [this, after]() { setOrder(after); };
        prp_addUndoRedo(ur);
    }

protected:
    // which dragged elements this list takes in
    virtual bool acceptsDropped(T* obj) const
    {
        Q_UNUSED(obj)
        return true;
    }

    // the list takes a read element in without an undo step: a read replaces the
    // content and the caller records it as a whole
    void readInsert(const qsptr<T>& child) { ca_addChild(child); }

private:
    QList<T*> droppable(const QMimeData* data) const
    {
        QList<T*> result;
        for (const auto obj : kMimeData::sObjects<T>(data)) {
            if (acceptsDropped(obj))
                result << obj;
        }
        return result;
    }

    QList<qsptr<T>> currentOrder() const
    {
        QList<qsptr<T>> result;
        for (const auto& child : ca_getChildren())
            result << child.template staticCast<T>();
        return result;
    }

    void setOrder(const QList<qsptr<T>>& order)
    {
        ca_removeAllChildren();
        for (const auto& child : order)
            ca_addChild(child);
    }

    bool mOrdering = false;
    QList<qsptr<T>> mSavedOrder;
};

// Type functions of lists whose elements are all of one class.
template <class T> void TNoWriteType(T*, kWriteStream&) {}

template <class T> qsptr<T> TCreateOnly(kReadStream&)
{
    return SelfRef::sCreate<T>();
}

template <class T> void TNoWriteTypeXKL(T*, QDomElement&) {}

template <class T> qsptr<T> TCreateOnlyXKL(const QDomElement&)
{
    return SelfRef::sCreate<T>();
}

// A dynamic list with its records in both file formats; the four functions store
// and read back a type code per child, so one list can hold several classes.
template <class T, void (*TWriteType)(T*, kWriteStream&) = &TNoWriteType<T>,
          qsptr<T> (*TReadTypeAndCreate)(kReadStream&) = &TCreateOnly<T>,
          void (*TWriteTypeXKL)(T*, QDomElement&) = &TNoWriteTypeXKL<T>,
          qsptr<T> (*TReadTypeAndCreateXKL)(const QDomElement&) = &TCreateOnlyXKL<T>>
class DynamicComplexAnimator : public DynamicComplexAnimatorBase<T>
{
    using Base = DynamicComplexAnimatorBase<T>;

protected:
    explicit DynamicComplexAnimator(const QString& name) : Base(name) {}

public:
    qsptr<T> createDuplicate(T* child) override
    {
        Clipboard clipboard(ClipboardType::property);
        clipboard.write([child](kWriteStream& dst) {
            TWriteType(child, dst);
            child->prp_writeProperty(dst);
        });
        qsptr<T> result;
        clipboard.read([&result](kReadStream& src) {
            result = TReadTypeAndCreate(src);
            result->prp_readProperty(src);
        });
        return result;
    }

    void prp_writeProperty_impl(kWriteStream& dst) const override
    {
        const auto& children = this->ca_getChildren();
        dst << int(children.count());
        if (RecordObjects::sNoting())
            RecordObjects::sNoteChildren(this, children);
        for (const auto& child : children) {
            const auto future = dst.planFuturePos();
            TWriteType(static_cast<T*>(child.get()), dst);
            child->prp_writeProperty(dst);
            dst.assignFuturePos(future);
        }
    }

    void prp_readProperty_impl(kReadStream& src) override
    {
        // each child record ends with its tree-view state from version 19 on, an
        // int at least
        const int count = src.readCount(src.klFileVersion() > 18 ? sizeof(int) : 0, "child");
        // the children the record was written from, when it is read back for undo
        const auto held = RecordObjects::sChildrenFor(this, count);
        this->ca_removeAllChildren();
        for (int i = 0; i < count; i++) {
            const auto future = src.readFuturePos();
            try {
                qsptr<T> child = TReadTypeAndCreate(src);
                if (!held.isEmpty() && typeid(*held.at(i)) == typeid(*child))
                    child = held.at(i).template staticCast<T>();
                child->prp_readProperty(src);
                this->readInsert(child);
            } catch (const std::exception& e) {
                src.seek(future);
                gPrintExceptionCritical(e);
            }
        }
    }

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override
    {
        if (!this->ca_hasChildren())
            return QDomElement();
        auto ele = exp.createElement(this->prp_tagNameXKL());
        int i = 0;
        for (const auto& child : this->ca_getChildren()) {
            const auto childExp = exp.withAssetsPath(QString::number(i++) + "/");
            auto childEle = child->prp_writePropertyXKL(*childExp);
            if (childEle.isNull())
                continue;
            TWriteTypeXKL(static_cast<T*>(child.get()), childEle);
            ele.appendChild(childEle);
        }
        return ele;
    }

    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override
    {
        this->ca_removeAllChildren();
        const auto nodes = ele.childNodes();
        for (int i = 0; i < nodes.count(); i++) {
            const auto node = nodes.at(i);
            if (!node.isElement())
                continue;
            const auto childEle = node.toElement();
            qsptr<T> child;
            try {
                child = TReadTypeAndCreateXKL(childEle);
                this->readInsert(child);
                child->prp_readPropertyXKL(childEle, imp.withAssetsPath(QString::number(i) + "/"));
            } catch (const std::exception& e) {
                // a half-read child would pass for a whole one
                if (child && this->ca_getChildPropertyIndex(child.get()) != -1)
                    this->ca_removeChild(child);
                gPrintExceptionCritical(e);
            }
        }
    }
};

#endif // DYNAMICCOMPLEXANIMATOR_H
