#include "processobjects.h"

#include "Private/Tasks/taskscheduler.h"
#include "actions.h"
#include "document.h"
#include "effectsloader.h"

ProcessObjects::ProcessObjects(int cpuThreads)
    : mScheduler(cpuThreads > 0 ? std::make_unique<TaskScheduler>(cpuThreads)
                                : std::make_unique<TaskScheduler>()),
      mDocument(std::make_unique<Document>(*mScheduler)),
      mActions(std::make_unique<Actions>(*mDocument)),
      mEffectsLoader(std::make_unique<EffectsLoader>())
{
}

ProcessObjects::~ProcessObjects()
{
    mEffectsLoader.reset();
    mActions.reset();
    mDocument.reset();
    mScheduler.reset();
}

void ProcessObjects::initializeGpu()
{
    mEffectsLoader->initializeGpu();
    mScheduler->initializeGpu();
}
