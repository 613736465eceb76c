#ifndef DEFERREDREPORTS_H
#define DEFERREDREPORTS_H

#include "Private/Tasks/simpletask.h"
#include "support/kelotest.h"

#include <QStringList>

// The texts of the messages shown so far, those deferred to the event loop included.
inline QStringList deferredReports()
{
    SimpleTask::sProcessAll();
    QStringList texts;
    for (const auto& message : kelotest::shownMessages())
        texts << message.text;
    return texts;
}

#endif // DEFERREDREPORTS_H
