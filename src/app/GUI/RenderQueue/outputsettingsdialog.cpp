#include "outputsettingsdialog.h"

#include "GUI/Dialogs/resetcancelok.h"
#include "GUI/outermostwidget.h"
#include "GUI/twocolumnlayout.h"
#include "Render/outputreadback.h"
#include "sizesetter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

namespace {

const int kSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 22050, 11025, 8000};
const int kAudioBitratesKbps[] = {24, 32, 48, 64, 128, 160, 192, 320, 384};
constexpr int kLosslessBitrate = 384000;
const char kLosslessText[] = "Loseless";

// Whether the encoder writes the bitrate as asked. An MP3 frame holds only the bitrates of
// its MPEG version, which the sample rate decides: LAME writes the nearest one instead,
// and the file's header then tells another length than its frames.
bool takesBitrate(const AVCodec* codec, const int sampleRate, const int kbps)
{
    // Vorbis refuses to open below its least bitrate
    if (codec->id == AV_CODEC_ID_VORBIS)
        return kbps >= 48;
    if (codec->id != AV_CODEC_ID_MP3)
        return true;
    if (sampleRate >= 32000)
        return kbps >= 32 && kbps <= 320;
    return kbps <= (sampleRate >= 16000 ? 160 : 64);
}

bool muxerTakes(const AVOutputFormat* format, AVCodecID id)
{
    // a negative answer says FFmpeg cannot tell: offered
    return avformat_query_codec(format, id, FF_COMPLIANCE_NORMAL) != 0;
}

bool usableVideo(const AVCodec* codec)
{
    return codec && codec->type == AVMEDIA_TYPE_VIDEO &&
           !(codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) && codec->pix_fmts;
}

bool usableAudio(const AVCodec* codec)
{
    return codec && codec->type == AVMEDIA_TYPE_AUDIO &&
           !(codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) && codec->sample_fmts;
}

// FFmpeg marks most lossless encoders (flac, the pcm ones) on their codec's description only
bool lossless(const AVCodec* codec)
{
    const AVCodecDescriptor* const desc = avcodec_descriptor_get(codec->id);
    return (codec->capabilities & AV_CODEC_CAP_LOSSLESS) ||
           (desc && (desc->props & AV_CODEC_PROP_LOSSLESS) && !(desc->props & AV_CODEC_PROP_LOSSY));
}

QString textOf(const char* text)
{
    return text ? QString(text) : QString();
}

// the remembered entry again when the refill holds it
void selectText(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
}

bool selectData(QComboBox* box, int value)
{
    const int index = box->findData(value);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}

int roundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

