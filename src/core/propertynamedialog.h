#ifndef PROPERTYNAMEDIALOG_H
#define PROPERTYNAMEDIALOG_H

#include <QDialog>

#include <functional>

class BoundingBox;
class Property;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks the user for the name of a property; "Ok" stays disabled while the
// name is one that scripts could not refer to. The asking goes through
// ModalHooks' name hook, so that tests and headless runs never block.
class PropertyNameDialog : public QDialog
{
    Q_OBJECT
public:
    PropertyNameDialog(const QString& name, QWidget* parent);

    QString name() const;
    // shows the validator's message and enables "Ok" only for a valid name
    bool validate();

    static bool sGetPropertyName(QString& name, QWidget* parent);
    // Ask without blocking and rename as one undoable step once accepted;
    // nothing happens when the object is gone by then.
    static void sRenameProperty(Property* property, QWidget* parent);
    // the box's name is also made unique in its scene
    static void sRenameBox(BoundingBox* box, QWidget* parent);

private:
    static void sRename(Property* target, QWidget* parent,
                        const std::function<void(const QString&)>& rename);

    QLineEdit* mNameLineEdit;
    QLabel* mErrorLabel;
    QPushButton* mOkButton;
    QPushButton* mCancelButton;
};

#endif // PROPERTYNAMEDIALOG_H
