#ifndef EDITABLECOMBOBOX_H
#define EDITABLECOMBOBOX_H

#include <QComboBox>

// An editable combo box whose line edit the style sheet addresses as "comboEdit". It takes
// the keyboard from a click into it and from Tab.
class EditableComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit EditableComboBox(QWidget* parent = nullptr);
};

#endif // EDITABLECOMBOBOX_H
