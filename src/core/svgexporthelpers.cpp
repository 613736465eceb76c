#include "svgexporthelpers.h"

QString SvgExportHelpers::ptrToStr(const void* ptr)
{
    return "0x" + QString::number(reinterpret_cast<quintptr>(ptr), 16).rightJustified(16, '0');
}

void SvgExportHelpers::assignLoop(QDomElement& animation, const bool loop)
{
    if (loop)
        animation.setAttribute("repeatCount", "indefinite");
    else
        animation.setAttribute("fill", "freeze");
}
