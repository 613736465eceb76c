/*
 * Fills a column with buttons, calling the generator once for each index in ascending order during
 * construction and not keeping it. Each button's position in the column decides its object name.
 */
#include "buttonslist.h"

#include "GUI/elidedbutton.h"
#include "sizesetter.h"
#include "uihelpers.h"

#include <QVBoxLayout>

// Three buttons become topButton, vmiddleButton and bottomButton; two have no middle. A lone
// button gets none of these names, and its case must be tested first because index 0 would
// otherwise match the top.
static QString buttonName(const int i, const int count)
{
    if (count == 1)
        return QString();
    if (i == 0)
        return "topButton";
    if (i == count - 1)
        return "bottomButton";
    return "vmiddleButton";
}

ButtonsList::ButtonsList(const Generator& generator, const int count, QWidget* const parent)
    : QWidget(parent)
{
    const auto layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    for (int i = 0; i < count; i++) {
        const auto entry = generator(i);
        const auto button = new ElidedButton(entry.first, this);
        button->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        // The minimum height is a quarter more than the widget size, rounded down: 20 gives 25, 22
        // gives 27.
        kSizesUI::widget.add(button,
                             [button](const int size) { button->setMinimumHeight(size * 5 / 4); });
        button->setToolTip(gSingleLineTooltip(entry.first));
        connect(button, &QPushButton::released, button, entry.second);
        layout->addWidget(button, 0, Qt::AlignTop);
        button->setObjectName(buttonName(i, count));
    }
}
