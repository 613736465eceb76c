/*
 * Tests two services of the dialogs interface: choosing between shader files of the same name,
 * with a hook acting as the user, and showing messages that disappear by themselves. The labels
 * are found among the application's top-level widgets.
 */
#include "GUI/Dialogs/dialogsinterfaceimpl.h"
#include "GUI/Dialogs/shaderchoicedialog.h"
#include "GUI/elidedbutton.h"
#include "ShaderEffects/shadereffectcreator.h"
#include "ShaderEffects/shadereffectprogram.h"
#include "modalhooks.h"
#include "support/qtprinters.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<ShaderEffectCreator> candidate(const QString& grePath)
{
    return std::make_shared<ShaderEffectCreator>("Blur", grePath,
                                                 QList<std::shared_ptr<ShaderPropertyCreator>>(),
                                                 "", std::unique_ptr<ShaderEffectProgram>());
}

// The cast is unchecked, so the registered instance must be a DialogsInterfaceImpl.
DialogsInterfaceImpl& dialogs()
{
    return *static_cast<DialogsInterfaceImpl*>(DialogsInterface::instance());
}

TEST(DialogsInterfaceImpl, ShaderChoiceAnswersTheChosenCandidateOrNone)
{
    const QList<std::shared_ptr<ShaderEffectCreator>> candidates = {
        candidate("/opt/shaders/blur.gre"), candidate(QDir::homePath() + "/mine/blur.gre")};
    QStringList shown;
    // A negative index makes the hook reject the dialog. The hook captures it by reference, so
    // changing it later steers the next run.
    int choose = -1;
    const auto old = ModalHooks::sSetDialogHook([&](QDialog* const dialog) {
        shown.clear();
        const auto buttons = dialog->findChildren<ElidedButton*>();
        for (const auto button : buttons)
            shown << button->fullText();
        if (choose < 0)
            return int(QDialog::Rejected);
        // The buttons are expected in the order of the candidates. The click itself finishes the
        // dialog, so result() is read only afterwards.
        QTest::mouseClick(buttons.at(choose), Qt::LeftButton);
        return dialog->result();
    });
    const auto restore = qScopeGuard([&]() { ModalHooks::sSetDialogHook(old); });

    EXPECT_EQ(dialogs().execShaderChoice("Blur", candidates), nullptr);
    // A path below the home directory is shortened to start with a tilde; others are shown in
    // full.
    EXPECT_EQ(shown, QStringList({"/opt/shaders/blur.gre", "~/mine/blur.gre"}));
    choose = 1;
    EXPECT_EQ(dialogs().execShaderChoice("Blur", candidates), candidates.at(1));
}

TEST(DialogsInterfaceImpl, TwoMessagesShowTwoLabelsEachGoneAfterItsDelay)
{
    const auto labels = []() {
        int count = 0;
        for (const auto widget : QApplication::topLevelWidgets())
            count += widget->objectName() == "messageLabel" && widget->isVisible();
        return count;
    };
    dialogs().displayMessageToUser("first", 50);
    // The longer delay leaves a stretch of about 350 ms with just one label, long enough for the
    // polling below to see it.
    dialogs().displayMessageToUser("second", 400);
    EXPECT_EQ(labels(), 2);
    // qWaitFor processes events while it waits, which lets the timers run.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return labels() == 1; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return labels() == 0; }, 2000));
}

} // namespace
