#ifndef OUTPUTPROFILESLISTBUTTON_H
#define OUTPUTPROFILESLISTBUTTON_H

#include <QPushButton>

class OutputSettingsProfile;
class RenderInstanceWidget;

// The small button of a job that offers the saved profiles, and their editor, in a menu.
class OutputProfilesListButton : public QPushButton
{
    Q_OBJECT
public:
    explicit OutputProfilesListButton(RenderInstanceWidget* parent);

signals:
    void profileSelected(OutputSettingsProfile* profile);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    RenderInstanceWidget* const mParentWidget;
};

#endif // OUTPUTPROFILESLISTBUTTON_H
