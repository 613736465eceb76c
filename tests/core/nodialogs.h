/*
 * A silent implementation of DialogsInterface lets core code that would consult the user run in a
 * test without opening a window.
 */
#ifndef NODIALOGS_H
#define NODIALOGS_H

#include "dialogsinterface.h"

// The core's dialogs, every one answering no or nothing; a test overrides what it asks.
struct NoDialogs : DialogsInterface
{
    std::shared_ptr<ShaderEffectCreator>
    execShaderChoice(const QString&,
                     const QList<std::shared_ptr<ShaderEffectCreator>>&) const override
    {
        // No creator, as when nothing is chosen.
        return nullptr;
    }
    void showExpressionDialog(QrealAnimator*) const override {}
    void showApplyExpressionDialog(QrealAnimator*) const override {}
    void showDurationSettingsDialog(const QList<DurationRectangle*>&) const override {}
    bool execAnimationToPaint(const AnimationBox*, int&, int&, int&) const override
    {
        // The int references keep the values the caller gave them, so they carry no answer here.
        return false;
    }
    void showSceneSettingsDialog(Canvas*) const override {}
    void displayMessageToUser(const QString&, int) const override {}
    void showStatusMessage(const QString&, int) const override {}
};

#endif // NODIALOGS_H
