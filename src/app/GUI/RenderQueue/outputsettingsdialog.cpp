/*
 * Lets the user edit one set of output settings for a render: container, video codec and pixel
 * format, audio codec and its choices. A choice flows downwards: the container refills the codec
 * lists, a codec refills what hangs on it, and the channel layout and sample rate refill what
 * comes after them. Most entries carry a question answered in the background, and a timer polls
 * the answers until no list waits. The settings given at the start are kept unchanged, both for
 * the reset and to tell whether an entry is the recorded choice. The result is read straight from
 * the widgets, so a refill has to run from the container down or a later step would look in a
 * stale list.
 */
#include "outputsettingsdialog.h"

#include "GUI/Dialogs/resetcancelok.h"
#include "GUI/outermostwidget.h"
#include "GUI/twocolumnlayout.h"
#include "Render/audioencoderprobe.h"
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
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

namespace {

// Used for an encoder that lists no rates of its own; sampleRates() still drops those above the
// mixer's bound.
const int kSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 22050, 11025, 8000};
// In kbps, while entries and settings hold bits per second: 128 here becomes 128000 in
// audioBitrates().
const int kAudioBitratesKbps[] = {24, 32, 48, 64, 128, 160, 192, 320, 384};
// The same number as the 384 kbps entry of a lossy encoder, so an entry's data alone can't tell
// the two apart.
constexpr int kLosslessBitrate = 384000;
// Both the label and the mark of the lossless entry: updateAvailableAudioBitrates() compares the
// box's text with it.
const char kLosslessText[] = "Loseless";

bool muxerTakes(const AVOutputFormat* format, AVCodecID id)
{
    // a negative answer says FFmpeg cannot tell: offered
    return avformat_query_codec(format, id, FF_COMPLIANCE_NORMAL) != 0;
}

// Takes null, so a failed encoder lookup can be passed straight in. An encoder that lists no pixel
// formats is left out, as the pixel format box is filled from that list.
bool usableVideo(const AVCodec* codec)
{
    return codec && codec->type == AVMEDIA_TYPE_VIDEO &&
           !(codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) && codec->pix_fmts;
}

// The sound counterpart: the sample format box is filled from sample_fmts, so an encoder without
// them is left out.
bool usableAudio(const AVCodec* codec)
{
    return codec && codec->type == AVMEDIA_TYPE_AUDIO &&
           !(codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) && codec->sample_fmts;
}

// FFmpeg may give no long name for a codec or muxer, and no name for a pixel format; the entry's
// text is then empty.
QString textOf(const char* text)
{
    return text ? QString(text) : QString();
}

