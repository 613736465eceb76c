/*
 * Gives the settings tabs a common vertical layout, helpers for filling it from top to bottom, and
 * a reference to the one settings object they edit.
 */
#include "settingswidget.h"

#include "Private/ksettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Binds a reference to the settings instance, which must therefore exist before a tab is built and
// outlive it.
SettingsWidget::SettingsWidget(QWidget* const parent)
    : QWidget(parent), mSett(*kSettings::sInstance), mMainLayout(new QVBoxLayout(this))
{
    mMainLayout->setAlignment(Qt::AlignTop);
}

void SettingsWidget::addWidget(QWidget* const widget)
{
    mMainLayout->addWidget(widget);
}

void SettingsWidget::addLayout(QLayout* const layout)
{
    mMainLayout->addLayout(layout);
}

void SettingsWidget::addPairRow(QWidget* const left, QWidget* const right)
{
    const auto row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left);
    row->addWidget(right);
    addLayout(row);
}

void SettingsWidget::addSeparator()
{
    const auto line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    addWidget(line);
}
