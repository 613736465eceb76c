/*
 * Finds the maker for a kind of media in one map and calls it with the path. install() fills the
 * map, and the public create functions differ only in the kind and the wording they hand to
 * create(), which throws when there is no maker.
 */
#include "mediafactories.h"

#include "Boxes/kboxorsound.h"
#include "exceptions.h"

#include <map>

namespace {
// made on first use: the boxes install their makers while the library loads
std::map<MediaFactories::Kind, MediaFactories::Factory>& factories()
{
    static std::map<MediaFactories::Kind, MediaFactories::Factory> sFactories;
    return sFactories;
}

qsptr<kBoxOrSound> create(MediaFactories::Kind kind, const QString& what, const QString& path)
{
    const auto it = factories().find(kind);
    // An entry emptied through install() counts as missing too; calling an empty std::function
    // would throw a less helpful error.
    if (it == factories().end() || !it->second)
        RuntimeThrow("Cannot open " + what + " '" + path + "': this build has no " + what +
                     " support");
    return it->second(path);
}
} // namespace

MediaFactories::Factory MediaFactories::install(Kind kind, const Factory& factory)
{
    // For a new kind operator[] adds an empty entry, so old is empty; passing old back to
    // install() restores the earlier behaviour.
    Factory old = factories()[kind];
    factories()[kind] = factory;
    return old;
}

qsptr<kBoxOrSound> createImageBox(const QString& path)
{
    return create(MediaFactories::Kind::image, "image", path);
}

qsptr<kBoxOrSound> createImageSequenceBox(const QString& path)
{
    return create(MediaFactories::Kind::imageSequence, "image sequence", path);
}

qsptr<kBoxOrSound> createVideoForPath(const QString& path)
{
    return create(MediaFactories::Kind::video, "video", path);
}

qsptr<kBoxOrSound> createSoundForPath(const QString& path)
{
    return create(MediaFactories::Kind::sound, "sound", path);
}

qsptr<kBoxOrSound> createSvgLinkBox(const QString& path)
{
    return create(MediaFactories::Kind::svgLink, "linked SVG", path);
}
