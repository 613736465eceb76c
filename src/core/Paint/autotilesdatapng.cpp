// PNG pictures decoded straight into the tile grid, a band of rows at a time.
#include "autotilesdata.h"

#include "exceptions.h"
#include "imagelimits.h"
#include "memorybudget.h"

#include <QIODevice>
#include <QImage>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

// What a reading or writing library call is handed: the device, and the text of a failure.
struct PngState
{
    QIODevice* device = nullptr;
    char error[256] = {};
};

void readFromDevice(png_structp png, png_bytep data, png_size_t length)
{
    auto* const state = static_cast<PngState*>(png_get_io_ptr(png));
    png_size_t done = 0;
    while (done < length) {
        const qint64 got =
            state->device->read(reinterpret_cast<char*>(data) + done, qint64(length - done));
        if (got <= 0)
            png_error(png, "the file ends within the picture");
        done += png_size_t(got);
    }
}

void writeToDevice(png_structp png, png_bytep data, png_size_t length)
{
    auto* const state = static_cast<PngState*>(png_get_io_ptr(png));
    if (state->device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
        png_error(png, "the device took less than it was given");
}

void flushDevice(png_structp) {}

void failed(png_structp png, png_const_charp message)
{
    auto* const state = static_cast<PngState*>(png_get_error_ptr(png));
    std::strncpy(state->error, message, sizeof(state->error) - 1);
    png_longjmp(png, 1);
}

void warned(png_structp, png_const_charp) {}

// Runs calls of the library; false when one failed. The library reports a failure by a long
// jump back here: neither this frame nor the calls' own hold anything to destroy, and the
// failure goes on from the caller as an exception.
template <class Calls> bool guarded(png_structp png, const Calls& calls)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    calls();
    return true;
}

// One picture read or written through the library, for what names it in errors.
class PngFile
{
public:
    PngFile(const PngFile&) = delete;
    PngFile& operator=(const PngFile&) = delete;

protected:
    PngFile(QIODevice* const device, const QString& what, const char* const failure)
        : mWhat(what), mFailure(failure)
    {
        mState.device = device;
    }
    // Runs the library's calls, throwing with the library's reason when one fails.
    template <class Calls> void run(const Calls& calls)
    {
        if (!guarded(mPng, calls))
            RuntimeThrow(mFailure + mWhat + ": " + QString::fromLatin1(mState.error));
    }
    void madeOrThrow()
    {
        if (!mPng || !mInfo)
            RuntimeThrow(mFailure + mWhat + ": out of memory");
    }

    const QString mWhat;
    const QString mFailure;
    PngState mState;
    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
};

class PngReader : public PngFile
{
public:
    PngReader(QIODevice* const device, const QString& what)
        : PngFile(device, what, "Failed to load ")
    {
        mPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, &mState, &failed, &warned);
        if (mPng)
            mInfo = png_create_info_struct(mPng);
        madeOrThrow();
        png_set_read_fn(mPng, &mState, &readFromDevice);
    }
    ~PngReader() { png_destroy_read_struct(&mPng, &mInfo, nullptr); }

    // Reads the header and sets the library to hand out rows of four 8-bit or 16-bit values,
    // R, G, B, A, unpremultiplied, in this machine's order.
    void readHeader()
    {
        png_structp const png = mPng;
        png_infop const info = mInfo;
        int* const passes = &mPasses;
        run([png, info, passes] {
            png_read_info(png, info);
            const int type = png_get_color_type(png, info);
            png_set_expand(png);
            if (!(type & PNG_COLOR_MASK_COLOR))
                png_set_gray_to_rgb(png);
            const bool depth16 = png_get_bit_depth(png, info) == 16;
            if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
                png_set_add_alpha(png, depth16 ? 0xffff : 0xff, PNG_FILLER_AFTER);
            if (depth16 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
                png_set_swap(png);
            *passes = png_set_interlace_handling(png);
            png_read_update_info(png, info);
        });
        mWidth = int(png_get_image_width(mPng, mInfo));
        mHeight = int(png_get_image_height(mPng, mInfo));
        mDepth16 = png_get_bit_depth(mPng, mInfo) == 16;
        if (mWidth <= 0 || mHeight <= 0 || png_get_rowbytes(mPng, mInfo) != rowBytes())
            RuntimeThrow(mFailure + mWhat + ": not a picture the reader knows");
    }

    QSize size() const { return {mWidth, mHeight}; }
    bool depth16() const { return mDepth16; }
    int passes() const { return mPasses; }
    size_t rowBytes() const { return size_t(mWidth) * (mDepth16 ? 8 : 4); }

    void readRow(unsigned char* const row)
    {
        png_structp const png = mPng;
        run([png, row] { png_read_row(png, row, nullptr); });
    }
    void readAll(unsigned char* const pixels)
    {
        std::vector<png_bytep> rows(static_cast<size_t>(mHeight), nullptr);
        for (int y = 0; y < mHeight; y++)
            rows[size_t(y)] = pixels + size_t(y) * rowBytes();
        png_structp const png = mPng;
        png_bytepp const all = rows.data();
        run([png, all] { png_read_image(png, all); });
    }

private:
    int mWidth = 0;
    int mHeight = 0;
    bool mDepth16 = false;
    int mPasses = 1;
};

