/*
 * Keeps the current dialogs instance and gives messages without a duration one of 100 ms per
 * character, so 20 characters last 2 seconds.
 */
#include "dialogsinterface.h"

DialogsInterface* DialogsInterface::sInstance = nullptr;

DialogsInterface::DialogsInterface()
{
    sInstance = this;
}

DialogsInterface::~DialogsInterface()
{
    // A newer instance may have taken over.
    if (sInstance == this)
        sInstance = nullptr;
}

DialogsInterface* DialogsInterface::instance()
{
    return sInstance;
}

void DialogsInterface::displayMessageToUser(const QString& message) const
{
    displayMessageToUser(message, message.length() * 100);
}

void DialogsInterface::showStatusMessage(const QString& message) const
{
    showStatusMessage(message, message.length() * 100);
}
