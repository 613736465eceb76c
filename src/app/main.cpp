#include "glhelpers.h"
#include "processobjects.h"

#include <QApplication>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    gSetupDefaultSurfaceFormat();
    QApplication app(argc, argv);
    app.setStyleSheet("QStatusBar::item { border: 0; }");
    std::setlocale(LC_NUMERIC, "C");

    ProcessObjects objects;
    std::puts("kelo: the core is set up; its windows come next.");
    return 0;
}