class PngWriter : public PngFile
{
public:
    PngWriter(QIODevice* const device, const QString& what)
        : PngFile(device, what, "Could not write ")
    {
        mPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, &mState, &failed, &warned);
        if (mPng)
            mInfo = png_create_info_struct(mPng);
        madeOrThrow();
        png_set_write_fn(mPng, &mState, &writeToDevice, &flushDevice);
    }
    ~PngWriter() { png_destroy_write_struct(&mPng, &mInfo); }

    // 16-bit R, G, B, A rows in this machine's order, unpremultiplied, as Qt writes them.
    void writeHeader(const QSize& size)
    {
        png_structp const png = mPng;
        png_infop const info = mInfo;
        const png_uint_32 width = png_uint_32(size.width());
        const png_uint_32 height = png_uint_32(size.height());
        run([png, info, width, height] {
            png_set_IHDR(png, info, width, height, 16, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
                png_set_swap(png);
        });
    }
    void writeRow(const uchar* const row)
    {
        png_structp const png = mPng;
        run([png, row] { png_write_row(png, row); });
    }
    void writeEnd()
    {
        png_structp const png = mPng;
        png_infop const info = mInfo;
        run([png, info] { png_write_end(png, info); });
    }
};

} // namespace

void AutoTilesData::loadPng(QIODevice* const device, const QString& what,
                            const std::function<void(const QSize&)>& beforeDecoding)
{
    PngReader reader(device, what);
    reader.readHeader();
    const QSize size = reader.size();
    ImageLimits::check(size, what, ImageLimits::sMaxDrawnSide);
    if (beforeDecoding)
        beforeDecoding(size);
    // Rows of the picture as the file has them, unpremultiplied.
    std::vector<unsigned char> pixels;
    if (reader.passes() > 1) {
        // an interlaced picture is whole only once its last pass is read
        const qint64 bytes = qint64(reader.rowBytes()) * size.height();
        MemoryBudget::sCharge(bytes, "The interlaced picture " + what);
        pixels.resize(size_t(bytes));
        reader.readAll(pixels.data());
    } else {
        pixels.resize(reader.rowBytes() * size_t(Tile::sSize));
    }
    const bool whole = reader.passes() > 1;
    const auto band = [&](const int firstRow, const int rows) {
        if (whole)
            return pixels.data() + size_t(firstRow) * reader.rowBytes();
        for (int y = 0; y < rows; y++)
            reader.readRow(pixels.data() + size_t(y) * reader.rowBytes());
        return pixels.data();
    };
    if (reader.depth16()) {
        loadBands16(size.width(), size.height(), kAlphaType::unpremul, [&](int firstRow, int rows) {
            return reinterpret_cast<const unsigned short*>(band(firstRow, rows));
        });
    } else {
        loadBands8(size.width(), size.height(), kAlphaType::unpremul, false, band);
    }
}

void AutoTilesData::writePng(QIODevice* const device, const QString& what) const
{
    const QSize size(width(), height());
    if (size.isEmpty())
        RuntimeThrow("Could not write " + what + ": the grid has no pixels");
    PngWriter writer(device, what);
    writer.writeHeader(size);
    // a band of tile rows at a time, unpremultiplied as Qt writes a picture
    for (int top = 0; top < size.height(); top += Tile::sSize) {
        const QMargins band(0, -top, 0, -(size.height() - top - Tile::sSize));
        const QImage rows = toImage(true, band).convertToFormat(QImage::Format_RGBA64);
        for (int y = 0; y < rows.height(); y++)
            writer.writeRow(rows.constScanLine(y));
    }
    writer.writeEnd();
}
