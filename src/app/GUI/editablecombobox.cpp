#include "editablecombobox.h"

#include <QLineEdit>

EditableComboBox::EditableComboBox(QWidget* const parent) : QComboBox(parent)
{
    setEditable(true);
    // Reached by Tab and a click, not by the wheel: scrolling over the field must not take the
    // document's keys.
    setFocusPolicy(Qt::StrongFocus);
    const auto edit = new QLineEdit(this);
    edit->setObjectName("comboEdit");
    setLineEdit(edit);
}
