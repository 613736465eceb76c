#include "startup.h"
#ifdef KELO_TCMALLOC
#include "tcmallocallocator.h"
#endif

int main(int argc, char** argv)
{
    StartupHooks hooks;
#ifdef KELO_TCMALLOC
    hooks.applicationBuilt = [](QApplication&) { gInstallTcmallocAllocator(); };
#endif
    return gRunKelo(argc, argv, hooks);
}