// Each container's usual encoders first: the first offered is the default.
QList<FormatCodecs> supportedFormats()
{
    const QList<AVCodecID> noCodecs;
    const QList<AVCodecID> soundCodecs = {AV_CODEC_ID_MP3,    AV_CODEC_ID_AAC,
                                          AV_CODEC_ID_AC3,    AV_CODEC_ID_FLAC,
                                          AV_CODEC_ID_VORBIS, AV_CODEC_ID_WAVPACK};
    const QList<AVCodecID> movieSound = {AV_CODEC_ID_AAC,  AV_CODEC_ID_MP3,    AV_CODEC_ID_AC3,
                                         AV_CODEC_ID_FLAC, AV_CODEC_ID_VORBIS, AV_CODEC_ID_WAVPACK};
    const QList<AVCodecID> oggSound = {AV_CODEC_ID_VORBIS, AV_CODEC_ID_FLAC, AV_CODEC_ID_MP3,
                                       AV_CODEC_ID_AAC,    AV_CODEC_ID_AC3,  AV_CODEC_ID_WAVPACK};
    const QList<AVCodecID> pcm = {
        AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_U8,    AV_CODEC_ID_PCM_S24LE, AV_CODEC_ID_PCM_S32LE,
        AV_CODEC_ID_PCM_S64LE, AV_CODEC_ID_PCM_F32LE, AV_CODEC_ID_PCM_F64LE};
    // AIFF holds big-endian PCM and none of the compressed codecs
    const QList<AVCodecID> bigEndianPcm = {AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_PCM_S24BE,
                                           AV_CODEC_ID_PCM_S32BE, AV_CODEC_ID_PCM_F32BE,
                                           AV_CODEC_ID_PCM_F64BE};
    const QList<AVCodecID> movieCodecs = {AV_CODEC_ID_H264, AV_CODEC_ID_MPEG4,
                                          AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_HEVC};
    return {
        {{AV_CODEC_ID_PNG, AV_CODEC_ID_TIFF, AV_CODEC_ID_MJPEG, AV_CODEC_ID_LJPEG},
         noCodecs,
         "*.jpg"},
        {{AV_CODEC_ID_PNG, AV_CODEC_ID_QTRLE, AV_CODEC_ID_H264}, movieSound, "*.mov"},
        {movieCodecs, movieSound, "*.mp4"},
        {movieCodecs, movieSound, "*.mkv"},
        {movieCodecs + QList<AVCodecID>{AV_CODEC_ID_RAWVIDEO, AV_CODEC_ID_LJPEG}, movieSound,
         "*.avi"},
        {{AV_CODEC_ID_VP8, AV_CODEC_ID_VP9}, {AV_CODEC_ID_VORBIS, AV_CODEC_ID_OPUS}, "*.webm"},
        {noCodecs, soundCodecs, "*.mp3"},
        {noCodecs, {AV_CODEC_ID_FLAC}, "*.flac"},
        {noCodecs, pcm + soundCodecs, "*.wav"},
        {noCodecs, oggSound, "*.ogg"},
        {noCodecs, bigEndianPcm + soundCodecs, "*.aiff"},
    };
}

QComboBox* addRow(TwoColumnLayout* layout, const QString& label, QWidget* parent)
{
    const auto box = new QComboBox(parent);
    layout->addPair(new QLabel(label, parent), box);
    return box;
}

} // namespace

FormatCodecs::FormatCodecs(const QList<AVCodecID>& videoIds, const QList<AVCodecID>& audioIds,
                           const char* pattern)
    : mFormat(av_guess_format(nullptr, pattern, nullptr))
{
    if (!mFormat)
        return;
    for (const AVCodecID id : videoIds) {
        if (muxerTakes(mFormat, id))
            mVideoCodecs << id;
    }
    for (const AVCodecID id : audioIds) {
        if (muxerTakes(mFormat, id))
            mAudioCodecs << id;
    }
}

