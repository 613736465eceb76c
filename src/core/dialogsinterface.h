#ifndef DIALOGSINTERFACE_H
#define DIALOGSINTERFACE_H

#include <QList>
#include <QString>

#include <memory>

class AnimationBox;
class Canvas;
class DurationRectangle;
class QrealAnimator;
class ShaderEffectCreator;

// The dialogs and messages the core asks of the application. The application
// constructs one implementation at start-up; the newest one is the instance.
class DialogsInterface
{
public:
    DialogsInterface();

    static DialogsInterface* instance();

    virtual std::shared_ptr<ShaderEffectCreator>
    execShaderChoice(const QString& name,
                     const QList<std::shared_ptr<ShaderEffectCreator>>& options) const = 0;
    virtual void showExpressionDialog(QrealAnimator* target) const = 0;
    virtual void showApplyExpressionDialog(QrealAnimator* target) const = 0;
    // shows the first range's values; what it sets goes to them all, as one step
    virtual void showDurationSettingsDialog(const QList<DurationRectangle*>& targets) const = 0;
    virtual bool execAnimationToPaint(const AnimationBox* src, int& firstAbsFrame,
                                      int& lastAbsFrame, int& increment) const = 0;
    virtual void showSceneSettingsDialog(Canvas* scene) const = 0;
    virtual void displayMessageToUser(const QString& message, int ms) const = 0;
    virtual void showStatusMessage(const QString& message, int ms) const = 0;

    // shown for a time that grows with the length of the text
    void displayMessageToUser(const QString& message) const;
    void showStatusMessage(const QString& message) const;

protected:
    // not deleted through this class; a destroyed instance stops being the instance
    ~DialogsInterface();

private:
    static DialogsInterface* sInstance;
};

#endif // DIALOGSINTERFACE_H
