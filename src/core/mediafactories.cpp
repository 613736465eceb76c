#include "mediafactories.h"

#include "Boxes/kboxorsound.h"
#include "exceptions.h"

#include <map>

namespace {
std::map<MediaFactories::Kind, MediaFactories::Factory> gFactories;

qsptr<kBoxOrSound> create(MediaFactories::Kind kind, const QString& what, const QString& path)
{
    const auto it = gFactories.find(kind);
    if (it == gFactories.end() || !it->second)
        RuntimeThrow("Cannot open " + what + " '" + path + "': this build has no " + what +
                     " support");
    return it->second(path);
}
} // namespace

MediaFactories::Factory MediaFactories::install(Kind kind, const Factory& factory)
{
    Factory old = gFactories[kind];
    gFactories[kind] = factory;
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
