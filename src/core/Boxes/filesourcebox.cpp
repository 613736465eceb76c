/*
 * Adds a source path to the records of a box class, written and read after the base's own data.
 * The path is kept by the derived class and reached through sourcePath and setSourcePathNoRename.
 * The templates are defined here, so a new base needs its own instantiation at the end.
 */
#include "filesourcebox.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xklexporthelpers.h"
#include "animationbox.h"
#include "boundingbox.h"

#include <QDomElement>
#include <QFileInfo>

template <class Base>
QDomElement FileSourceBox<Base>::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    QDomElement ele = Base::prp_writePropertyXKL_impl(exp);
    XklExportHelpers::setAbsAndRelFileSrc(sourcePath(), ele, exp);
    return ele;
}

template <class Base>
void FileSourceBox<Base>::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    Base::prp_readPropertyXKL_impl(ele, imp);
    setSourcePathNoRename(XklExportHelpers::getAbsAndRelFileSrc(ele, imp));
}

template <class Base> void FileSourceBox<Base>::writeBoundingBox(kWriteStream& dst) const
{
    Base::writeBoundingBox(dst);
    dst.writeFilePath(sourcePath());
}

template <class Base> void FileSourceBox<Base>::readBoundingBox(kReadStream& src)
{
    Base::readBoundingBox(src);
    setSourcePathNoRename(src.readFilePath());
}

template <class Base>
void FileSourceBox<Base>::changeSourceAction(const QString& path, const bool renamed)
{
    const QString old = sourcePath();
    setSourcePathNoRename(path);
    // a rename is a step of its own in the same set
    if (renamed)
        Base::rename(QFileInfo(path).completeBaseName());
    // Choosing the same file again still sets the path and may rename the box, but adds no undo
    // step for the path.
    if (old == path)
        return;
    // Undo and redo leave the name alone, as the rename is undone by its own step.
    Base::prp_addValueUndoRedo("Set Source File", old, path,
                               [this](const QString& value) { setSourcePathNoRename(value); });
}

// the bases of the boxes that show files
template class FileSourceBox<BoundingBox>;
template class FileSourceBox<AnimationBox>;