OutputSettingsDialog::OutputSettingsDialog(const OutputSettings& settings, QWidget* const parent)
    : QDialog(parent), mInitialSettings(settings), mSupportedFormats(supportedFormats())
{
    setWindowTitle("Output Settings");
    gTakeWindowStyleSheet(this);
    const auto main = new QVBoxLayout(this);

    const auto formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel("Format:", this));
    mOutputFormatsComboBox = new QComboBox(this);
    formatRow->addWidget(mOutputFormatsComboBox);
    main->addLayout(formatRow);
    kSizesUI::widget.addSpacing(main);

    mVideoGroupBox = new QGroupBox("Video", this);
    mVideoGroupBox->setCheckable(true);
    const auto videoLayout = new TwoColumnLayout;
    mVideoGroupBox->setLayout(videoLayout);
    mVideoCodecsComboBox = addRow(videoLayout, "Codec:", mVideoGroupBox);
    mPixelFormatsComboBox = addRow(videoLayout, "Pixel format:", mVideoGroupBox);
    mBitrateSpinBox = new QDoubleSpinBox(mVideoGroupBox);
    mBitrateSpinBox->setRange(0.1, 100);
    mBitrateSpinBox->setSuffix(" Mbps");
    videoLayout->addPair(new QLabel("Bitrate:", mVideoGroupBox), mBitrateSpinBox);
    main->addWidget(mVideoGroupBox);

    mAudioGroupBox = new QGroupBox("Audio", this);
    mAudioGroupBox->setCheckable(true);
    const auto audioLayout = new TwoColumnLayout;
    mAudioGroupBox->setLayout(audioLayout);
    mAudioCodecsComboBox = addRow(audioLayout, "Codec:", mAudioGroupBox);
    mSampleRateComboBox = addRow(audioLayout, "Sample rate:", mAudioGroupBox);
    mSampleFormatsComboBox = addRow(audioLayout, "Sample format:", mAudioGroupBox);
    mAudioBitrateComboBox = addRow(audioLayout, "Bitrate:", mAudioGroupBox);
    mAudioChannelLayoutsComboBox = addRow(audioLayout, "Channels:", mAudioGroupBox);
    main->addWidget(mAudioGroupBox);
    kSizesUI::widget.addSpacing(main);

    const auto showAllRow = new QHBoxLayout;
    showAllRow->setAlignment(Qt::AlignRight);
    mShowAllFormatsAndCodecsCheckBox = new QCheckBox(this);
    showAllRow->addWidget(mShowAllFormatsAndCodecsCheckBox);
    showAllRow->addWidget(new QLabel("Show all formats and codecs", this));
    main->addLayout(showAllRow);
    kSizesUI::widget.addSpacing(main);

    gAddResetCancelOk(this, main, [this] { restoreInitialSettings(); });

    connect(mShowAllFormatsAndCodecsCheckBox, &QCheckBox::toggled, this,
            &OutputSettingsDialog::setShowAllFormatsAndCodecs);
    connect(mVideoCodecsComboBox, &QComboBox::currentTextChanged, this,
            &OutputSettingsDialog::updateAvailablePixelFormats);
    connect(mAudioCodecsComboBox, &QComboBox::currentTextChanged, this, [this] {
        updateAvailableSampleFormats();
        updateAvailableSampleRates();
        updateAvailableAudioBitrates();
        updateAvailableAudioChannelLayouts();
    });
    // the bitrates an encoder writes may depend on the rate
    connect(mSampleRateComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OutputSettingsDialog::updateAvailableAudioBitrates);
    updateAvailableOutputFormats();
    restoreInitialSettings();
}

const AVOutputFormat* OutputSettingsDialog::currentFormat() const
{
    const int index = mOutputFormatsComboBox->currentIndex();
    return index >= 0 && index < mOutputFormatsList.count() ? mOutputFormatsList.at(index)
                                                            : nullptr;
}

const AVCodec* OutputSettingsDialog::currentVideoCodec() const
{
    const int index = mVideoCodecsComboBox->currentIndex();
    return index >= 0 && index < mVideoCodecsList.count() ? mVideoCodecsList.at(index) : nullptr;
}

const AVCodec* OutputSettingsDialog::currentAudioCodec() const
{
    const int index = mAudioCodecsComboBox->currentIndex();
    return index >= 0 && index < mAudioCodecsList.count() ? mAudioCodecsList.at(index) : nullptr;
}

void OutputSettingsDialog::updateAvailableOutputFormats()
{
    disconnect(mFormatConnection);
    const QString current = mOutputFormatsComboBox->currentText();
    mOutputFormatsComboBox->clear();
    mOutputFormatsList.clear();
    if (mShowAll) {
        void* state = nullptr;
        while (const AVOutputFormat* const format = av_muxer_iterate(&state))
            mOutputFormatsList << format;
    } else {
        for (const FormatCodecs& supported : qAsConst(mSupportedFormats)) {
            // the combo's index stands for the table's
            if (!supported.mFormat)
                break;
            mOutputFormatsList << supported.mFormat;
        }
    }
    for (const AVOutputFormat* const format : qAsConst(mOutputFormatsList))
        mOutputFormatsComboBox->addItem(textOf(format->long_name));
    selectText(mOutputFormatsComboBox, current);
    mFormatConnection = connect(mOutputFormatsComboBox, &QComboBox::currentTextChanged, this,
                                &OutputSettingsDialog::updateAvailableCodecs);
    updateAvailableCodecs();
}

void OutputSettingsDialog::updateAvailableCodecs()
{
    updateAvailableAudioCodecs();
    updateAvailableVideoCodecs();
    mCodecsFormat = currentFormat();
}

