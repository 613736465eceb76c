/*
 * Holds the suffix lists for the kinds of file and answers which kind a suffix or path belongs to.
 * The path tests cut a path down to the text after its last dot and pass it to the matching suffix
 * test, which lowers its case before comparing, so the list entries must stay lower case. Vector
 * and kl files have one suffix each and are compared directly, without a list.
 */
#include "fileextensions.h"

const QStringList FileExtensions::image{"png", "jpg", "tiff", "tif", "jpeg", "bmp"};
const QStringList FileExtensions::sound{"mp3", "wav", "aiff", "flac", "m4a", "oga"};
// "gif" plays as a video
const QStringList FileExtensions::video{"avi", "mp4", "mov",  "mkv", "m4v",  "webm", "flv", "vob",
                                        "wmv", "3gp", "rmvb", "gif", "mpeg", "mpg",  "mp2", "mpv"};
const QStringList FileExtensions::layers{"ora", "kra"};

// {"ora", "kra"} gives "*.ora *.kra " with the trailing blank kept; an empty list gives an empty
// string.
QString FileExtensions::filters(const QStringList& suffixes)
{
    QString result;
    for (const QString& suffix : suffixes)
        result += "*." + suffix + " ";
    return result;
}

QString FileExtensions::imageFilters()
{
    return filters(image);
}

QString FileExtensions::soundFilters()
{
    return filters(sound);
}

QString FileExtensions::videoFilters()
{
    return filters(video);
}

QString FileExtensions::layersFilters()
{
    return filters(layers);
}

bool isImageExt(const QString& suffix)
{
    return FileExtensions::image.contains(suffix.toLower());
}

bool isSoundExt(const QString& suffix)
{
    return FileExtensions::sound.contains(suffix.toLower());
}

bool isVideoExt(const QString& suffix)
{
    return FileExtensions::video.contains(suffix.toLower());
}

bool isLayersExt(const QString& suffix)
{
    return FileExtensions::layers.contains(suffix.toLower());
}

bool isVectorExt(const QString& suffix)
{
    return suffix.toLower() == "svg";
}

bool isKlExt(const QString& suffix)
{
    return suffix.toLower() == "kl";
}

namespace {
// a path without a dot is its own last part
QString lastDotPart(const QString& path)
{
    // The split yields at least one part even for an empty path, so last() has an element to
    // return. Only dots count: "a.png/b" gives "png/b", which matches no suffix.
    return path.split('.').last();
}
} // namespace

bool hasImageExt(const QString& path)
{
    return isImageExt(lastDotPart(path));
}

bool hasSoundExt(const QString& path)
{
    return isSoundExt(lastDotPart(path));
}

bool hasVideoExt(const QString& path)
{
    return isVideoExt(lastDotPart(path));
}

bool hasVectorExt(const QString& path)
{
    return isVectorExt(lastDotPart(path));
}

bool hasKlExt(const QString& path)
{
    return isKlExt(lastDotPart(path));
}
