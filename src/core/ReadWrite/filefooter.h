#ifndef FILEFOOTER_H
#define FILEFOOTER_H

class QIODevice;
class kWriteStream;

// The last bytes of a project file: the format version, then the format tag,
// the application name and its version, each in 15 NUL-padded bytes.
// Files of version 1 lack the version field.
class FileFooter
{
public:
    // The newest format version: this program reads every version up to it, and its own
    // bytes (clipboard, undo records) are in it.
    static constexpr int sCurrentVersion = 27;
    // The version of a file none of whose records needs a newer layout, so that it still
    // opens where no newer one does. A record that needs more raises its stream's.
    static constexpr int sBaseVersion = 25;

    // Writes the footer with the stream's version and flushes the stream.
    static void sWrite(kWriteStream& dst);
    static int sSize(const int version) { return version < 2 ? 45 : 49; }
    // The format version of a project file, 0 when the device holds none.
    // The device's position is kept.
    static int sReadKlFileVersion(QIODevice* src);

private:
    static constexpr int sFieldSize = 15;
};

#endif // FILEFOOTER_H
