/*
 * Checks which object DialogsInterface::instance() returns as implementations come and go, and how
 * long a message lasts when the caller gives no time. MessageDialogs records the text and time
 * that reach its overrides.
 */
#include "dialogsinterface.h"
#include "nodialogs.h"

#include <gtest/gtest.h>

namespace {

struct MessageDialogs : NoDialogs
{
    mutable QList<QPair<QString, int>> messages;
    mutable QList<QPair<QString, int>> statuses;

    void displayMessageToUser(const QString& text, int ms) const override
    {
        messages << qMakePair(text, ms);
    }
    void showStatusMessage(const QString& text, int ms) const override
    {
        statuses << qMakePair(text, ms);
    }
};

TEST(DialogsInterface, NewestLiveImplementationIsTheInstance)
{
    EXPECT_EQ(DialogsInterface::instance(), nullptr);
    {
        MessageDialogs first;
        EXPECT_EQ(DialogsInterface::instance(), &first);
        {
            MessageDialogs second;
            EXPECT_EQ(DialogsInterface::instance(), &second);
        }
        // a destroyed instance is never handed out
        EXPECT_EQ(DialogsInterface::instance(), nullptr);
    }
    EXPECT_EQ(DialogsInterface::instance(), nullptr);
}

TEST(DialogsInterface, MessagesLastATenthOfASecondPerCharacter)
{
    MessageDialogs dialogs;
    // The one-argument calls need the base type: the overrides in MessageDialogs take ms without a
    // default and hide the base's functions of those names.
    const DialogsInterface* const base = &dialogs;
    base->displayMessageToUser("Saved");
    base->showStatusMessage(QString::fromUtf8("\u00e9t\u00e9 \U0001F600"));
    EXPECT_EQ(dialogs.messages, (QList<QPair<QString, int>>{{"Saved", 500}}));
    // counted in UTF-16 units: the emoji is two
    ASSERT_EQ(dialogs.statuses.count(), 1);
    // Three letters, a space and two units for the emoji make 6, at 100 ms each.
    EXPECT_EQ(dialogs.statuses.first().second, 600);
}

} // namespace