// the remembered entry again when the refill holds it
void selectText(QComboBox* box, const QString& text)
{
    // A text that isn't found gives -1, and the box keeps the entry it has.
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// an encoder as an entry's data
QVariant codecData(const AVCodec* codec)
{
    // Stored as a plain integer, so findData() compares encoders by address and two that share a
    // name stay distinct.
    return QVariant::fromValue(quintptr(codec));
}

// An empty box gives an invalid variant, which reads as 0 and so comes back as a null encoder.
const AVCodec* codecOf(const QVariant& data)
{
    return reinterpret_cast<const AVCodec*>(data.value<quintptr>());
}

using State = SettlingEntries::State;
using Answer = SettlingEntries::Answer;

// An entry for a stream the read-back check finds playing back, the check begun now.
SettlingEntries::Ask playsBack(const AVOutputFormat* format, const AVCodec* codec,
                               const AVPixelFormat pixelFormat = AV_PIX_FMT_NONE)
{
    // The check starts when the entry is offered, not when it is first asked. The returned
    // function shares ownership, so the check outlives this call and copies of the function look
    // at the same one.
    const std::shared_ptr<const OutputReadBack::Check> check =
        OutputReadBack::sStart(format, codec, pixelFormat);
    return [check]() -> Answer {
        if (!check->done())
            return {check->overdue() ? State::overdue : State::pending,
                    OutputReadBack::sTimedOutText()};
        // An empty problem means the stream played back; otherwise the text goes along with the
        // state as the reason.
        const QString problem = check->problem();
        if (problem.isEmpty())
            return {State::taken, QString()};
        // A check that failed because of the machine says nothing about the codec, so it is kept
        // apart from a refusal.
        return {check->machineFailed() ? State::unchecked : State::refused, problem};
    };
}

// An entry for what the sound encoder takes: a rate at which it takes some bitrate of the list,
// or a bitrate at the rate.
SettlingEntries::Ask encoderTakes(const AVCodec* codec, const uint64_t layout, const int rate,
                                  const QList<int>& bitrates)
{
    // Everything is captured by value, since the question is asked again from the timer long after
    // the refill's locals are gone. One accepted bitrate is enough for taken; refused needs an
    // answer for each bitrate. With 24000 refused and 32000 unanswered the result is pending, and
    // it turns to taken once 32000 is accepted.
    return [codec, layout, rate, bitrates]() -> Answer {
        QString refusal;
        bool unknown = false;
        for (const int bitrate : bitrates) {
            // Three cases in one value: no optional means no answer yet, an empty string means
            // accepted, and other text is the refusal.
            const std::optional<QString> known = AudioEncoderProbe::sKnownProblem(
                AudioEncoderProbe::sListed(codec, layout, rate, bitrate));
            if (known && known->isEmpty())
                return {State::taken, QString()};
            unknown = unknown || !known;
            // The first refusal in list order is the one reported, so the text doesn't change as
            // later answers come in.
            if (known && refusal.isEmpty())
                refusal = *known;
        }
        // An empty bitrate list would end here as refused with no text, so callers pass at least
        // one.
        if (!unknown)
            return {State::refused, refusal};
        return {AudioEncoderProbe::sOverdue(codec, layout) ? State::overdue : State::pending,
                OutputReadBack::sTimedOutText()};
    };
}

// the bitrates offered for the encoder, in bits per second
QList<int> audioBitrates(const AVCodec* codec)
{
    // A lossless encoder has no bitrate to choose, yet the list must not be empty, as
    // encoderTakes() needs one to ask about.
    if (AudioEncoderProbe::sLossless(codec))
        return {kLosslessBitrate};
    QList<int> bitrates;
    for (const int kbps : kAudioBitratesKbps)
        bitrates << kbps * 1000;
    return bitrates;
}

// the rates offered for the encoder: its own, or the usual ones; those the mixer takes
QList<int> sampleRates(const AVCodec* codec)
{
    // May come out empty when each of the encoder's own rates lies above the bound; the rate box
    // then has no entry and the bitrates are offered unasked.
    QList<int> rates;
    if (codec->supported_samplerates) {
        // FFmpeg ends this list with a 0.
        for (auto rate = codec->supported_samplerates; *rate != 0; rate++)
            rates << *rate;
    } else {
        rates = QList<int>(std::begin(kSampleRates), std::end(kSampleRates));
    }
    // a render mixes its sound at the output's rate, which the mixer bounds
    rates.erase(
        std::remove_if(rates.begin(), rates.end(),
                       [](const int rate) { return rate > OutputSettings::sMaxSampleRate; }),
        rates.end());
    return rates;
}

// Lets a search result be passed on unchecked: setCurrentIndex(-1) would clear the selection,
// while here a miss leaves it alone.
void selectIndex(QComboBox* box, const int index)
{
    if (index >= 0)
        box->setCurrentIndex(index);
}

// Reports whether the value was found and leaves the box alone if not, so that several values can
// be tried in a chain.
bool selectData(QComboBox* box, int value)
{
    const int index = box->findData(value);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}

// A plain cast would cut the fraction off, losing one when a product falls just short of a whole
// number. 1234.5 gives 1235, and a half below zero goes up as well: -1.5 gives -1.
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
    // The position of a row matters beyond its order on screen: with the short lists shown,
    // fillCodecs() takes the combo's index as the index in this table. Index 5, for example, is
    // the WebM row and offers VP8 and VP9.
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

// Hands back the box it was given, so a caller can create one, place it and keep the pointer in a
// single statement.
QComboBox* addRow(TwoColumnLayout* layout, const QString& label, QComboBox* box, QWidget* parent)
{
    layout->addPair(new QLabel(label, parent), box);
    return box;
}

} // namespace

// The muxer is guessed from the pattern's extension. When this FFmpeg has none for it, mFormat
// stays null and both lists stay empty. Ids the muxer takes keep their given order, on which the
// default codec depends.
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

