#include "soundreader.h"

#include "CacheHandlers/samples.h"
#include "audiostreamsdata.h"
#include "soundhandler.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <cstring>

namespace {

// Bytes one sample frame takes in one plane.
int planeStep(const AVSampleFormat format, const int channels)
{
    const int bytes = av_get_bytes_per_sample(format);
    return av_sample_fmt_is_planar(format) ? bytes : bytes * channels;
}

int planeCount(const AVSampleFormat format, const int channels)
{
    return av_sample_fmt_is_planar(format) ? channels : 1;
}

// The block of one second, filled from converted samples at their positions; what lies past
// the second is kept in the stream for the next read.
class SecondBuilder
{
public:
    SecondBuilder(const kSoundSettingsData& settings, const iValueRange& range)
        : mSettings(settings), mRange(range),
          mStep(planeStep(settings.sampleFormat, settings.channelCount())),
          mPlanes(planeCount(settings.sampleFormat, settings.channelCount())),
          mBlock(Samples::sCreateSilent(range, settings.sampleRate, settings.sampleFormat,
                                        settings.channelLayout))
    {
    }

    void take(const uint8_t* const* planes, const qint64 pos, const qint64 count,
              AudioStreamsData& stream)
    {
        if (count <= 0)
            return;
        const qint64 lo = qMax(pos, qint64(mRange.min));
        const qint64 hi = qMin(pos + count - 1, qint64(mRange.max));
        if (lo <= hi) {
            for (int p = 0; p < mPlanes; p++)
                std::memcpy(mBlock->data()[p] + (lo - mRange.min) * mStep,
                            planes[p] + (lo - pos) * mStep, size_t((hi - lo + 1) * mStep));
            mWritten = mWritten.isValid()
                           ? iValueRange{qMin(mWritten.min, int(lo)), qMax(mWritten.max, int(hi))}
                           : iValueRange{int(lo), int(hi)};
        }
        const qint64 beyond = qMax(pos, qint64(mRange.max) + 1);
        if (beyond > pos + count - 1)
            return;
        if (stream.carry.empty()) {
            stream.carry.resize(size_t(mPlanes));
            stream.carryStart = beyond;
        }
        for (int p = 0; p < mPlanes; p++) {
            const uint8_t* const from = planes[p] + (beyond - pos) * mStep;
            stream.carry[size_t(p)].insert(stream.carry[size_t(p)].end(), from,
                                           from + (pos + count - beyond) * mStep);
        }
    }

    // the carried samples of the previous read go first
    void takeCarry(AudioStreamsData& stream)
    {
        if (stream.carry.empty())
            return;
        const auto carry = std::move(stream.carry);
        stream.carry.clear();
        std::vector<const uint8_t*> planes;
        for (const auto& plane : carry)
            planes.push_back(plane.data());
        take(planes.data(), stream.carryStart, qint64(carry.front().size()) / mStep, stream);
    }

    std::shared_ptr<Samples> finish() const
    {
        if (mWritten == mRange)
            return mBlock;
        // a short last second, or none at all past the end
        const iValueRange range =
            mWritten.isValid() ? mWritten : iValueRange{mRange.min, mRange.min - 1};
        const auto block = Samples::sCreateSilent(range, mSettings.sampleRate,
                                                  mSettings.sampleFormat, mSettings.channelLayout);
        if (mWritten.isValid()) {
            for (int p = 0; p < mPlanes; p++)
                std::memcpy(block->data()[p],
                            mBlock->data()[p] + (mWritten.min - mRange.min) * mStep,
                            size_t(block->bufferSize()));
        }
        return block;
    }

