#include "editablecombobox.h"

#include <QLineEdit>

EditableComboBox::EditableComboBox(QWidget* const parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed into only after a click: Qt hands the focus of a hidden or disabled widget to the
    // next one that takes Tab focus, and a field holding it would take the document's keys.
    setFocusPolicy(Qt::ClickFocus);
    const auto edit = new QLineEdit(this);
    edit->setObjectName("comboEdit");
    setLineEdit(edit);
}
