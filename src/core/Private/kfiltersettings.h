#ifndef KFILTERSETTINGS_H
#define KFILTERSETTINGS_H

#include "Graphics/kfilterquality.h"

#include <QObject>

// The process-wide image filter qualities: the one render data take when
// they are built, and the one the scene view shows its frame with.
class kFilterSettings : public QObject
{
    Q_OBJECT
public:
    kFilterSettings();
    ~kFilterSettings() override;

    static kFilterSettings* sInstance;

    void setKeloRenderFilter(kFilterQuality quality);
    void setOutputRenderFilter(kFilterQuality quality);

    kFilterQuality editorRenderFilter = kFilterQuality::high;
    kFilterQuality outputRenderFilter = kFilterQuality::high;
    // 0 the editor quality is in force, anything else the output quality.
    int renderMode = 0;
    kFilterQuality currentRenderFilter = kFilterQuality::high;

    // The scene view picks its display quality itself while this is on.
    bool smartDisplay = true;
    kFilterQuality displayFilter = kFilterQuality::none;
signals:
    void renderFilterChanged(kFilterQuality quality);

private:
    void setCurrentRenderFilter(kFilterQuality quality);
};

#endif // KFILTERSETTINGS_H