    int step() const { return mStep; }
    int planes() const { return mPlanes; }

private:
    const kSoundSettingsData mSettings;
    const iValueRange mRange;
    const int mStep;
    const int mPlanes;
    const std::shared_ptr<Samples> mBlock;
    iValueRange mWritten = iValueRange::INVALID;
};

// One read of one second through a stream.
class SecondRead
{
public:
    SecondRead(AudioStreamsData& stream, const kSoundSettingsData& settings, const int second,
               const iValueRange& range)
        : mStream(stream), mSettings(settings), mSecond(second), mRange(range),
          mBuilder(settings, range)
    {
    }

    std::shared_ptr<Samples> run()
    {
        if (mStream.swrSettings != mSettings || !mStream.swrContext)
            mStream.resetResampler(mSettings);
        const qint64 rate = mSettings.sampleRate;
        const qint64 start = mStream.carry.empty() ? mStream.readPosition : mStream.carryStart;
        const bool readOn = mStream.readPosition >= 0 && start <= mRange.min &&
                            mRange.min - mStream.readPosition <= rate;
        if (readOn)
            mBuilder.takeCarry(mStream);
        else
            seek(0);
        while (!mStream.atEnd && (mAnchoring || mStream.readPosition <= mRange.max))
            decodeNext();
        return mBuilder.finish();
    }

private:
    // Starts a second or more before the wanted one, with a fresh resampler that begins on a
    // whole source second: it then has the phase and warm-up of a reading from the start.
    void seek(const int extra)
    {
        const int target = qMax(0, mSecond - 1 - extra);
        mSeekTarget = target;
        AVFormatContext* const fc = mStream.formatContext;
        const AVStream* const st = mStream.audioStream;
        const int64_t ts =
            target == 0 ? firstTimestamp()
                        : mStream.startTimestamp() + av_rescale_q(target, {1, 1}, st->time_base);
        if (avformat_seek_file(fc, mStream.audioStreamIndex, INT64_MIN, ts, ts, 0) < 0) {
            qDebug() << "Failed to seek to " << mSecond;
            avformat_seek_file(fc, mStream.audioStreamIndex, INT64_MIN, 0, INT64_MAX, 0);
        }
        avcodec_flush_buffers(mStream.codecContext);
        mStream.resetResampler(mSettings);
        mAnchoring = true;
    }

    // Where the stream's first packet lies: the decoder needs what comes before the start for
    // the first samples, which a seek to the start would step over. An MP4's edit list places
    // the encoder's priming there; an MP3 starts after a frame or two (more than one at the
    // low rates, whose frames are half as long) that the decoder warms up on and whose bytes
    // the next frames' data begins in.
    int64_t firstTimestamp() const
    {
        const AVIndexEntry* const first = avformat_index_get_entry(mStream.audioStream, 0);
        const int64_t start = qMin(mStream.startTimestamp(), int64_t(0));
        return first ? qMin(first->timestamp, start) : start;
    }

    void decodeNext()
    {
        AVPacket* const packet = mStream.packet;
        const int read = av_read_frame(mStream.formatContext, packet);
        if (read < 0)
            return drain();
        if (packet->stream_index != mStream.audioStreamIndex) {
            av_packet_unref(packet);
            return;
        }
        const int sent = avcodec_send_packet(mStream.codecContext, packet);
        av_packet_unref(packet);
        // a damaged packet loses its own samples only
        if (sent == AVERROR_INVALIDDATA)
            return;
        if (sent < 0)
            RuntimeThrow("Sending packet to the decoder failed");
        receiveFrames();
    }

    void receiveFrames()
    {
        AVFrame* const frame = mStream.decodedFrame;
        while (true) {
            const int got = avcodec_receive_frame(mStream.codecContext, frame);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            if (got < 0)
                RuntimeThrow("Did not receive frame from the decoder");
            const bool reseek = !useFrame(frame);
            av_frame_unref(frame);
            if (reseek)
                return;
        }
    }

    // the end of the input: what the decoder and the resampler still hold comes out
    void drain()
    {
        if (avcodec_send_packet(mStream.codecContext, nullptr) >= 0)
            receiveFrames();
        if (!mAnchoring)
            convert(nullptr, 0);
        mStream.atEnd = true;
        mAnchoring = false;
    }

