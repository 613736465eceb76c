#ifndef SETTINGSWIDGET_H
#define SETTINGSWIDGET_H

#include <QWidget>

class QLayout;
class QVBoxLayout;
class kSettings;

// One tab of the settings dialog: copies its part of the settings into its controls and
// back.
class SettingsWidget : public QWidget
{
public:
    explicit SettingsWidget(QWidget* parent = nullptr);

    virtual void applySettings() = 0;
    virtual void updateSettings() = 0;

protected:
    void addWidget(QWidget* widget);
    void addLayout(QLayout* layout);
    void addPairRow(QWidget* left, QWidget* right);
    void addSeparator();

    kSettings& mSett;

private:
    QVBoxLayout* mMainLayout;
};

#endif // SETTINGSWIDGET_H