// The entry lists are built on the combo boxes, so the class has to declare the boxes ahead of
// them: members are initialised in declaration order, whatever the order written here.
OutputSettingsDialog::OutputSettingsDialog(const OutputSettings& settings, QWidget* const parent)
    : QDialog(parent), mInitialSettings(settings), mSupportedFormats(supportedFormats()),
      mVideoCodecsComboBox(new QComboBox(this)), mPixelFormatsComboBox(new QComboBox(this)),
      mAudioCodecsComboBox(new QComboBox(this)), mSampleRateComboBox(new QComboBox(this)),
      mAudioBitrateComboBox(new QComboBox(this)),
      mVideoCodecEntries(mVideoCodecsComboBox,
                         [this](const QVariant& codec) { return recordsVideoCodec(codec); }),
      mPixelFormatEntries(mPixelFormatsComboBox,
                          [this](const QVariant& format) { return recordsPixelFormat(format); }),
      mAudioCodecEntries(mAudioCodecsComboBox,
                         [this](const QVariant& codec) { return recordsAudioCodec(codec); }),
      mSampleRateEntries(mSampleRateComboBox,
                         [this](const QVariant& rate) { return recordsSampleRate(rate); }),
      mAudioBitrateEntries(
          mAudioBitrateComboBox,
          [this](const QVariant& bitrate) { return recordsAudioBitrate(bitrate); }),
      mSettleTimer(new QTimer(this))
{
    setWindowTitle("Output Settings");
    gTakeWindowStyleSheet(this);
    // Nearness means something for rates and bitrates only; the other lists hold encoder addresses
    // or enum values, where a close number is no close choice.
    mSampleRateEntries.chooseNearestByData(true);
    mAudioBitrateEntries.chooseNearestByData(true);
    // Polls every 30 ms, but only between a refill and the moment no list waits any longer.
    mSettleTimer->setInterval(30);
    connect(mSettleTimer, &QTimer::timeout, this, &OutputSettingsDialog::settleEntries);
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
    addRow(videoLayout, "Codec:", mVideoCodecsComboBox, mVideoGroupBox);
    addRow(videoLayout, "Pixel format:", mPixelFormatsComboBox, mVideoGroupBox);
    mBitrateSpinBox = new QDoubleSpinBox(mVideoGroupBox);
    // In Mbps, so the result lies between 100000 and 100000000 bits per second and fits an int.
    // The box clamps what it is given: a recorded 50000 shows as 0.1 and is read back as 100000.
    mBitrateSpinBox->setRange(0.1, 100);
    mBitrateSpinBox->setSuffix(" Mbps");
    videoLayout->addPair(new QLabel("Bitrate:", mVideoGroupBox), mBitrateSpinBox);
    main->addWidget(mVideoGroupBox);

    mAudioGroupBox = new QGroupBox("Audio", this);
    mAudioGroupBox->setCheckable(true);
    const auto audioLayout = new TwoColumnLayout;
    mAudioGroupBox->setLayout(audioLayout);
    addRow(audioLayout, "Codec:", mAudioCodecsComboBox, mAudioGroupBox);
    addRow(audioLayout, "Sample rate:", mSampleRateComboBox, mAudioGroupBox);
    mSampleFormatsComboBox = addRow(audioLayout, "Sample format:", new QComboBox, mAudioGroupBox);
    addRow(audioLayout, "Bitrate:", mAudioBitrateComboBox, mAudioGroupBox);
    mAudioChannelLayoutsComboBox = addRow(audioLayout, "Channels:", new QComboBox, mAudioGroupBox);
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
    // by index: two encoders, or two muxers, may share a name
    connect(mVideoCodecsComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OutputSettingsDialog::updateAvailablePixelFormats);
    connect(mAudioCodecsComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OutputSettingsDialog::updateAvailableAudioChoices);
    // The rate refill blocks its box's signals, so the connection below doesn't fire for it and
    // the bitrates have to be refilled here by hand.
    connect(mAudioChannelLayoutsComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] {
                updateAvailableSampleRates();
                updateAvailableAudioBitrates(false);
            });
    // False says the encoder is the same, so the user's bitrate stays the target under the new
    // rate.
    connect(mSampleRateComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { updateAvailableAudioBitrates(false); });
    // Comes after all boxes, groups and connections exist, because this one call fills the lists
    // of both streams. The recorded choices can be looked up only once the lists are full.
    updateAvailableOutputFormats();
    restoreInitialSettings();
}

// The list runs parallel to the combo, entry for entry. Null when nothing is selected.
const AVOutputFormat* OutputSettingsDialog::currentFormat() const
{
    const int index = mOutputFormatsComboBox->currentIndex();
    return index >= 0 && index < mOutputFormatsList.count() ? mOutputFormatsList.at(index)
                                                            : nullptr;
}

const AVCodec* OutputSettingsDialog::currentVideoCodec() const
{
    return codecOf(mVideoCodecsComboBox->currentData());
}

const AVCodec* OutputSettingsDialog::currentAudioCodec() const
{
    return codecOf(mAudioCodecsComboBox->currentData());
}

