#include "ktask.h"

void kTask::queTask()
{
    const auto state = getState();
    if(state == QUED || state == PROCESSING) return;
    setState(QUED);
    afterQued();
    queTaskNow();
}

void kTask::aboutToProcess(const Hardware hardware)
{
    setState(PROCESSING);
    beforeProcessing(hardware);
}
