#ifndef EDITABLECOMBOBOX_H
#define EDITABLECOMBOBOX_H

#include <QComboBox>

// An editable combo box whose line edit the style sheet addresses as "comboEdit". It takes
// the keyboard only from a click into it.
class EditableComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit EditableComboBox(QWidget* parent = nullptr);
};

#endif // EDITABLECOMBOBOX_H
