/*
 * Keeps the user's settings in plain members and ties each to a key of the settings file through
 * the objects in mSettings. Construction registers these objects and applies their defaults;
 * loading starts again from the defaults and lays the file's lines over them; saving writes every
 * registered setting back. The static getters go through sInstance without a check, so an instance
 * must exist before they are called.
 */
#include "ksettings.h"

#include "exceptions.h"
#include "ksetting.h"
#include "sizesetter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

kSettings* kSettings::sInstance = nullptr;

static QString quoted(const QString& path)
{
    return "\"" + path + "\"";
}

kSettings::kSettings(int cpuThreads, intKB ramKB, GpuVendor gpuVendor)
    : settingsDir(QDir::homePath() + "/.kelo"), cpuThreads(cpuThreads), ramKB(ramKB),
      gpuVendor(gpuVendor)
{
    sInstance = this;
    // Registration comes first, as loadDefaults() works through mSettings and would do nothing on
    // an empty list.
    registerSettings();
    loadDefaults();
    // A size of 24 makes iconsDir the directory icons/24 under settingsDir.
    kSizesUI::widget.add(
        this, [this](int size) { iconsDir = settingsDir + "/icons/" + QString::number(size); });
}

kSettings::~kSettings()
{
    if (sInstance == this)
        sInstance = nullptr;
}

// Binds each key to a member by reference, along with its default. The defaults given here replace
// the initial values in the class as soon as the constructor runs, so a new default has to be set
// here to take effect. A member that is not registered is neither loaded nor saved.
void kSettings::registerSettings()
{
    const auto addInt = [this](const QString& key, int& value, int def) {
        mSettings.push_back(std::make_shared<kIntSetting>(key, value, def));
    };
    // Size factors: a hand-edited file must not make handles or the interface
    // vanish or fill the screen.
    const auto addReal = [this](const QString& key, double& value, double def) {
        // A factor of 0 in the file becomes 0.1, and 50 becomes 10.
        mSettings.push_back(std::make_shared<kQrealSetting>(key, value, def, 0.1, 10));
    };
    const auto addBool = [this](const QString& key, bool& value, bool def) {
        mSettings.push_back(std::make_shared<kBoolSetting>(key, value, def));
    };
    const auto addColor = [this](const QString& key, QColor& value, const QColor& def) {
        mSettings.push_back(std::make_shared<kColorSetting>(key, value, def));
    };
    const auto addString = [this](const QString& key, QString& value, const QString& def) {
        mSettings.push_back(std::make_shared<kStringSetting>(key, value, def));
    };

    // For the thread and memory caps 0 means no cap: their getters then fall back on the machine's
    // own figures.
    addInt("cpuThreadsCap", cpuThreadsCap, 0);
    addInt("ramMBCap", ramMBCap, 0);
    // The task scheduler routes by this value and knows only 0 to 4.
    mSettings.push_back(std::make_shared<kIntSetting>("accPreference", accPreference, 2, 0, 4));
    addBool("pathGpuAcc", pathGpuAcc, true);
    addBool("hddCache", hddCache, true);
    addInt("hddCacheMBCap", hddCacheMBCap, 0);
    addReal("interfaceScaling", interfaceScaling, 1);
    addBool("rtlTextSupport", rtlTextSupport, false);

    addColor("pathNodeColor", pathNodeColor, QColor(170, 240, 255, 255));
    addColor("pathNodeSelectedColor", pathNodeSelectedColor, QColor(0, 200, 255, 255));
    addReal("pathNodeScaling", pathNodeScaling, 1);
    addColor("pathDissolvedNodeColor", pathDissolvedNodeColor, QColor(255, 120, 120, 255));
    addColor("pathDissolvedNodeSelectedColor", pathDissolvedNodeSelectedColor,
             QColor(255, 0, 0, 255));
    addReal("pathDissolvedNodeScaling", pathDissolvedNodeScaling, 1);
    addColor("pathControlColor", pathControlColor, QColor(255, 175, 175, 255));
    addColor("pathControlSelectedColor", pathControlSelectedColor, QColor(255, 0, 0, 255));
    addReal("pathControlScaling", pathControlScaling, 1);

    addBool("timelineAlternateRow", timelineAlternateRow, true);
    addColor("timelineAlternateRowColor", timelineAlternateRowColor, QColor(0, 0, 0, 25));
    addBool("timelineHighlightRow", timelineHighlightRow, false);
    addColor("timelineHighlightRowColor", timelineHighlightRowColor, QColor(255, 0, 0, 15));

    addColor("objectKeyframeColor", objectKeyframeColor, QColor(0, 125, 255, 255));
    addColor("propertyGroupKeyframeColor", propertyGroupKeyframeColor, QColor(0, 255, 0, 255));
    addColor("propertyKeyframeColor", propertyKeyframeColor, QColor(255, 0, 0, 255));
    addColor("selectedKeyframeColor", selectedKeyframeColor, QColor(255, 255, 0, 255));
    addColor("visibilityRangeColor", visibilityRangeColor, QColor(0, 0, 255, 120));
    addColor("selectedVisibilityRangeColor", selectedVisibilityRangeColor,
             QColor(255, 0, 255, 120));
    addColor("animationRangeColor", animationRangeColor, QColor(255, 255, 255, 180));

    addString("gimp", gimp, "gimp");
    addString("mypaint", mypaint, "mypaint");
    addString("krita", krita, "krita");
}

