/*
 * Writes a container's boxes to an archive file and fills another container from such a file, so
 * that a test can compare the two.
 */
#ifndef XKLROUNDTRIP_H
#define XKLROUNDTRIP_H

#include "Boxes/containerbox.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xklzipfilesaver.h"
#include "zipfileloader.h"

#include <memory>

// A container's boxes through a zipped-XML archive, under the entry folder "scene/".
namespace xklroundtrip {

inline void save(const ContainerBox& root, const QString& file)
{
    RuntimeIdToWriteId ids;
    {
        const auto saver = std::make_shared<XklZipFileSaver>();
        saver->setPath(file);
        root.writeBoxOrSoundXKL(saver, ids, "scene/");
        saver->close();
    }
    // This state is static and outlives the saver, so it is cleared after writing, before another
    // save can meet it.
    BoundingBox::sClearWriteBoxes();
}

inline void load(const QString& file, ContainerBox& root)
{
    ZipFileLoader loader;
    loader.setZipPath(file);
    RuntimeIdToWriteId ids;
    XklReadBoxesHandler handler;
    root.readBoxOrSoundXKL(handler, loader, "scene/", ids);
}

} // namespace xklroundtrip

#endif // XKLROUNDTRIP_H
