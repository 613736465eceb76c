#include "modalhooks.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>

static ModalHooks::MenuHook gMenuHook;
static ModalHooks::DoubleHook gDoubleHook;
static ModalHooks::ModifiersHook gModifiersHook;

template <class T> static T replaced(T& slot, const T& hook)
{
    T old = slot;
    slot = hook;
    return old;
}

ModalHooks::MenuHook ModalHooks::sSetMenuHook(const MenuHook& hook)
{
    return replaced(gMenuHook, hook);
}

ModalHooks::DoubleHook ModalHooks::sSetDoubleHook(const DoubleHook& hook)
{
    return replaced(gDoubleHook, hook);
}

ModalHooks::ModifiersHook ModalHooks::sSetModifiersHook(const ModifiersHook& hook)
{
    return replaced(gModifiersHook, hook);
}

QAction* ModalHooks::sExecMenu(QMenu* const menu, const QPoint& globalPos)
{
    if (gMenuHook)
        return gMenuHook(menu, globalPos);
    return menu->exec(globalPos);
}

bool ModalHooks::sGetDouble(QWidget* const parent, const QString& title, const QString& label,
                            double& value, const double min, const double max, const int decimals)
{
    if (gDoubleHook)
        return gDoubleHook(parent, title, label, value, min, max, decimals);
    bool ok = false;
    const double chosen =
        QInputDialog::getDouble(parent, title, label, value, min, max, decimals, &ok);
    if (ok)
        value = chosen;
    return ok;
}

Qt::KeyboardModifiers ModalHooks::sKeyboardModifiers()
{
    if (gModifiersHook)
        return gModifiersHook();
    return QGuiApplication::queryKeyboardModifiers();
}
