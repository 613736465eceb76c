/*
 * Holds an editor and an output quality and puts one of them in force according to renderMode.
 * Both setters end in one private step, which signals only a real change.
 */
#include "kfiltersettings.h"

kFilterSettings* kFilterSettings::sInstance = nullptr;

kFilterSettings::kFilterSettings()
{
    sInstance = this;
}

kFilterSettings::~kFilterSettings()
{
    // Another instance may have taken the pointer since; it is left alone then.
    if (sInstance == this)
        sInstance = nullptr;
}

void kFilterSettings::setKeloRenderFilter(kFilterQuality quality)
{
    if (quality == editorRenderFilter)
        return;
    editorRenderFilter = quality;
    // In output mode the new editor quality is just stored.
    setCurrentRenderFilter(renderMode ? outputRenderFilter : quality);
}

void kFilterSettings::setOutputRenderFilter(kFilterQuality quality)
{
    if (quality == outputRenderFilter)
        return;
    outputRenderFilter = quality;
    setCurrentRenderFilter(renderMode ? quality : editorRenderFilter);
}

void kFilterSettings::setCurrentRenderFilter(kFilterQuality quality)
{
    if (quality == currentRenderFilter)
        return;
    currentRenderFilter = quality;
    emit renderFilterChanged(quality);
}
