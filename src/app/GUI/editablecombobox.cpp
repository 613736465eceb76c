#include "editablecombobox.h"

#include <QLineEdit>

EditableComboBox::EditableComboBox(QWidget* const parent) : QComboBox(parent)
{
    setEditable(true);
    const auto edit = new QLineEdit(this);
    edit->setObjectName("comboEdit");
    setLineEdit(edit);
}