// 0 stands for no layout, as it does in the settings themselves.
uint64_t OutputSettingsDialog::currentChannelLayout() const
{
    const int index = mAudioChannelLayoutsComboBox->currentIndex();
    return index >= 0 && index < mAudioChannelLayoutsList.count()
               ? mAudioChannelLayoutsList.at(index)
               : 0;
}

// Sample formats and channel layouts are absent here because they come straight from the encoder
// and are not asked about.
bool OutputSettingsDialog::settled() const
{
    return !mVideoCodecEntries.pending() && !mPixelFormatEntries.pending() &&
           !mAudioCodecEntries.pending() && !mSampleRateEntries.pending() &&
           !mAudioBitrateEntries.pending();
}

void OutputSettingsDialog::startSettling()
{
    // Starting a running timer again would restart its interval, so refills in quick succession
    // would keep putting the next poll off.
    if (!mSettleTimer->isActive())
        mSettleTimer->start();
}

void OutputSettingsDialog::settleEntries()
{
    // a refill that an entry's leaving starts begins its own settling
    bool waiting = false;
    // Each list comes before those that depend on it. When a codec leaves and its followers are
    // refilled, their new entries are counted later in this same pass; otherwise the timer could
    // be stopped while they still wait.
    for (SettlingEntries* const entries :
         {&mVideoCodecEntries, &mPixelFormatEntries, &mAudioCodecEntries, &mSampleRateEntries,
          &mAudioBitrateEntries})
        waiting = entries->settle() || waiting;
    // Only a list that has run empty changes its group. Calling this on each poll would tick a
    // stream again that the user had turned off.
    if (mVideoCodecsComboBox->count() == 0)
        followCodecs(mVideoGroupBox, mVideoCodecsComboBox);
    if (mAudioCodecsComboBox->count() == 0)
        followCodecs(mAudioGroupBox, mAudioCodecsComboBox);
    if (!waiting)
        mSettleTimer->stop();
}

// The same encoder in another container is not the recorded choice, as whether it plays back
// depends on the container.
bool OutputSettingsDialog::recordsVideoCodec(const QVariant& codec) const
{
    return currentFormat() == mInitialSettings.outputFormat &&
           codecOf(codec) == mInitialSettings.videoCodec;
}

// A pixel format counts as recorded only under the recorded codec and container; the same format
// under another codec is a different choice.
bool OutputSettingsDialog::recordsPixelFormat(const QVariant& format) const
{
    return currentFormat() == mInitialSettings.outputFormat &&
           currentVideoCodec() == mInitialSettings.videoCodec &&
           format.toInt() == mInitialSettings.videoPixelFormat;
}

bool OutputSettingsDialog::recordsAudioCodec(const QVariant& codec) const
{
    return currentFormat() == mInitialSettings.outputFormat &&
           codecOf(codec) == mInitialSettings.audioCodec;
}

// The container is not compared: the encoder is asked about rate, bitrate and layout, and none of
// these answers depends on the muxer.
bool OutputSettingsDialog::recordsSampleRate(const QVariant& rate) const
{
    return currentAudioCodec() == mInitialSettings.audioCodec &&
           currentChannelLayout() == mInitialSettings.audioChannelsLayout &&
           rate.toInt() == mInitialSettings.audioSampleRate;
}

// Looks at the rate chosen now, so the recorded bitrate counts only while the recorded rate is
// selected too.
bool OutputSettingsDialog::recordsAudioBitrate(const QVariant& bitrate) const
{
    return recordsSampleRate(mSampleRateComboBox->currentData()) &&
           bitrate.toInt() == mInitialSettings.audioBitrate;
}

void OutputSettingsDialog::updateAvailableOutputFormats()
{
    // Clearing the box and adding the first item both signal an index change, and each would
    // refill the codecs from a half-built list. On the first call the connection is empty and this
    // does nothing.
    disconnect(mFormatConnection);
    // Read before the clear. If the new list lacks this muxer, the first entry stays selected.
    const AVOutputFormat* const current = currentFormat();
    mOutputFormatsComboBox->clear();
    mOutputFormatsList.clear();
    if (mShowAll) {
        void* state = nullptr;
        // The iterator begins from a null state and returns null after the last muxer.
        while (const AVOutputFormat* const format = av_muxer_iterate(&state))
            mOutputFormatsList << format;
    } else {
        for (const FormatCodecs& supported : qAsConst(mSupportedFormats)) {
            // the combo's index stands for the table's
            if (!supported.mFormat)
                break;
            // A row without a muxer ends the list instead of being skipped. Were the WebM row at
            // index 5 skipped, MP3 would move up to index 5 and fillCodecs() would offer it WebM's
            // codecs.
            mOutputFormatsList << supported.mFormat;
        }
    }
    for (const AVOutputFormat* const format : qAsConst(mOutputFormatsList))
        mOutputFormatsComboBox->addItem(textOf(format->long_name));
    // by the muxer itself: two may share a name
    selectIndex(mOutputFormatsComboBox, mOutputFormatsList.indexOf(current));
    mFormatConnection =
        connect(mOutputFormatsComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &OutputSettingsDialog::updateAvailableCodecs);
    // Needed even when the same muxer is selected again, as the set of codecs offered differs
    // between the short and the whole lists.
    updateAvailableCodecs();
}

