#ifndef FILESOURCEBOX_H
#define FILESOURCEBOX_H

#include <QString>

class QDomElement;
class XklExporter;
class XklImporter;
class kReadStream;
class kWriteStream;

// A box that shows a file or a folder: its records hold the source's path after the base's,
// in a binary record as a file path and in an element as absolute and relative sources.
// Reading sets the path and keeps the box's name.
template <class Base> class FileSourceBox : public Base
{
public:
    using Base::Base;

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void writeBoundingBox(kWriteStream& dst) const override;
    void readBoundingBox(kReadStream& src) override;

protected:
    virtual QString sourcePath() const = 0;
    virtual void setSourcePathNoRename(const QString& path) = 0;
    // The user's choice of another source, with the name it gives when renamed: one undo
    // step.
    void changeSourceAction(const QString& path, bool renamed);
};

#endif // FILESOURCEBOX_H
