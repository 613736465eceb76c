/*
 * Builds two combo boxes over a row of icon buttons and turns a press into one alignTriggered
 * signal. The whole panel is made in the constructor, the buttons from a local table. The combo
 * boxes are the only state: their choices are read when a button is pressed, so changing one emits
 * nothing by itself.
 */
#include "alignwidget.h"

#include "GUI/actionbutton.h"
#include "sizesetter.h"
#include "uihelpers.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AlignWidget::AlignWidget(QWidget* const parent)
    : QWidget(parent), mAlignPivot(new QComboBox(this)), mRelativeTo(new QComboBox(this))
{
    const auto layout = new QVBoxLayout(this);
    kSizesUI::widget.addHalfSpacing(layout);

    const auto choices = new QHBoxLayout;
    choices->addWidget(new QLabel("Align: ", this));
    // Item order matters here and for the second combo box: the press handler casts the current
    // index straight to the enum, so a moved or inserted entry changes the value that is sent.
    mAlignPivot->addItems({"Geometry", "Pivot"});
    choices->addWidget(mAlignPivot);
    choices->addWidget(new QLabel(" Relative to: ", this));
    mRelativeTo->addItems({"Scene", "Last Selected"});
    choices->addWidget(mRelativeTo);
    layout->addLayout(choices);
    kSizesUI::widget.addHalfSpacing(layout);

    struct Button
    {
        const char* icon;
        const char* text;
        Qt::Alignment alignment;
    };
    // The entry with a null icon makes no button; the loop draws a vertical line for it, between
    // the horizontal and the vertical alignments.
    const Button buttons[] = {
        {"pivot-align-left", "Align Left", Qt::AlignLeft},
        {"pivot-align-hcenter", "Align Horizontal Center", Qt::AlignHCenter},
        {"pivot-align-right", "Align Right", Qt::AlignRight},
        {nullptr, nullptr, {}},
        {"pivot-align-top", "Align Top", Qt::AlignTop},
        {"pivot-align-vcenter", "Align Vertical Center", Qt::AlignVCenter},
        {"pivot-align-bottom", "Align Bottom", Qt::AlignBottom},
    };
    const auto row = new QHBoxLayout;
    for (const Button& b : buttons) {
        if (!b.icon) {
            const auto separator = new QFrame(this);
            separator->setFrameShape(QFrame::VLine);
            separator->setFrameShadow(QFrame::Sunken);
            row->addWidget(separator);
            continue;
        }
        const auto button = new ActionButton(QString("toolbarButtons/%1.png").arg(b.icon),
                                             gSingleLineTooltip(b.text), this);
        // Copied because the handler outlives the constructor, while b refers to an element of a
        // local array.
        const Qt::Alignment alignment = b.alignment;
        connect(button, &ButtonBase::pressed, this, [this, alignment]() {
            emit alignTriggered(alignment, AlignPivot(mAlignPivot->currentIndex()),
                                AlignRelativeTo(mRelativeTo->currentIndex()));
        });
        row->addWidget(button);
    }
    layout->addLayout(row);
    kSizesUI::widget.addHalfSpacing(layout);
}
