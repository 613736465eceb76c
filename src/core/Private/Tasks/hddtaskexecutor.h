#ifndef HDDTASKEXECUTOR_H
#define HDDTASKEXECUTOR_H

#include "kindtaskexecutor.h"

// The single disk thread: file reads and writes, temporary files, encoding steps.
class HddTaskExecutor : public KindTaskExecutor<HddTaskExecutor>
{
};

#endif // HDDTASKEXECUTOR_H
