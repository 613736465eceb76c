/*
 * Checks the dialog that asks for a new name. One test builds it directly and types into its
 * field; the other opens it through sRenameBox, finds it among the application's top-level widgets
 * and clicks its button from code. The tests run no event loop of their own, so the result must be
 * there as soon as the click returns.
 */
#include "propertynamedialog.h"

#include "core/Boxes/testbox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Compares the whole button text and gives null when none matches, so a caller that clicks the
// result at once relies on the text being exact.
QPushButton* buttonOf(QDialog* dialog, const QString& text)
{
    for (QPushButton* const button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// the rename dialogs shown without blocking
QList<PropertyNameDialog*> openDialogs()
{
    QList<PropertyNameDialog*> dialogs;
    for (QWidget* const widget : QApplication::topLevelWidgets()) {
        if (const auto dialog = qobject_cast<PropertyNameDialog*>(widget);
            dialog && dialog->isVisible())
            dialogs << dialog;
    }
    return dialogs;
}

TEST(PropertyNameDialog, OkFollowsTheValidityOfTheName)
{
    PropertyNameDialog dialog("2nd layer", nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Rename 2nd layer");
    QPushButton* const ok = buttonOf(&dialog, "Ok");
    const auto error = dialog.findChild<QLabel*>("errorLabel");
    ASSERT_TRUE(ok && error && buttonOf(&dialog, "Cancel"));
    // The name the dialog opens with is refused from the start, before anything is typed.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(error->text().isEmpty());

    dialog.findChild<QLineEdit*>()->setText("layer2");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(error->text().isEmpty());
    EXPECT_EQ(dialog.name(), "layer2");
}

TEST(PropertyNameDialog, RenameAsksWithoutBlockingAndSkipsAGoneBox)
{
    // openDialogs searches the whole application, so a dialog left open elsewhere would upset the
    // counts below.
    ASSERT_TRUE(openDialogs().isEmpty());
    auto box = SelfRef::sCreate<TestBox>("first");
    PropertyNameDialog::sRenameBox(box.get(), nullptr);
    ASSERT_EQ(openDialogs().count(), 1);
    PropertyNameDialog* dialog = openDialogs().first();
    dialog->findChild<QLineEdit*>()->setText("renamed");
    buttonOf(dialog, "Ok")->click();
    EXPECT_EQ(box->prp_getName(), "renamed");
    EXPECT_TRUE(openDialogs().isEmpty());

    PropertyNameDialog::sRenameBox(box.get(), nullptr);
    ASSERT_EQ(openDialogs().count(), 1);
    dialog = openDialogs().first();
    // Drops the test's reference while the dialog is still open; the click must then just close
    // the dialog.
    box.reset();
    dialog->findChild<QLineEdit*>()->setText("late");
    // would rename a destroyed box
    buttonOf(dialog, "Ok")->click();
    EXPECT_TRUE(openDialogs().isEmpty());
}

} // namespace
