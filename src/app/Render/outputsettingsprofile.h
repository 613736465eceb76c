#ifndef OUTPUTSETTINGSPROFILE_H
#define OUTPUTSETTINGSPROFILE_H

#include "outputsettings.h"
#include "smartPointers/selfref.h"

#include <QList>

// A named, saved OutputSettings: one ".kProf" text file per profile in the settings folder.
// The process-wide list holds the only strong references; jobs follow a profile weakly.
class OutputSettingsProfile : public SelfRef
{
    Q_OBJECT
public:
    OutputSettingsProfile() = default;

    const QString& getName() const { return mName; }
    void setName(const QString& name) { mName = name; }
    const QString& getPath() const { return mPath; }
    const OutputSettings& getSettings() const { return mSettings; }
    void setSettings(const OutputSettings& settings);

    // Throws, leaving the file that was there, when the name cannot be a file's or the
    // file cannot be written.
    void save();
    // Throws on an unreadable file or line, or a value out of range (a sample rate or a
    // channel count beyond the mixer's, a name FFmpeg cannot take whole, an encoder of
    // another kind than its stream's); what earlier lines set stays set.
    void load(const QString& path);
    void removeFile();

    // where a profile of that name is saved
    static QString sPathForName(const QString& name);
    static OutputSettingsProfile* sGetByName(const QString& name);
    // Fills the list from the profile folder, once per process.
    static void sLoadProfiles();

    static QList<qsptr<OutputSettingsProfile>> sOutputProfiles;

signals:
    void changed();

private:
    void setValue(const QString& key, const QString& value, const QString& line);

    QString mPath;
    QString mName = "Untitled";
    OutputSettings mSettings;
};

#endif // OUTPUTSETTINGSPROFILE_H
