/*
 * Each getter names a settings field and a default, and read looks up the settings object at each
 * call, so a changed value shows the next time a getter is called.
 */
#include "pathsettings.h"

#include "Private/ksettings.h"

namespace {

// T is deduced from both arguments, so the fallback must have exactly the field's type: 1 in place
// of 1. for a scaling would not compile.
template <class T> T read(T kSettings::*member, const T& fallback)
{
    const auto settings = kSettings::sInstance;
    return settings ? settings->*member : fallback;
}

} // namespace

QColor PathSettings::nodeColor()
{
    return read(&kSettings::pathNodeColor, QColor(170, 240, 255));
}

QColor PathSettings::nodeSelectedColor()
{
    return read(&kSettings::pathNodeSelectedColor, QColor(0, 200, 255));
}

double PathSettings::nodeScaling()
{
    return read(&kSettings::pathNodeScaling, 1.);
}

QColor PathSettings::dissolvedNodeColor()
{
    return read(&kSettings::pathDissolvedNodeColor, QColor(255, 120, 120));
}

QColor PathSettings::dissolvedNodeSelectedColor()
{
    return read(&kSettings::pathDissolvedNodeSelectedColor, QColor(255, 0, 0));
}

double PathSettings::dissolvedNodeScaling()
{
    return read(&kSettings::pathDissolvedNodeScaling, 1.);
}

QColor PathSettings::controlColor()
{
    return read(&kSettings::pathControlColor, QColor(255, 175, 175));
}

QColor PathSettings::controlSelectedColor()
{
    return read(&kSettings::pathControlSelectedColor, QColor(255, 0, 0));
}

double PathSettings::controlScaling()
{
    return read(&kSettings::pathControlScaling, 1.);
}
