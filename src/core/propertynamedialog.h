#ifndef PROPERTYNAMEDIALOG_H
#define PROPERTYNAMEDIALOG_H

#include <QString>

#include <functional>

class BoundingBox;
class Property;
class QWidget;

// Asks the user for the name of a property. The asking goes through a
// replaceable hook, so that tests and headless runs never block.
class PropertyNameDialog
{
public:
    // edits name in place; false when the user cancelled
    using Hook = std::function<bool(QString& name, QWidget* parent)>;

    // returns the hook it replaces; an empty hook restores the modal dialog
    static Hook sSetHook(const Hook& hook);

    static bool sGetPropertyName(QString& name, QWidget* parent);
    // asks for a new name and renames the property as one undoable step
    static void sRenameProperty(Property* property, QWidget* parent);
    // the same for a box, whose name is also made unique in its scene
    static void sRenameBox(BoundingBox* box, QWidget* parent);
};

#endif // PROPERTYNAMEDIALOG_H
