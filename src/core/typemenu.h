#ifndef TYPEMENU_H
#define TYPEMENU_H

#include "exceptions.h"

#include <QMenu>
#include <QPointer>
#include <functional>
#include <memory>
#include <typeindex>

class Canvas;
class Property;

QObject* gTypeMenuSceneObject(Canvas* scene);

// The context menu built for the selected objects of a scene. Each class adds its
// entries once; an entry acts on every selected object of the entry's class.
template <class T> class TypeMenu
{
public:
    TypeMenu(QMenu* menu, Canvas* scene, QWidget* parentWidget)
        : mQMenu(menu), mScene(scene), mParentWidget(parentWidget)
    {
    }

    QMenu* getQMenu() const { return mQMenu; }
    Canvas* getScene() const { return mScene; }
    QWidget* getParentWidget() const { return mParentWidget; }

    template <class U> bool hasActionsForType() const
    {
        return mTypes.contains(std::type_index(typeid(U)));
    }

    template <class U> void addedActionsForType() { mTypes << std::type_index(typeid(U)); }

    QAction* addAction(const QString& text) { return mQMenu->addAction(text); }
    QAction* addSeparator() { return mQMenu->addSeparator(); }

    // a titled sub-menu acting on the same selection; owned by this menu
    TypeMenu* addMenu(const QString& title)
    {
        QMenu* const qMenu = mQMenu->addMenu(title);
        const auto child = std::make_shared<TypeMenu>(qMenu, mScene, mParentWidget);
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
            const auto objects = sSelected(scene.data());
            for (const auto& obj : objects) {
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
        });
    }

    // a plain action runs once
    void connectAction(QObject* context, QAction* action, const std::function<void()>& fn)
    {
        QObject::connect(action, &QAction::triggered, context, [fn]() {
            try {
                fn();
            } catch (const std::exception& e) {
                gPrintExceptionCritical(e);
            }
        });
    }

private:
    static QList<QPointer<T>> sSelected(QObject* scene);

    QMenu* const mQMenu;
    Canvas* const mScene;
    QWidget* const mParentWidget;
    QList<std::type_index> mTypes;
    QList<std::shared_ptr<TypeMenu>> mChildMenus;
};

template <> QList<QPointer<Property>> TypeMenu<Property>::sSelected(QObject* scene);

#endif // TYPEMENU_H