void OutputSettingsDialog::updateAvailableCodecs()
{
    updateAvailableAudioCodecs();
    updateAvailableVideoCodecs();
    // Set last: fillCodecs() compares it with the current container to see whether that changed.
    // Set any earlier, a new container would pass for the old one and keep its codec.
    mCodecsFormat = currentFormat();
}

// A refill that finds a codec ticks the group, even one the user had unticked.
// restoreInitialSettings() therefore sets the ticks after it has chosen the container.
void OutputSettingsDialog::followCodecs(QGroupBox* const group, const QComboBox* const codecs)
{
    const bool any = codecs->count() > 0;
    group->setChecked(any);
    group->setEnabled(any);
}

// The followers are called by hand even if the same codec ends up chosen: the blocked box tells
// nobody, and pixel formats have to be checked anew for another container.
void OutputSettingsDialog::refillCodecs(const CodecKind& kind)
{
    {
        // what follows the codec follows it once it is chosen
        const QSignalBlocker quiet(kind.box);
        fillCodecs(kind);
    }
    (this->*kind.followers)();
}

void OutputSettingsDialog::fillCodecs(const CodecKind& kind)
{
    const AVOutputFormat* const format = currentFormat();
    // another container starts from its own first encoder, as a new job of it does
    const AVCodec* const current =
        format == mCodecsFormat ? codecOf(kind.box->currentData()) : nullptr;
    // By now the encoder to remember has been read; after the clear it would be lost.
    kind.box->clear();
    kind.entries.clear();
    if (!format)
        return;
    // A muxer may take a codec it writes no playable file of: the short lists offer only
    // what plays back, as their checks answer. The whole list is FFmpeg's, too long to try
    // each codec at a container's choice; a job of it that would not play back fails at its
    // start.
    const bool tried = !mShowAll;
    // The usable test comes first because it turns null away, before the codec's id is read. An
    // empty question marks an entry with nothing to check.
    const auto offer = [&kind, format, tried](const AVCodec* const codec) {
        if (!kind.usable(codec) || !muxerTakes(format, codec->id))
            return;
        kind.entries.offer(textOf(codec->long_name), codecData(codec),
                           tried ? playsBack(format, codec) : SettlingEntries::Ask());
    };
    if (mShowAll) {
        // each encoder as itself, those that share a codec too
        void* state = nullptr;
        while (const AVCodec* const codec = av_codec_iterate(&state)) {
            // The iterator yields decoders as well.
            if (av_codec_is_encoder(codec))
                offer(codec);
        }
    } else {
        // an id this FFmpeg has no encoder for is left out; the ones after it still count
        const int index = mOutputFormatsComboBox->currentIndex();
        // The index is in range because a container is selected, and the short list holds the
        // table's rows in order. The member pointer picks the row's video or audio ids.
        for (const AVCodecID id : mSupportedFormats.at(index).*kind.ids)
            offer(avcodec_find_encoder(id));
    }
    // With nothing to remember this looks for address 0, which no entry carries, so the first
    // usable entry is taken.
    const int remembered = kind.box->findData(codecData(current));
    selectIndex(kind.box, remembered >= 0 ? remembered : kind.entries.firstUsable());
    followCodecs(kind.group, kind.box);
    startSettling();
}

void OutputSettingsDialog::updateAvailableVideoCodecs()
{
    refillCodecs({mVideoCodecsComboBox, mVideoCodecEntries, mVideoGroupBox,
                  &FormatCodecs::mVideoCodecs, usableVideo,
                  &OutputSettingsDialog::updateAvailablePixelFormats});
}

void OutputSettingsDialog::updateAvailableAudioCodecs()
{
    refillCodecs({mAudioCodecsComboBox, mAudioCodecEntries, mAudioGroupBox,
                  &FormatCodecs::mAudioCodecs, usableAudio,
                  &OutputSettingsDialog::updateAvailableAudioChoices});
}

