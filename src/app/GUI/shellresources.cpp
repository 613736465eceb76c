#include "shellresources.h"

#include <QtGlobal>

// outside any namespace, as Q_INIT_RESOURCE requires
static void initShellResources()
{
    Q_INIT_RESOURCE(shellresources);
}

void gInitShellResources()
{
    static const bool done = (initShellResources(), true);
    Q_UNUSED(done)
}
