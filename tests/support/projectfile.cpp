/*
 * Hands the tests' project file calls on to ProjectFileIO with their arguments unchanged;
 * saveProject and loadProject first choose the format by the path.
 */
#include "projectfile.h"

#include "Private/projectfileio.h"

void kelotest::saveKl(const Document& document, const QString& path)
{
    ProjectFileIO::saveKl(document, path);
}

void kelotest::loadKl(Document& document, const QString& path)
{
    ProjectFileIO::loadKl(document, path);
}

void kelotest::writeKl(const Document& document, QIODevice* device)
{
    ProjectFileIO::writeKl(document, device);
}

void kelotest::readKl(Document& document, QIODevice* device)
{
    ProjectFileIO::readKl(document, device);
}

void kelotest::saveXkl(const Document& document, const QString& path)
{
    ProjectFileIO::saveXkl(document, path);
}

void kelotest::loadXkl(Document& document, const QString& path)
{
    ProjectFileIO::loadXkl(document, path);
}

void kelotest::saveProject(const Document& document, const QString& path)
{
    // The comparison is case-sensitive and everything else counts as kl, "a.XKL" included.
    if (path.endsWith(".xkl"))
        saveXkl(document, path);
    else
        saveKl(document, path);
}

// Chooses as saveProject does, so a path is read back in the format it was saved in.
void kelotest::loadProject(Document& document, const QString& path)
{
    if (path.endsWith(".xkl"))
        loadXkl(document, path);
    else
        loadKl(document, path);
}