void OutputSettingsDialog::updateAvailableAudioChoices()
{
    // the rates and bitrates the encoder takes depend on the layout
    updateAvailableSampleFormats();
    // Fills the layouts with their box's signals blocked, so the rates and bitrates are refilled
    // by the next two calls, once each.
    updateAvailableAudioChannelLayouts();
    updateAvailableSampleRates();
    // True drops a bitrate the new encoder can't use in favour of the usual one, instead of
    // looking for a neighbour of it.
    updateAvailableAudioBitrates(true);
}

void OutputSettingsDialog::updateAvailablePixelFormats()
{
    const QVariant current = mPixelFormatsComboBox->currentData();
    mPixelFormatsComboBox->clear();
    mPixelFormatEntries.clear();
    // Without a codec the box stays empty, and getSettings() then gives AV_PIX_FMT_NONE.
    const AVCodec* const codec = currentVideoCodec();
    if (!codec || !codec->pix_fmts)
        return;
    // as the short lists' codecs, their pixel formats are those that play back; a choice
    // carried over from another codec stays only where this one takes it
    const AVOutputFormat* const format = currentFormat();
    for (auto pixel = codec->pix_fmts; *pixel != AV_PIX_FMT_NONE; pixel++) {
        mPixelFormatEntries.offer(textOf(av_get_pix_fmt_name(*pixel)), int(*pixel),
                                  mShowAll ? SettlingEntries::Ask()
                                           : playsBack(format, codec, *pixel));
    }
    // Before the first fill there is no entry to remember and the variant is invalid.
    const int remembered = current.isValid() ? mPixelFormatsComboBox->findData(current) : -1;
    selectIndex(mPixelFormatsComboBox,
                remembered >= 0 ? remembered : mPixelFormatEntries.firstUsable());
    startSettling();
}

