#ifndef KCPUTASK_H
#define KCPUTASK_H

#include "ktask.h"

// A task that runs on the CPU worker threads only.
class kCpuTask : public kTask
{
protected:
    void queTaskNow() override;

public:
    HardwareSupport hardwareSupport() const override { return HardwareSupport::cpuOnly; }
    void processGpu(QOpenGLFunctions_3_3_Core* const gl, SwitchableContext& context) override
    {
        Q_UNUSED(gl)
        Q_UNUSED(context)
    }
};

#endif // KCPUTASK_H