void OutputSettingsDialog::followCodecs(QGroupBox* const group, const QComboBox* const codecs)
{
    const bool any = codecs->count() > 0;
    group->setChecked(any);
    group->setEnabled(any);
}

void OutputSettingsDialog::refillCodecs(const CodecKind& kind)
{
    const AVOutputFormat* const format = currentFormat();
    // another container starts from its own first encoder, as a new job of it does
    const QString current = format == mCodecsFormat ? kind.box->currentText() : QString();
    kind.box->clear();
    kind.list.clear();
    if (!format)
        return;
    // A muxer may take a codec it writes no playable file of: the short lists offer only
    // what plays back. The whole list is FFmpeg's, too long to try each codec at a
    // container's choice; a job of it that would not play back fails at its start.
    const bool tried = !mShowAll;
    const auto offer = [&kind, format, tried](const AVCodec* const codec) {
        if (!kind.usable(codec) || !muxerTakes(format, codec->id) ||
            (tried && !OutputReadBack::sPlaysBack(format, codec)))
            return;
        kind.list << codec;
        kind.box->addItem(textOf(codec->long_name));
    };
    if (mShowAll) {
        void* state = nullptr;
        while (const AVCodec* const codec = av_codec_iterate(&state)) {
            if (av_codec_is_encoder(codec) && kind.usable(codec))
                offer(kind.offered(codec));
        }
    } else {
        // an id this FFmpeg has no encoder for is left out; the ones after it still count
        const int index = mOutputFormatsComboBox->currentIndex();
        for (const AVCodecID id : mSupportedFormats.at(index).*kind.ids)
            offer(avcodec_find_encoder(id));
    }
    selectText(kind.box, current);
    followCodecs(kind.group, kind.box);
}

void OutputSettingsDialog::updateAvailableVideoCodecs()
{
    // every video encoder is offered as itself
    refillCodecs({mVideoCodecsComboBox, mVideoCodecsList, mVideoGroupBox,
                  &FormatCodecs::mVideoCodecs, usableVideo,
                  [](const AVCodec* codec) { return codec; }});
}

void OutputSettingsDialog::updateAvailableAudioCodecs()
{
    // an audio id stands for FFmpeg's preferred encoder of it
    refillCodecs({mAudioCodecsComboBox, mAudioCodecsList, mAudioGroupBox,
                  &FormatCodecs::mAudioCodecs, usableAudio,
                  [](const AVCodec* codec) { return avcodec_find_encoder(codec->id); }});
}

void OutputSettingsDialog::updateAvailablePixelFormats()
{
    const QString current = mPixelFormatsComboBox->currentText();
    mPixelFormatsComboBox->clear();
    mPixelFormatsList.clear();
    const AVCodec* const codec = currentVideoCodec();
    if (!codec || !codec->pix_fmts)
        return;
    for (auto format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; format++)
        mPixelFormatsList << *format;
    // as the short lists' codecs, their pixel formats are those that play back; a choice
    // carried over from another codec stays only where this one takes it
    if (!mShowAll)
        mPixelFormatsList =
            OutputReadBack::sFormatsPlayingBack(currentFormat(), codec, mPixelFormatsList);
    for (const AVPixelFormat format : qAsConst(mPixelFormatsList))
        mPixelFormatsComboBox->addItem(textOf(av_get_pix_fmt_name(format)));
    selectText(mPixelFormatsComboBox, current);
}

void OutputSettingsDialog::updateAvailableSampleFormats()
{
    const QString current = mSampleFormatsComboBox->currentText();
    mSampleFormatsComboBox->clear();
    mSampleFormatsList.clear();
    const AVCodec* const codec = currentAudioCodec();
    if (!codec || !codec->sample_fmts)
        return;
    for (auto format = codec->sample_fmts; *format != AV_SAMPLE_FMT_NONE; format++) {
        mSampleFormatsList << *format;
        mSampleFormatsComboBox->addItem(
            OutputSettings::sSampleFormatNames.value(*format, "unrecognized"));
    }
    selectText(mSampleFormatsComboBox, current);
}

