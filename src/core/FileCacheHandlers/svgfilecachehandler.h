#ifndef SVGFILECACHEHANDLER_H
#define SVGFILECACHEHANDLER_H

#include "filecachehandler.h"

// The handler of a linked SVG file. It decodes nothing: the box that shows the file
// reads it when the path changes or the file is reloaded.
class SvgFileCacheHandler : public FileCacheHandler
{
    Q_OBJECT
public:
    SvgFileCacheHandler() = default;

    void reload() override {}
    // an existing SVG file takes the place of this one; any other choice changes nothing
    void replace() override;
};

#endif // SVGFILECACHEHANDLER_H
