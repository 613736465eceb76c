#ifndef OUTPUTSETTINGSDIALOG_H
#define OUTPUTSETTINGSDIALOG_H

#include "Render/outputsettings.h"
#include "settlingentries.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QTimer;

// A container and the encoders FFmpeg offers for it, among a list of candidates.
struct FormatCodecs
{
    FormatCodecs(const QList<AVCodecID>& videoIds, const QList<AVCodecID>& audioIds,
                 const char* pattern);

    const AVOutputFormat* mFormat = nullptr;
    QList<AVCodecID> mVideoCodecs;
    QList<AVCodecID> mAudioCodecs;
};

// Edits an OutputSettings record with what FFmpeg offers: a short list of common file types
// with their usual encoders, or every muxer and encoder. Opened on a record it shows that
// record, in the whole lists where the short ones do not hold it. The short lists offer what
// plays back and every list the sound the encoder takes: the lists show at once, and their
// entries settle as the checks in the background answer (SettlingEntries).
class OutputSettingsDialog : public QDialog
{
public:
    OutputSettingsDialog(const OutputSettings& settings, QWidget* parent = nullptr);

    OutputSettings getSettings() const;

    void restoreInitialSettings();
    void setShowAllFormatsAndCodecs(bool showAll);

    QComboBox* formatsBox() const { return mOutputFormatsComboBox; }
    QComboBox* videoCodecsBox() const { return mVideoCodecsComboBox; }
    QComboBox* pixelFormatsBox() const { return mPixelFormatsComboBox; }
    QDoubleSpinBox* videoBitrateBox() const { return mBitrateSpinBox; }
    QComboBox* audioCodecsBox() const { return mAudioCodecsComboBox; }
    QComboBox* sampleRatesBox() const { return mSampleRateComboBox; }
    QComboBox* sampleFormatsBox() const { return mSampleFormatsComboBox; }
    QComboBox* audioBitratesBox() const { return mAudioBitrateComboBox; }
    QComboBox* channelLayoutsBox() const { return mAudioChannelLayoutsComboBox; }
    QGroupBox* videoGroup() const { return mVideoGroupBox; }
    QGroupBox* audioGroup() const { return mAudioGroupBox; }
    QCheckBox* showAllBox() const { return mShowAllFormatsAndCodecsCheckBox; }
    // no entry is greyed waiting for its check
    bool settled() const;

private:
    void updateAvailableOutputFormats();
    void updateAvailableCodecs();
    void updateAvailableVideoCodecs();
    void updateAvailableAudioCodecs();
    void updateAvailablePixelFormats();
    void updateAvailableSampleFormats();
    void updateAvailableSampleRates();
    // the bitrate chosen before stays where the encoder takes it; else, when the codec
    // changed, its default, and when the rate or layout did, the nearest it takes
    void updateAvailableAudioBitrates(bool codecChanged);
    void updateAvailableAudioChannelLayouts();
    // what the refill of one stream's encoders works on
    struct CodecKind
    {
        QComboBox* box;
        SettlingEntries& entries;
        QGroupBox* group;
        QList<AVCodecID> FormatCodecs::*ids;
        bool (*usable)(const AVCodec*);
        // the refills of what follows the encoder
        void (OutputSettingsDialog::*followers)();
    };
    void refillCodecs(const CodecKind& kind);
    void fillCodecs(const CodecKind& kind);
    void updateAvailableAudioChoices();
    const AVOutputFormat* currentFormat() const;
    const AVCodec* currentVideoCodec() const;
    const AVCodec* currentAudioCodec() const;
    uint64_t currentChannelLayout() const;
    // the group is on when its codec list has entries and off, and disabled, when not
    static void followCodecs(QGroupBox* group, const QComboBox* codecs);
    // whether the short lists hold the record's container and encoders
    bool shortListsHold(const OutputSettings& settings) const;
    // the refused entries that stay: those the record holds, where the rest is the record's
    bool recordsVideoCodec(const QVariant& codec) const;
    bool recordsPixelFormat(const QVariant& format) const;
    bool recordsAudioCodec(const QVariant& codec) const;
    bool recordsSampleRate(const QVariant& rate) const;
    bool recordsAudioBitrate(const QVariant& bitrate) const;
    void startSettling();
    void settleEntries();

    const OutputSettings mInitialSettings;
    QList<FormatCodecs> mSupportedFormats;
    bool mShowAll = false;
    QList<const AVOutputFormat*> mOutputFormatsList;
    QList<AVSampleFormat> mSampleFormatsList;
    QList<uint64_t> mAudioChannelLayoutsList;

    QComboBox* mOutputFormatsComboBox;
    QGroupBox* mVideoGroupBox;
    QComboBox* mVideoCodecsComboBox;
    QComboBox* mPixelFormatsComboBox;
    QDoubleSpinBox* mBitrateSpinBox;
    QGroupBox* mAudioGroupBox;
    QComboBox* mAudioCodecsComboBox;
    QComboBox* mSampleRateComboBox;
    QComboBox* mSampleFormatsComboBox;
    QComboBox* mAudioBitrateComboBox;
    QComboBox* mAudioChannelLayoutsComboBox;
    QCheckBox* mShowAllFormatsAndCodecsCheckBox;
    QMetaObject::Connection mFormatConnection;
    // the container the codec lists were last filled for
    const AVOutputFormat* mCodecsFormat = nullptr;

    // the entries that checks answer, each entry's data what it stands for: the encoder, the
    // pixel format, the rate, the bitrate
    SettlingEntries mVideoCodecEntries;
    SettlingEntries mPixelFormatEntries;
    SettlingEntries mAudioCodecEntries;
    SettlingEntries mSampleRateEntries;
    SettlingEntries mAudioBitrateEntries;
    // looks at the checks while entries wait for them
    QTimer* mSettleTimer;
};

#endif // OUTPUTSETTINGSDIALOG_H