void OutputSettingsDialog::updateAvailableSampleRates()
{
    // the bitrates follow the rate once it is chosen, not each step of the refill
    const QSignalBlocker quiet(mSampleRateComboBox);
    const QVariant current = mSampleRateComboBox->currentData();
    mSampleRateComboBox->clear();
    const AVCodec* const codec = currentAudioCodec();
    if (!codec)
        return;
    QList<int> rates;
    if (codec->supported_samplerates) {
        for (auto rate = codec->supported_samplerates; *rate != 0; rate++)
            rates << *rate;
    } else {
        rates = QList<int>(std::begin(kSampleRates), std::end(kSampleRates));
    }
    for (const int rate : rates) {
        // a render mixes its sound at the output's rate, which the mixer bounds
        if (rate <= OutputSettings::sMaxSampleRate)
            mSampleRateComboBox->addItem(QString::number(rate) + " Hz", rate);
    }
    if (!(current.isValid() && selectData(mSampleRateComboBox, current.toInt())))
        selectData(mSampleRateComboBox, 44100);
}

void OutputSettingsDialog::updateAvailableAudioBitrates()
{
    // the lossless entry is no bitrate a user chose: a lossy encoder starts from its default
    const QVariant current = mAudioBitrateComboBox->currentText() == kLosslessText
                                 ? QVariant()
                                 : mAudioBitrateComboBox->currentData();
    mAudioBitrateComboBox->clear();
    const AVCodec* const codec = currentAudioCodec();
    if (!codec)
        return;
    if (lossless(codec)) {
        mAudioBitrateComboBox->addItem(kLosslessText, kLosslessBitrate);
    } else {
        const int rate = mSampleRateComboBox->currentData().toInt();
        for (const int kbps : kAudioBitratesKbps) {
            if (takesBitrate(codec, rate, kbps))
                mAudioBitrateComboBox->addItem(QString::number(kbps) + " kbps", kbps * 1000);
        }
    }
    if (!(current.isValid() && selectData(mAudioBitrateComboBox, current.toInt())))
        selectData(mAudioBitrateComboBox, 192000);
}

void OutputSettingsDialog::updateAvailableAudioChannelLayouts()
{
    const QString current = mAudioChannelLayoutsComboBox->currentText();
    mAudioChannelLayoutsComboBox->clear();
    mAudioChannelLayoutsList.clear();
    const AVCodec* const codec = currentAudioCodec();
    if (!codec)
        return;
    if (codec->ch_layouts) {
        for (auto layout = codec->ch_layouts; layout->nb_channels != 0; layout++) {
            if (layout->order == AV_CHANNEL_ORDER_NATIVE)
                mAudioChannelLayoutsList << layout->u.mask;
        }
    } else {
        mAudioChannelLayoutsList = {AV_CH_LAYOUT_MONO, AV_CH_LAYOUT_STEREO};
    }
    for (const uint64_t mask : qAsConst(mAudioChannelLayoutsList))
        mAudioChannelLayoutsComboBox->addItem(OutputSettings::sGetChannelLayoutName(mask));
    const int index = mAudioChannelLayoutsComboBox->findText(current);
    selectText(mAudioChannelLayoutsComboBox, index >= 0 ? current : QString("Stereo"));
}

void OutputSettingsDialog::setShowAllFormatsAndCodecs(const bool showAll)
{
    if (showAll == mShowAll)
        return;
    mShowAll = showAll;
    updateAvailableOutputFormats();
}

