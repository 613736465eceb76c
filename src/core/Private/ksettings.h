#ifndef KSETTINGS_H
#define KSETTINGS_H

#include "memorysizes.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class kSetting;

enum class GpuVendor
{
    intel,
    amd,
    nvidia,
    unrecognized
};

// The user's application settings, read and written as the text file
// "settings" in the settings directory, one "key: value" line per setting.
// Built once by the application; other code reads the members through sInstance.
class kSettings : public QObject
{
    Q_OBJECT
public:
    kSettings(int cpuThreads, intKB ramKB, GpuVendor gpuVendor);
    ~kSettings() override;

    static kSettings* sInstance;
    static kSettings* instance() { return sInstance; }

    static const QString& sSettingsDir();
    static const QString& sIconsDir();
    static int sCpuThreadsCapped();
    static intMB sRamMBCap();

    void loadDefaults();
    void loadFromFile();
    void saveToFile();

    // The settings file, settingsDir followed by "/settings".
    QString settingsFilePath() const;

    QString settingsDir;

    int cpuThreads;
    int cpuThreadsCap = 0;

    intKB ramKB;
    int ramMBCap = 0;

    GpuVendor gpuVendor;

    int accPreference = 2;

    bool pathGpuAcc = true;
    bool hddCache = true;
    int hddCacheMBCap = 0;

    double interfaceScaling = 1;

    bool rtlTextSupport = false;

    double pathNodeScaling = 1;
    QColor pathNodeColor = QColor(170, 240, 255);
    QColor pathNodeSelectedColor = QColor(0, 200, 255);

    double pathDissolvedNodeScaling = 1;
    QColor pathDissolvedNodeColor = QColor(255, 120, 120);
    QColor pathDissolvedNodeSelectedColor = QColor(255, 0, 0);

    double pathControlScaling = 1;
    QColor pathControlColor = QColor(255, 175, 175);
    QColor pathControlSelectedColor = QColor(255, 0, 0);

    bool timelineAlternateRow = true;
    QColor timelineAlternateRowColor = QColor(0, 0, 0, 25);
    bool timelineHighlightRow = false;
    QColor timelineHighlightRowColor = QColor(255, 0, 0, 15);

    QColor objectKeyframeColor = QColor(0, 125, 255);
    QColor propertyGroupKeyframeColor = QColor(0, 255, 0);
    QColor propertyKeyframeColor = QColor(255, 0, 0);
    QColor selectedKeyframeColor = QColor(255, 255, 0);
    QColor visibilityRangeColor = QColor(0, 0, 255, 120);
    QColor selectedVisibilityRangeColor = QColor(255, 0, 255, 120);
    QColor animationRangeColor = QColor(255, 255, 255, 180);

    QString gimp = "gimp";
    QString mypaint = "mypaint";
    QString krita = "krita";

    QString iconsDir;
signals:
    void settingsChanged();

private:
    void registerSettings();

    // In file order. Owned by the instance: the settings point into its members.
    std::vector<std::shared_ptr<kSetting>> mSettings;
};

#endif // KSETTINGS_H
