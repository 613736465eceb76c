/*
 * Points the process-wide settings at a temporary folder for the lifetime of one object; the
 * destructor puts back the folder that the constructor found.
 */
#include "benchsettings.h"

#include "Private/ksettings.h"

#include <memory>

namespace {
std::unique_ptr<kSettings> gSettings;
} // namespace

benchutil::BenchSettings::BenchSettings()
{
    if (!kSettings::sInstance)
        gSettings = std::make_unique<kSettings>(1, intKB(0), GpuVendor::unrecognized);
    mPrevious = kSettings::sInstance->settingsDir;
    kSettings::sInstance->settingsDir = mDir.path();
}

benchutil::BenchSettings::~BenchSettings()
{
    kSettings::sInstance->settingsDir = mPrevious;
}
