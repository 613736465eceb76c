/*
 * Controller of the disk worker, which is running once construction ends.
 */
#ifndef HDDEXECCONTROLLER_H
#define HDDEXECCONTROLLER_H

#include "execcontroller.h"

class HddExecController : public ExecController
{
public:
    HddExecController(QObject* const parent);
};

#endif // HDDEXECCONTROLLER_H
