#ifndef TYPEMENU_H
#define TYPEMENU_H

#include "exceptions.h"

#include <QMenu>
#include <QPointer>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>

class BoundingBox;
class Canvas;
class Property;

QObject* gTypeMenuSceneObject(Canvas* scene);

// What every context menu of a scene holds: the menu, the scene whose selection
// the entries act on, the object it was opened on (the one under the click, or none),
// and the classes that have added their entries already.
class TypeMenuBase
{
public:
    TypeMenuBase(QMenu* menu, Canvas* scene, QWidget* parentWidget,
                 const Property* openedOn = nullptr)
        : mQMenu(menu), mScene(scene), mParentWidget(parentWidget), mOpenedOn(openedOn)
    {
    }

    QMenu* getQMenu() const { return mQMenu; }
    Canvas* getScene() const { return mScene; }
    QWidget* getParentWidget() const { return mParentWidget; }
    const Property* openedOn() const { return mOpenedOn; }

    template <class U> bool hasActionsForType() const
    {
        return mTypes.contains(std::type_index(typeid(U)));
    }

    template <class U> void addedActionsForType() { mTypes << std::type_index(typeid(U)); }

    QAction* addAction(const QString& text) { return mQMenu->addAction(text); }
    QAction* addSeparator() { return mQMenu->addSeparator(); }

protected:
    // runs fn, reporting an error it throws
    template <class F> static void sReported(const F& fn)
    {
        try {
            fn();
        } catch (const std::exception& e) {
            gPrintExceptionCritical(e);
        }
    }

    // runs fn on each live target in turn; an error is reported and ends the walk
    template <class U, class L>
    static void sRunOnEach(const L& targets, const std::function<void(U*)>& fn)
    {
        for (const auto& obj : targets) {
            U* const target = dynamic_cast<U*>(obj.data());
            if (!target)
                continue;
            try {
                fn(target);
            } catch (const std::exception& e) {
                gPrintExceptionCritical(e);
                break;
            }
        }
    }

    QMenu* const mQMenu;
    Canvas* const mScene;
    QWidget* const mParentWidget;
    const Property* const mOpenedOn;

private:
    QList<std::type_index> mTypes;
};

// The scene's selection an entry acts on. A click selects a box among the scene's boxes and
// anything else, an independent sound included, among its properties.
enum class TypeMenuTargets
{
    boxes,
    properties
};

// The context menu built for the selected objects of a scene. Each class adds its
// entries once; an entry acts on every selected object of the entry's class: for a box
// class the scene's selected boxes, for any other its selected properties. An entry that
// asks a question asks it once: its answer goes to all of them, or, when the answer is
// about one object, the entry acts on the object the menu was opened on alone.
template <class T> class TypeMenu : public TypeMenuBase
{
public:
    TypeMenu(QMenu* menu, Canvas* scene, QWidget* parentWidget, const Property* openedOn = nullptr)
        : TypeMenuBase(menu, scene, parentWidget, openedOn)
    {
    }

    // a titled sub-menu acting on the same selection; owned by this menu
    TypeMenu* addMenu(const QString& title)
    {
        QMenu* const qMenu = mQMenu->addMenu(title);
        const auto child = std::make_shared<TypeMenu>(qMenu, mScene, mParentWidget, mOpenedOn);
        mChildMenus << child;
        return child.get();
    }

    TypeMenu* childMenu(const QString& title) const
    {
        for (const auto& child : mChildMenus) {
            if (child->mQMenu->title() == title)
                return child.get();
        }
        return nullptr;
    }

    // fn gets the opposite of the state shown when the menu was built
    template <class U>
    QAction* addCheckableAction(const QString& text, const bool checked,
                                const std::function<void(U*, bool)>& fn)
    {
        QAction* const action = mQMenu->addAction(text);
        action->setCheckable(true);
        action->setChecked(checked);
        const bool newState = !checked;
        connectAction<U>(action, action, [fn, newState](U* target) { fn(target, newState); });
        return action;
    }

    // runs fn on every selected object that casts to U, in selection order
    template <class U>
    void connectAction(QObject* context, QAction* action, const std::function<void(U*)>& fn)
    {
        const QPointer<QObject> scene = gTypeMenuSceneObject(mScene);
        QObject::connect(action, &QAction::triggered, context, [scene, fn]() {
            if (!scene)
                return;
            sRunOnEach<U>(sSelected(scene.data(), sTargetsOf<U>()), fn);
        });
    }

    // runs fn once on all the selected objects that cast to U, in selection order
    template <class U>
    void connectListAction(QObject* context, QAction* action,
                           const std::function<void(const QList<U*>&)>& fn)
    {
        const QPointer<QObject> scene = gTypeMenuSceneObject(mScene);
        QObject::connect(action, &QAction::triggered, context, [scene, fn]() {
            if (!scene)
                return;
            QList<U*> targets;
            for (const auto& obj : sSelected(scene.data(), sTargetsOf<U>())) {
                if (U* const target = dynamic_cast<U*>(obj.data()))
                    targets << target;
            }
            if (!targets.isEmpty())
                sReported([&]() { fn(targets); });
        });
    }

    // An entry about the object alone, offered only when the menu was opened on it: a
    // question whose answer would not fit the other selected objects.
    template <class U>
    QAction* addActionForOpenedOn(U* const object, const QString& text,
                                  const std::function<void(U*)>& fn)
    {
        if (!object || mOpenedOn != object)
            return nullptr;
        QAction* const action = addAction(text);
        connectAction(object, action, [object, fn]() { fn(object); });
        return action;
    }

    // a plain action runs once
    void connectAction(QObject* context, QAction* action, const std::function<void()>& fn)
    {
        QObject::connect(action, &QAction::triggered, context, [fn]() { sReported(fn); });
    }

private:
    template <class U> static constexpr TypeMenuTargets sTargetsOf()
    {
        return std::is_base_of_v<BoundingBox, U> ? TypeMenuTargets::boxes
                                                 : TypeMenuTargets::properties;
    }

    static QList<QPointer<T>> sSelected(QObject* scene, TypeMenuTargets targets);

    QList<std::shared_ptr<TypeMenu>> mChildMenus;
};

template <>
QList<QPointer<Property>> TypeMenu<Property>::sSelected(QObject* scene, TypeMenuTargets targets);

class MovablePoint;
class SmartNodePoint;

// The context menu of canvas points. Node entries act on the pressed point alone
// when it cannot be selected (a dissolved node), else on the selected nodes.
template <> class TypeMenu<MovablePoint> : public TypeMenuBase
{
public:
    using NodeFunc = std::function<void(SmartNodePoint*)>;
    using NodesFunc = std::function<void(const QList<SmartNodePoint*>&)>;

    TypeMenu(QMenu* menu, Canvas* scene, QWidget* parentWidget)
        : TypeMenuBase(menu, scene, parentWidget)
    {
    }

    // runs fn on each target in turn; an error ends the walk
    void connectAction(QAction* action, const NodeFunc& fn);
    // runs fn once on all the selected nodes
    void connectListAction(QAction* action, const NodesFunc& fn);

    QAction* addNodeAction(const QString& text, const NodeFunc& fn);
    QAction* addNodesAction(const QString& text, const NodesFunc& fn);
};

#endif // TYPEMENU_H