    // false when the frame made the read seek again
    bool useFrame(const AVFrame* const frame)
    {
        const int count = frame->nb_samples - mStream.paddingOf(*frame);
        if (!mStream.resamplerTakes(*frame)) {
            // what the old resampler holds comes out before it goes
            if (!mAnchoring)
                convert(nullptr, 0);
            mStream.refitResampler(*frame);
        }
        int offset = 0;
        if (mAnchoring) {
            const qint64 srcRate = frame->sample_rate;
            const int64_t pts = frame->best_effort_timestamp;
            // timestamps straight to samples, counted from the first sample after the
            // encoder delay
            const qint64 stamped =
                pts == AV_NOPTS_VALUE
                    ? mSeekTarget * srcRate
                    : av_rescale_q(pts - mStream.startTimestamp(), mStream.audioStream->time_base,
                                   {1, int(srcRate)});
            // Read from its start, a stream begins with the first frame decoded: nothing
            // lies before it, and a short Ogg stream stamps that frame a codec block late
            // (later still once it was read to its end).
            const qint64 first = mSeekTarget == 0 ? qMin(stamped, qint64(0)) : stamped;
            const qint64 anchor = first <= 0 ? 0 : (first + srcRate - 1) / srcRate;
            if (anchor > qMax(0, mSecond - 1) && mSeekCount < 4) {
                seek(++mSeekCount);
                return false;
            }
            if (anchor > mSecond)
                qDebug() << "sample" << first << "instead of" << qint64(mRange.min);
            const qint64 skip = anchor * srcRate - first;
            if (skip >= count)
                return true;
            offset = int(skip);
            mStream.readPosition = anchor * mSettings.sampleRate;
            mAnchoring = false;
        }
        const auto format = AVSampleFormat(frame->format);
        const int step = planeStep(format, frame->ch_layout.nb_channels);
        const int planes = planeCount(format, frame->ch_layout.nb_channels);
        mIn.resize(size_t(planes));
        for (int p = 0; p < planes; p++)
            mIn[size_t(p)] = frame->extended_data[p] + qint64(offset) * step;
        convert(mIn.data(), count - offset);
        return true;
    }

    void convert(const uint8_t* const* in, const int count)
    {
        SwrContext* const swr = mStream.swrContext;
        const int capacity = swr_get_out_samples(swr, count) + 16;
        const int step = mBuilder.step();
        const int planes = mBuilder.planes();
        mOut.resize(size_t(planes));
        mOutPtrs.resize(size_t(planes));
        for (int p = 0; p < planes; p++) {
            auto& buffer = mOut[size_t(p)];
            if (buffer.size() < size_t(capacity) * size_t(step))
                buffer.resize(size_t(capacity) * size_t(step));
            mOutPtrs[size_t(p)] = buffer.data();
        }
        const int converted =
            swr_convert(swr, mOutPtrs.data(), capacity, const_cast<const uint8_t**>(in), count);
        if (converted < 0)
            RuntimeThrow("Resampling failed");
        mBuilder.take(mOutPtrs.data(), mStream.readPosition, converted, mStream);
        mStream.readPosition += converted;
    }

    AudioStreamsData& mStream;
    const kSoundSettingsData& mSettings;
    const int mSecond;
    const iValueRange mRange;
    SecondBuilder mBuilder;
    bool mAnchoring = false;
    int mSeekCount = 0;
    int mSeekTarget = 0;
    std::vector<const uint8_t*> mIn;
    std::vector<std::vector<uint8_t>> mOut;
    std::vector<uint8_t*> mOutPtrs;
};

} // namespace

