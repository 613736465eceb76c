#include "processobjects.h"

#include "Private/Tasks/taskscheduler.h"
#include "actions.h"
#include "document.h"

ProcessObjects::ProcessObjects(int cpuThreads)
    : mScheduler(cpuThreads > 0 ? std::make_unique<TaskScheduler>(cpuThreads)
                                : std::make_unique<TaskScheduler>()),
      mDocument(std::make_unique<Document>(*mScheduler)),
      mActions(std::make_unique<Actions>(*mDocument))
{
}

ProcessObjects::~ProcessObjects()
{
    mActions.reset();
    mDocument.reset();
    mScheduler.reset();
}
