/*
 * Registers the SVG preview factory and, when KELO_TCMALLOC is defined, a hook installing the
 * allocator, before gRunKelo runs the program and gives the exit code.
 */
#include "GUI/Dialogs/exportsvgdialog.h"
#include "GUI/Dialogs/svgpreview.h"
#include "startup.h"
#ifdef KELO_TCMALLOC
#include "tcmallocallocator.h"
#endif

int main(int argc, char** argv)
{
    ExportSvgDialog::sSetPreviewFactory(
        [](QWidget* const parent) { return SvgPreview::sCreate(parent); });
    StartupHooks hooks;
#ifdef KELO_TCMALLOC
    hooks.applicationBuilt = [](QApplication&) { gInstallTcmallocAllocator(); };
#endif
    return gRunKelo(argc, argv, hooks);
}
