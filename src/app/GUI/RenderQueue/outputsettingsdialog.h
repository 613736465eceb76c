#ifndef OUTPUTSETTINGSDIALOG_H
#define OUTPUTSETTINGSDIALOG_H

#include "Render/outputsettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;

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
// with their usual encoders, or every muxer and encoder.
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

private:
    void updateAvailableOutputFormats();
    void updateAvailableCodecs();
    void updateAvailableVideoCodecs();
    void updateAvailableAudioCodecs();
    void updateAvailablePixelFormats();
    void updateAvailableSampleFormats();
    void updateAvailableSampleRates();
    void updateAvailableAudioBitrates();
    void updateAvailableAudioChannelLayouts();
    // what the refill of one stream's encoders works on
    struct CodecKind
    {
        QComboBox* box;
        QList<const AVCodec*>& list;
        QGroupBox* group;
        QList<AVCodecID> FormatCodecs::*ids;
        bool (*usable)(const AVCodec*);
        const AVCodec* (*offered)(const AVCodec*);
    };
    void refillCodecs(const CodecKind& kind);
    const AVOutputFormat* currentFormat() const;
    const AVCodec* currentVideoCodec() const;
    const AVCodec* currentAudioCodec() const;
    // the group is on when its codec list has entries and off, and disabled, when not
    static void followCodecs(QGroupBox* group, const QComboBox* codecs);

    const OutputSettings mInitialSettings;
    QList<FormatCodecs> mSupportedFormats;
    bool mShowAll = false;
    QList<const AVOutputFormat*> mOutputFormatsList;
    QList<const AVCodec*> mVideoCodecsList;
    QList<AVPixelFormat> mPixelFormatsList;
    QList<const AVCodec*> mAudioCodecsList;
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
};

#endif // OUTPUTSETTINGSDIALOG_H