void OutputSettingsDialog::updateAvailableSampleFormats()
{
    // Remembered by name, so the choice carries over to another encoder that lists the same
    // format.
    const QString current = mSampleFormatsComboBox->currentText();
    mSampleFormatsComboBox->clear();
    mSampleFormatsList.clear();
    const AVCodec* const codec = currentAudioCodec();
    if (!codec || !codec->sample_fmts)
        return;
    for (auto format = codec->sample_fmts; *format != AV_SAMPLE_FMT_NONE; format++) {
        // Kept parallel to the box, as the real format can't be had back from a text such as
        // "unrecognized".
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
    mSampleRateEntries.clear();
    const AVCodec* const codec = currentAudioCodec();
    if (!codec)
        return;
    const QList<int> rates = sampleRates(codec);
    const QList<int> bitrates = audioBitrates(codec);
    const uint64_t layout = currentChannelLayout();
    // what the encoder takes is asked in the background, each rate and bitrate once a run
    AudioEncoderProbe::sStartAnswering(codec, layout, rates, bitrates);
    for (const int rate : rates) {
        mSampleRateEntries.offer(QString::number(rate) + " Hz", rate,
                                 encoderTakes(codec, layout, rate, bitrates));
    }
    // The choice before comes first, then 44100, then the first usable entry. An encoder that
    // lists only 48000 and 24000, met with 44100 chosen, goes to the last of these.
    const int remembered = current.isValid() ? mSampleRateComboBox->findData(current) : -1;
    const int usual = mSampleRateComboBox->findData(44100);
    selectIndex(mSampleRateComboBox, remembered >= 0 ? remembered
                                     : usual >= 0    ? usual
                                                     : mSampleRateEntries.firstUsable());
    startSettling();
}

void OutputSettingsDialog::updateAvailableAudioBitrates(const bool codecChanged)
{
    // the lossless entry is no bitrate a user chose: a lossy encoder starts from its default
    const QVariant current = mAudioBitrateComboBox->currentText() == kLosslessText
                                 ? QVariant()
                                 : mAudioBitrateComboBox->currentData();
    mAudioBitrateComboBox->clear();
    mAudioBitrateEntries.clear();
    const AVCodec* const codec = currentAudioCodec();
    if (!codec)
        return;
    // An empty rate box reads as 0.
    const int rate = mSampleRateComboBox->currentData().toInt();
    const uint64_t layout = currentChannelLayout();
    const bool lossless = AudioEncoderProbe::sLossless(codec);
    for (const int bitrate : audioBitrates(codec)) {
        const QString text = lossless ? kLosslessText : QString::number(bitrate / 1000) + " kbps";
        // without a rate there is nothing to ask
        mAudioBitrateEntries.offer(text, bitrate,
                                   rate > 0 ? encoderTakes(codec, layout, rate, {bitrate})
                                            : SettlingEntries::Ask());
    }
    // Say 320000 was chosen. If its entry is there and usable, it stays the target. If not, the
    // target is still 320000 after a change of rate or layout, but 192000 after a change of
    // encoder.
    const int kept = current.isValid() ? mAudioBitrateComboBox->findData(current) : -1;
    const bool keep = kept >= 0 && mAudioBitrateEntries.usable(kept);
    constexpr int kUsual = 192000;
    const int target = keep || (current.isValid() && !codecChanged) ? current.toInt() : kUsual;
    // For a lossless encoder the target hardly matters, as there is one entry to land on.
    selectIndex(mAudioBitrateComboBox, mAudioBitrateEntries.nearestByData(target));
    startSettling();
}

void OutputSettingsDialog::updateAvailableAudioChannelLayouts()
{
    // the rates and bitrates follow the layout once it is chosen
    const QSignalBlocker quiet(mAudioChannelLayoutsComboBox);
    // Remembered by name and looked up again below, since the index may mean another layout for
    // the next encoder.
    const QString current = mAudioChannelLayoutsComboBox->currentText();
    mAudioChannelLayoutsComboBox->clear();
    mAudioChannelLayoutsList.clear();
    const AVCodec* const codec = currentAudioCodec();
    if (!codec)
        return;
    if (codec->ch_layouts) {
        // The list ends with a layout of zero channels.
        for (auto layout = codec->ch_layouts; layout->nb_channels != 0; layout++) {
            // The settings hold a layout as a channel mask, and only a native-order layout is
            // fully described by one.
            if (layout->order == AV_CHANNEL_ORDER_NATIVE)
                mAudioChannelLayoutsList << layout->u.mask;
        }
    } else {
        // An encoder that lists no layouts is offered mono and stereo.
        mAudioChannelLayoutsList = {AV_CH_LAYOUT_MONO, AV_CH_LAYOUT_STEREO};
    }
    for (const uint64_t mask : qAsConst(mAudioChannelLayoutsList))
        mAudioChannelLayoutsComboBox->addItem(OutputSettings::sGetChannelLayoutName(mask));
    // Falls back to stereo, and where the encoder has no stereo either, the first entry stays
    // selected.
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

// Tells whether the short lists can show a record at all. No container counts as held, since a new
// record starts from the first entry.
bool OutputSettingsDialog::shortListsHold(const OutputSettings& s) const
{
    if (!s.outputFormat)
        return true;
    for (const FormatCodecs& supported : mSupportedFormats) {
        // The short list on screen ends at the same row, so a container further down isn't in it.
        if (!supported.mFormat)
            return false;
        if (supported.mFormat != s.outputFormat)
            continue;
        // a codec stands in the short lists as FFmpeg's encoder of its id
        const auto holds = [](const QList<AVCodecID>& ids, const AVCodec* codec) {
            // No codec fits any list. For a record that names one of several encoders of the same
            // id, only the one FFmpeg finds first for that id counts as held.
            return !codec || (ids.contains(codec->id) && avcodec_find_encoder(codec->id) == codec);
        };
        return holds(supported.mVideoCodecs, s.videoCodec) &&
               holds(supported.mAudioCodecs, s.audioCodec);
    }
    return false;
}

void OutputSettingsDialog::restoreInitialSettings()
{
    const OutputSettings& i = mInitialSettings;
    // Must come before the lookups below: ticking the box refills the lists at once through its
    // signal. It is only ticked here, never cleared, so a reset leaves the whole lists on screen.
    if (!mShowAll && !shortListsHold(i))
        mShowAllFormatsAndCodecsCheckBox->setChecked(true);
    // A record without a container takes the first one. Selecting it refills the codecs by signal
    // if the index changes.
    const int format = i.outputFormat ? mOutputFormatsList.indexOf(i.outputFormat) : 0;
    selectIndex(mOutputFormatsComboBox, format);
    // No codec in the record means the first entry; one that isn't in the box leaves the selection
    // as the refill made it.
    const auto selectCodec = [](QComboBox* box, const AVCodec* codec) {
        selectIndex(box, codec ? box->findData(codecData(codec)) : 0);
    };
    // Ahead of the pixel format, because a change of codec refills that box and would undo the
    // choice.
    selectCodec(mVideoCodecsComboBox, i.videoCodec);
    selectIndex(mPixelFormatsComboBox,
                i.videoPixelFormat != AV_PIX_FMT_NONE
                    ? mPixelFormatsComboBox->findData(int(i.videoPixelFormat))
                    : 0);
    // The record is in bits per second: 8000000 shows as 8. Zero or less means no bitrate was
    // recorded, and the box starts at 9.
    mBitrateSpinBox->setValue(i.videoBitrate > 0 ? i.videoBitrate / 1000000.0 : 9);
    // a record of no format is a new one: its streams follow the container, video on
    const bool fresh = !i.outputFormat;
    mVideoGroupBox->setChecked(mVideoCodecsComboBox->count() > 0 && (fresh || i.videoEnabled));

    // May refill sample formats, layouts, rates and bitrates, so it precedes them all.
    selectCodec(mAudioCodecsComboBox, i.audioCodec);
    if (OutputSettings::sSampleFormatNames.contains(i.audioSampleFormat))
        selectText(mSampleFormatsComboBox,
                   OutputSettings::sSampleFormatNames.value(i.audioSampleFormat));
    else if (mSampleFormatsComboBox->count() > 0)
        mSampleFormatsComboBox->setCurrentIndex(0);
    // the layout first: the rates and bitrates offered depend on it
    const QString layout = OutputSettings::sGetChannelLayoutName(i.audioChannelsLayout);
    // A layout of 0 is not looked up, and the choice goes to stereo, or to the first entry where
    // there is none.
    const int layoutIndex =
        i.audioChannelsLayout != 0 ? mAudioChannelLayoutsComboBox->findText(layout) : -1;
    if (layoutIndex >= 0)
        mAudioChannelLayoutsComboBox->setCurrentIndex(layoutIndex);
    else if (mAudioChannelLayoutsComboBox->findText("Stereo") >= 0)
        selectText(mAudioChannelLayoutsComboBox, "Stereo");
    else if (mAudioChannelLayoutsComboBox->count() > 0)
        mAudioChannelLayoutsComboBox->setCurrentIndex(0);
    // Stops at the first rate found: the recorded one, 48000, then 44100. If none is offered the
    // last entry is taken; in an empty box that is index -1, which selects nothing.
    if (!selectData(mSampleRateComboBox, i.audioSampleRate) &&
        !selectData(mSampleRateComboBox, 48000) && !selectData(mSampleRateComboBox, 44100))
        mSampleRateComboBox->setCurrentIndex(mSampleRateComboBox->count() - 1);
    // After the rate, whose change refills this box. A recorded bitrate that isn't offered gives
    // way to the entry nearest the usual 192000.
    if (!selectData(mAudioBitrateComboBox, i.audioBitrate))
        selectIndex(mAudioBitrateComboBox, mAudioBitrateEntries.nearestByData(192000));
    mAudioGroupBox->setChecked(mAudioCodecsComboBox->count() > 0 && (fresh || i.audioEnabled));
}

// Codec and format choices are filled in for a stream that is turned off too, so they are still
// there when it is turned on again.
OutputSettings OutputSettingsDialog::getSettings() const
{
    OutputSettings s;
    s.outputFormat = currentFormat();
    s.videoEnabled = mVideoGroupBox->isChecked();
    s.videoCodec = currentVideoCodec();
    // The index has to be tested: an empty box's data would read as 0, which is a real pixel
    // format, while AV_PIX_FMT_NONE is -1.
    s.videoPixelFormat = mPixelFormatsComboBox->currentIndex() >= 0
                             ? AVPixelFormat(mPixelFormatsComboBox->currentData().toInt())
                             : AV_PIX_FMT_NONE;
    // Back from Mbps to bits per second: 9 becomes 9000000.
    s.videoBitrate = roundHalfUp(mBitrateSpinBox->value() * 1000000);
    s.audioEnabled = mAudioGroupBox->isChecked();
    s.audioCodec = currentAudioCodec();
    const int sampleIndex = mSampleFormatsComboBox->currentIndex();
    // Read from the parallel list, as the box holds only names.
    s.audioSampleFormat = sampleIndex >= 0 && sampleIndex < mSampleFormatsList.count()
                              ? mSampleFormatsList.at(sampleIndex)
                              : AV_SAMPLE_FMT_NONE;
    s.audioSampleRate =
        mSampleRateComboBox->count() > 0 ? mSampleRateComboBox->currentData().toInt() : 0;
    s.audioBitrate =
        mAudioBitrateComboBox->count() > 0 ? mAudioBitrateComboBox->currentData().toInt() : 0;
    s.audioChannelsLayout = currentChannelLayout();
    return s;
}
