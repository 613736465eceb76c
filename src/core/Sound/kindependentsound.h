#ifndef KINDEPENDENTSOUND_H
#define KINDEPENDENTSOUND_H

#include "FileCacheHandlers/filehandlerobjref.h"
#include "ksoundobjectbase.h"
#include "soundfilehandler.h"

// A sound made from an audio file: what importing one makes and what projects restore. Its
// rectangle follows the file's duration and the stretch.
class kIndependentSound : public kSoundObjectBase
{
    Q_OBJECT
public:
    kIndependentSound();
    ~kIndependentSound() override;

    bool SWT_shouldBeVisible(const SWT_RulesCollection& rules, bool parentSatisfies,
                             bool parentMainTarget) const override;
    kIndependentSound* tokIndependentSound() override { return this; }
    int klVersionNeeded() const override;
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void prp_readProperty_impl(kReadStream& src) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;
    void updateDurationRectLength() override;

    // the sound takes the file's complete base name
    void setFilePath(const QString& path);
    // as reading a project does: the name stays
    void setFilePathNoRename(const QString& path);
    QString getFilePath() const { return mFileHandler.path(); }
    SoundFileHandler* getFileHandler() const { return mFileHandler.fileHandler(); }

private:
    void fileHandlerConnector(ConnContext& conns, SoundFileHandler* handler);
    void fileHandlerAfterAssigned(SoundFileHandler* handler);

    FileHandlerObjRef<SoundFileHandler> mFileHandler;
};

// The sound of an imported file; fails with the file's own error when it is no audio,
// leaving no handler behind that was not there before.
qsptr<kBoxOrSound> createIndependentSoundForPath(const QString& path);

#endif // KINDEPENDENTSOUND_H
