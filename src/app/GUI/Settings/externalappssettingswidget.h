#ifndef EXTERNALAPPSSETTINGSWIDGET_H
#define EXTERNALAPPSSETTINGSWIDGET_H

#include "settingswidget.h"

#include <QHBoxLayout>

class QLineEdit;

// A program's command beside a "..." button that picks the program's file.
class AppLineEdit : public QHBoxLayout
{
public:
    explicit AppLineEdit(const QString& name, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return mLineEdit; }

private:
    QLineEdit* mLineEdit;
};

// The paint programs a painted frame can be edited in.
class ExternalAppsSettingsWidget : public SettingsWidget
{
public:
    explicit ExternalAppsSettingsWidget(QWidget* parent = nullptr);

    void applySettings() override;
    void updateSettings() override;

    AppLineEdit* gimp() const { return mGimp; }
    AppLineEdit* mypaint() const { return mMyPaint; }
    AppLineEdit* krita() const { return mKrita; }

private:
    AppLineEdit* mGimp;
    AppLineEdit* mMyPaint;
    AppLineEdit* mKrita;
};

#endif // EXTERNALAPPSSETTINGSWIDGET_H