SoundReader::SoundReader(SoundHandler* const handler,
                         const std::shared_ptr<AudioStreamsData>& stream, const int firstSecond,
                         const int secondCount)
    : mSoundHandler(handler), mAudioStreamsData(stream), mFirstSecond(firstSecond),
      mSecondCount(qMax(1, secondCount)), mSettings(kSoundSettings::sData()),
      mBlocks(size_t(mSecondCount))
{
}

SoundReader::~SoundReader()
{
    releaseStream();
}

std::shared_ptr<Samples> SoundReader::samples(const int second) const
{
    return coversSecond(second) ? mBlocks[size_t(second - mFirstSecond)] : nullptr;
}

void SoundReader::readFrame()
{
    AudioStreamsData& stream = *mAudioStreamsData;
    if (!stream.opened)
        RuntimeThrow("Cannot read frame from closed AudioStream");
    const qint64 rate = mSettings.sampleRate;
    try {
        for (int i = 0; i < mSecondCount; i++) {
            const qint64 second = mFirstSecond + i;
            const iValueRange range{int(second * rate), int((second + 1) * rate - 1)};
            mBlocks[size_t(i)] = SecondRead(stream, mSettings, int(second), range).run();
        }
    } catch (...) {
        // whatever the stream holds now is of unknown position: the next read seeks
        stream.readPosition = -1;
        stream.carry.clear();
        throw;
    }
}

bool SoundReader::handlerHasData() const
{
    const auto handler = mSoundHandler.get();
    return handler && handler->dataHandler();
}

void SoundReader::beforeProcessing(const Hardware hardware)
{
    Q_UNUSED(hardware)
    if (mHoldsStream)
        return;
    mHoldsStream = true;
    mAudioStreamsData->inUse++;
}

void SoundReader::releaseStream()
{
    if (!mHoldsStream)
        return;
    mHoldsStream = false;
    AudioStreamsData& stream = *mAudioStreamsData;
    stream.inUse--;
    if (stream.inUse > 0 || !stream.resamplerUpdatePending)
        return;
    try {
        stream.updateSwrContext();
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

void SoundReader::afterProcessing()
{
    // the handler's list may hold the last reference
    const auto keep = weakSelf().lock();
    releaseStream();
    const auto handler = mSoundHandler.get();
    for (int i = 0; handler && i < mSecondCount; i++)
        handler->secondReaderFinished(mFirstSecond + i, mBlocks[size_t(i)], this);
}

void SoundReader::afterCanceled()
{
    const auto keep = weakSelf().lock();
    releaseStream();
    const auto handler = mSoundHandler.get();
    for (int i = 0; handler && i < mSecondCount; i++)
        handler->secondReaderCanceled(mFirstSecond + i, this);
}

bool SoundReader::handleException()
{
    const auto failure = takeException();
    // a file that fails fails every second: tell once
    if (!mAudioStreamsData->failureReported) {
        mAudioStreamsData->failureReported = true;
        gPrintExceptionCritical(failure);
    }
    cancel();
    return true;
}

void SoundReaderForMerger::addSingleSound(SoundMerger* const merger, const int second,
                                          const void* const key, const SingleSoundData& data)
{
    for (const Entry& entry : mEntries) {
        if (entry.merger.get() == merger && entry.second == second && entry.key == key)
            return;
    }
    Entry entry{StdPointer<SoundMerger>(merger), second, key, data};
    entry.data.samples.reset();
    mEntries.append(std::move(entry));
}

void SoundReaderForMerger::afterProcessing()
{
    // a reader whose sound lost its data delivers nothing: its mixes are made again
    const bool deliver = handlerHasData();
    for (const Entry& entry : mEntries) {
        const auto task = entry.merger.get();
        if (!task || task->isCanceled())
            continue;
        if (!deliver) {
            task->cancel();
            continue;
        }
        SingleSoundData data = entry.data;
        // blocks are not changed once made: every mix may read the same one
        data.samples = samples(entry.second);
        task->addSoundToMerge(std::move(data));
    }
    SoundReader::afterProcessing();
}