void OutputSettingsDialog::restoreInitialSettings()
{
    const OutputSettings& i = mInitialSettings;
    if (i.outputFormat)
        selectText(mOutputFormatsComboBox, textOf(i.outputFormat->long_name));
    else if (mOutputFormatsComboBox->count() > 0)
        mOutputFormatsComboBox->setCurrentIndex(0);
    if (i.videoCodec)
        selectText(mVideoCodecsComboBox, textOf(i.videoCodec->long_name));
    else if (mVideoCodecsComboBox->count() > 0)
        mVideoCodecsComboBox->setCurrentIndex(0);
    if (i.videoPixelFormat != AV_PIX_FMT_NONE)
        selectText(mPixelFormatsComboBox, textOf(av_get_pix_fmt_name(i.videoPixelFormat)));
    else if (mPixelFormatsComboBox->count() > 0)
        mPixelFormatsComboBox->setCurrentIndex(0);
    mBitrateSpinBox->setValue(i.videoBitrate > 0 ? i.videoBitrate / 1000000.0 : 9);
    // a record of no format is a new one: its streams follow the container, video on
    const bool fresh = !i.outputFormat;
    mVideoGroupBox->setChecked(mVideoCodecsComboBox->count() > 0 && (fresh || i.videoEnabled));

    if (i.audioCodec)
        selectText(mAudioCodecsComboBox, textOf(i.audioCodec->long_name));
    else if (mAudioCodecsComboBox->count() > 0)
        mAudioCodecsComboBox->setCurrentIndex(0);
    if (OutputSettings::sSampleFormatNames.contains(i.audioSampleFormat))
        selectText(mSampleFormatsComboBox,
                   OutputSettings::sSampleFormatNames.value(i.audioSampleFormat));
    else if (mSampleFormatsComboBox->count() > 0)
        mSampleFormatsComboBox->setCurrentIndex(0);
    if (!selectData(mSampleRateComboBox, i.audioSampleRate) &&
        !selectData(mSampleRateComboBox, 48000) && !selectData(mSampleRateComboBox, 44100))
        mSampleRateComboBox->setCurrentIndex(mSampleRateComboBox->count() - 1);
    if (!selectData(mAudioBitrateComboBox, i.audioBitrate) &&
        !selectData(mAudioBitrateComboBox, 192000))
        mAudioBitrateComboBox->setCurrentIndex(mAudioBitrateComboBox->count() - 1);
    const QString layout = OutputSettings::sGetChannelLayoutName(i.audioChannelsLayout);
    const int layoutIndex =
        i.audioChannelsLayout != 0 ? mAudioChannelLayoutsComboBox->findText(layout) : -1;
    if (layoutIndex >= 0)
        mAudioChannelLayoutsComboBox->setCurrentIndex(layoutIndex);
    else if (mAudioChannelLayoutsComboBox->findText("Stereo") >= 0)
        selectText(mAudioChannelLayoutsComboBox, "Stereo");
    else if (mAudioChannelLayoutsComboBox->count() > 0)
        mAudioChannelLayoutsComboBox->setCurrentIndex(0);
    mAudioGroupBox->setChecked(mAudioCodecsComboBox->count() > 0 && (fresh || i.audioEnabled));
}

OutputSettings OutputSettingsDialog::getSettings() const
{
    OutputSettings s;
    s.outputFormat = currentFormat();
    s.videoEnabled = mVideoGroupBox->isChecked();
    s.videoCodec = currentVideoCodec();
    const int pixelIndex = mPixelFormatsComboBox->currentIndex();
    s.videoPixelFormat = pixelIndex >= 0 && pixelIndex < mPixelFormatsList.count()
                             ? mPixelFormatsList.at(pixelIndex)
                             : AV_PIX_FMT_NONE;
    s.videoBitrate = roundHalfUp(mBitrateSpinBox->value() * 1000000);
    s.audioEnabled = mAudioGroupBox->isChecked();
    s.audioCodec = currentAudioCodec();
    const int sampleIndex = mSampleFormatsComboBox->currentIndex();
    s.audioSampleFormat = sampleIndex >= 0 && sampleIndex < mSampleFormatsList.count()
                              ? mSampleFormatsList.at(sampleIndex)
                              : AV_SAMPLE_FMT_NONE;
    s.audioSampleRate =
        mSampleRateComboBox->count() > 0 ? mSampleRateComboBox->currentData().toInt() : 0;
    s.audioBitrate =
        mAudioBitrateComboBox->count() > 0 ? mAudioBitrateComboBox->currentData().toInt() : 0;
    const int layoutIndex = mAudioChannelLayoutsComboBox->currentIndex();
    s.audioChannelsLayout = layoutIndex >= 0 && layoutIndex < mAudioChannelLayoutsList.count()
                                ? mAudioChannelLayoutsList.at(layoutIndex)
                                : 0;
    return s;
}