const QString& kSettings::sSettingsDir()
{
    return sInstance->settingsDir;
}

const QString& kSettings::sIconsDir()
{
    return sInstance->iconsDir;
}

int kSettings::sCpuThreadsCapped()
{
    // A positive cap replaces the detected count and is not compared with it: a cap of 16 on a
    // machine with 8 threads gives 16.
    if (sInstance->cpuThreadsCap > 0)
        return sInstance->cpuThreadsCap;
    return sInstance->cpuThreads;
}

intMB kSettings::sRamMBCap()
{
    if (sInstance->ramMBCap > 0)
        return intMB(sInstance->ramMBCap);
    // Without a cap, 80 percent of the memory is allowed. Multiplying before dividing keeps the
    // rounding loss below 1 MB: 1009 gives 807, where dividing first would give 800.
    return intMB(intMB(sInstance->ramKB).value * 8 / 10);
}

QString kSettings::settingsFilePath() const
{
    return settingsDir + "/settings";
}

void kSettings::loadDefaults()
{
    for (const auto& setting : mSettings)
        setting->loadDefault();
}

void kSettings::loadFromFile()
{
    // A key that the file does not mention must end at its default, not at a value left from an
    // earlier load.
    loadDefaults();
    const QString path = settingsFilePath();
    QFile file(path);
    // Having no file is no error: the defaults stay in force.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        RuntimeThrow("Could not open " + quoted(path) + " for reading");

    // Bad lines are gathered instead of thrown at once, so that one of them does not keep the rest
    // from loading.
    QStringList invalidLines;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        const QStringList parts = line.split(':');
        // Blank lines and lines without a colon give a single part and are passed over unreported,
        // unlike an unknown key.
        if (parts.count() != 2)
            continue;
        const QString key = parts.first().trimmed();
        const QString value = parts.last().trimmed();
        bool found = false;
        bool valid = false;
        for (const auto& setting : mSettings) {
            if (setting->key() != key)
                continue;
            found = true;
            // A key that comes twice is applied twice, so the last line that parses wins.
            valid = setting->setValueString(value);
        }
        if (!found || !valid)
            invalidLines << line;
    }
    file.close();

    // The sizes are refreshed once all lines are in, as they may depend on values from the file,
    // and ahead of the throw below, so that this happens even when some lines were bad.
    kSizesUI::font.updateSize();
    kSizesUI::widget.updateSize();

    if (!invalidLines.isEmpty()) {
        // By now the valid lines have taken effect; a caller that catches this can go on, with the
        // rejected settings at their default or last valid value.
        RuntimeThrow("Invalid setting(s) \n" + invalidLines.join('\n') + "\n in " + quoted(path));
    }
}

void kSettings::saveToFile()
{
    const QString path = settingsFilePath();
    // The old file is replaced only once every line has been written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        RuntimeThrow("Could not open " + quoted(path) + " for writing");

    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    for (const auto& setting : mSettings) {
        // The space after the colon is for the reader's eye; loadFromFile() trims it away.
        stream << setting->key() << ": ";
        setting->writeValue(stream);
        stream << '\n';
    }
    // The stream buffers its text, so it has to be pushed into the file before the checks below
    // can tell whether writing worked.
    stream.flush();
    // commit() alone would ignore a failed flush and replace the file with a truncated one
    if (stream.status() != QTextStream::Ok || !file.flush() || !file.commit()) {
        const QString error = file.errorString();
        // Gives up the new content, which leaves the settings file on disk as it was.
        file.cancelWriting();
        RuntimeThrow("Could not write " + quoted(path) + "\n" + error);
    }
}
