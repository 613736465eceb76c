/*
 * Writes the fixed-size block that ends a project file and finds the format version from it.
 * Reading works backwards from the end of the device: the text fields are checked first, and only
 * then is it known whether a version number stands before them.
 */
#include "filefooter.h"

#include "kwritestream.h"

#include <QIODevice>

static const char sKLFormat[] = "kelo kl";
static const char sAppName[] = "kelo";
static const char sAppVersion[] = "0.0.0c";

static void gWriteField(kWriteStream& dst, const char* text, const int size)
{
    // Zeroed first, so a short text is padded with NUL bytes; size must not exceed 16.
    char field[16] = {};
    std::strncpy(field, text, size_t(size));
    dst.write(field, size);
}

void FileFooter::sWrite(kWriteStream& dst)
{
    // The version goes first so that the three text fields keep the same distance from the end, 45
    // bytes, with or without it.
    dst << dst.version();
    gWriteField(dst, sKLFormat, sFieldSize);
    gWriteField(dst, sAppName, sFieldSize);
    gWriteField(dst, sAppVersion, sFieldSize);
    dst.flush();
}

static bool gReadField(QIODevice* src, char (&field)[16])
{
    // Only 15 of the 16 bytes are read, so the last stays NUL and ends the string.
    std::memset(field, 0, sizeof(field));
    return src->read(field, 15) == 15;
}

static int gReadVersion(QIODevice* src)
{
    const qint64 size = src->size();
    // A negative position would only earn a warning from the device.
    if (size < FileFooter::sSize(1) || !src->seek(size - FileFooter::sSize(1)))
        RuntimeThrow("Failed to seek to FileFooter");
    char field[16];
    if (!gReadField(src, field) || std::strcmp(field, sKLFormat) != 0)
        return 0;
    if (!gReadField(src, field))
        return 0; // the application name does not matter
    if (!gReadField(src, field))
        return 0;
    // Application versions such as "0.0.0" or "0.0.0a" mean format 1, which has no number to read;
    // "0.0.0c" goes on to read it.
    if (std::strncmp(field, "0.0.0", 5) == 0 && std::strncmp(field, sAppVersion, 6) != 0)
        return 1;
    if (size < FileFooter::sSize(2) || !src->seek(size - FileFooter::sSize(2)))
        RuntimeThrow("Failed to seek to kl format version");
    qint32 version;
    if (src->read(reinterpret_cast<char*>(&version), sizeof(version)) != sizeof(version))
        RuntimeThrow("Failed to read kl format version");
    return version;
}

int FileFooter::sReadKlFileVersion(QIODevice* src)
{
    if (!src)
        RuntimeThrow("No device to read from");
    const qint64 savedPos = src->pos();
    int version = 0;
    try {
        version = gReadVersion(src);
    } catch (...) {
        // Puts the caller's position back on failure too.
        src->seek(savedPos);
        throw;
    }
    if (!src->seek(savedPos))
        RuntimeThrow("Could not restore current position for QIODevice.");
    return version;
}
