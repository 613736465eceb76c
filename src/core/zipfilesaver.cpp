/*
 * Writes archives through QuaZip, to a path or to a caller's device, and keeps any failure until
 * the end. Opening comes first, by setZipPath() or setIoDevice(); then process() runs a writer
 * function on one entry after another, and close() finishes. The text and XML variants only wrap
 * their writer and go through process(), so errors are handled in one place. An entry that fails
 * sets mFailed, which stays set until the next successful opening and makes close() discard and
 * throw instead of finishing.
 */
#include "zipfilesaver.h"

#include "XML/xmltext.h"
#include "exceptions.h"

#include <QDateTime>
#include <QDomDocument>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>
#include <QXmlStreamWriter>
#include <quazip5/quazipnewinfo.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

ZipFileSaver::ZipFileSaver() : mFile(&mZip) {}

ZipFileSaver::~ZipFileSaver()
{
    // Not close(), which can throw, and an exception leaving a destructor ends the program.
    discard();
}

void ZipFileSaver::setZipPath(const QString& path)
{
    if (isOpen())
        RuntimeThrow("Archive already created on " + mZipName);
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        // The reason is thrown and caught at once so that the message naming the path is raised
        // while the reason is still the current exception.
        try {
            RuntimeThrow(file->errorString());
        } catch (...) {
            RuntimeThrow("Could not create " + path);
        }
    }
    // mZip only borrows the device. Moving the unique_ptr into mSaveFile below does not move the
    // QSaveFile itself, so this pointer stays valid.
    mZip.setIoDevice(file.get());
    // A QSaveFile ends with commit() or cancelWriting(), and close() can choose between them only
    // once the zip error is known.
    mZip.setAutoClose(false);
    // Sizes go into the local headers, so a reader of the first entry needs no descriptor.
    mZip.setDataDescriptorWritingEnabled(false);
    if (!mZip.open(QuaZip::mdCreate)) {
        // The throw below destroys the file, so mZip must let go of it first.
        mZip.setIoDevice(nullptr);
        file->cancelWriting();
        RuntimeThrow("Could not create " + path);
    }
    mSaveFile = std::move(file);
    mZipName = path;
    mFailed = false;
}

void ZipFileSaver::setIoDevice(QIODevice* const src)
{
    if (isOpen())
        RuntimeThrow("Archive already created on " + mZipName);
    // mSaveFile stays null for a caller's device, which tells close() and discard() that there is
    // nothing to commit or cancel.
    mZip.setIoDevice(src);
    mZip.setAutoClose(false);
    mZip.setDataDescriptorWritingEnabled(false);
    if (!mZip.open(QuaZip::mdCreate))
        RuntimeThrow("Could not open QIODevice");
    mZipName = mZip.getZipName();
    mFailed = false;
}

bool ZipFileSaver::isOpen() const
{
    return mZip.isOpen();
}

void ZipFileSaver::process(const QString& file, const std::function<void(QIODevice*)>& func,
                           const bool compress)
{
    if (!isOpen())
        RuntimeThrow("No archive to write " + file + " to");
    // This refusal does not set mFailed itself, but if it escapes from the outer entry's writer
    // function, the catch below fails the archive.
    if (mFile.isOpen()) {
        // One entry at a time: a nested entry would corrupt the one being written.
        try {
            RuntimeThrow("Another entry is being written");
        } catch (...) {
            RuntimeThrow("Could not open " + file + " in " + mZipName);
        }
    }
    QuaZipNewInfo info(file);
    info.dateTime = QDateTime::currentDateTime();
    // With compress the pair is Z_DEFLATED and zlib's default level; without it 0 and 0, which
    // stores the bytes as they are.
    const int method = compress ? Z_DEFLATED : 0;
    const int level = compress ? Z_DEFAULT_COMPRESSION : 0;
    if (!mFile.open(QIODevice::WriteOnly, info, nullptr, 0, method, level)) {
        mFailed = true;
        RuntimeThrow("Could not open " + file + " in " + mZipName);
    }
    try {
        func(&mFile);
    } catch (...) {
        // Left open, the entry would make the next process() call refuse. What was already written
        // stays in the archive, hence mFailed.
        mFile.close();
        mFailed = true;
        RuntimeThrow("Could not write " + file + " to " + mZipName);
    }
    mFile.close();
    // Closing flushes the remaining compressed data and completes the entry, so its error is known
    // only now.
    if (mFile.getZipError() != ZIP_OK) {
        mFailed = true;
        try {
            RuntimeThrow("Zip error " + QString::number(mFile.getZipError()));
        } catch (...) {
            RuntimeThrow("Could not write " + file + " to " + mZipName);
        }
    }
}

void ZipFileSaver::processText(const QString& file, const std::function<void(QTextStream&)>& func,
                               const bool compress)
{
    process(
        file,
        [&func](QIODevice* const dst) {
            QTextStream stream(dst);
            // Fixed, so that reading does not depend on the locale of the writer.
            stream.setCodec(QTextCodec::codecForName("UTF-8"));
            func(stream);
            stream.flush();
        },
        compress);
}

namespace {

// QDom keeps attributes in a hash, whose order changes from run to run.
void writeSorted(QXmlStreamWriter& xml, const QDomNode& node)
{
    // Other node types write nothing. The doctype among the document's children is one, so it is
    // not written twice.
    if (node.isElement()) {
        const QDomElement ele = node.toElement();
        xml.writeStartElement(ele.tagName());
        const QDomNamedNodeMap attributes = ele.attributes();
        std::vector<QDomAttr> sorted;
        sorted.reserve(size_t(attributes.count()));
        for (int i = 0; i < attributes.count(); i++)
            sorted.push_back(attributes.item(i).toAttr());
        // Names are unique within an element, so ties cannot arise. The comparison goes by
        // character code, not locale: b, a, C becomes C, a, b.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QDomAttr& a, const QDomAttr& b) { return a.name() < b.name(); });
        for (const auto& attribute : sorted)
            XmlText::writeAttribute(xml, attribute.name(), attribute.value());
        XmlText::writeExactText(xml, ele);
        for (auto child = ele.firstChild(); !child.isNull(); child = child.nextSibling())
            writeSorted(xml, child);
        xml.writeEndElement();
    } else if (node.isCDATASection()) {
        // Tested before isText(), because a CDATA section is a text node too and would lose its
        // markers there.
        xml.writeCDATA(XmlText::carried(node.toCDATASection().data()));
    } else if (node.isText()) {
        XmlText::writeCharacters(xml, node.toText().data());
    } else if (node.isComment()) {
        xml.writeComment(node.toComment().data());
    } else if (node.isProcessingInstruction()) {
        const auto instruction = node.toProcessingInstruction();
        xml.writeProcessingInstruction(instruction.target(), instruction.data());
    }
}

} // namespace

void ZipFileSaver::processXml(const QString& file, const QDomDocument& doc, const bool compress)
{
    process(
        file,
        [&doc](QIODevice* const dst) {
            QXmlStreamWriter xml(dst);
            // the declaration first, on the first line
            const QDomDocumentType type = doc.doctype();
            // Only the name is kept; public and system identifiers are not written.
            if (!type.isNull() && !type.name().isEmpty())
                xml.writeDTD("<!DOCTYPE " + type.name() + ">");
            // Turned on after the DTD, since writeDTD() would otherwise put a line break before
            // it.
            xml.setAutoFormatting(true);
            xml.setAutoFormattingIndent(1);
            for (auto child = doc.firstChild(); !child.isNull(); child = child.nextSibling())
                writeSorted(xml, child);
            // The stream writer does not throw but remembers an error, so one check after the last
            // node is enough. Throwing here lets process() mark the archive as failed.
            if (xml.hasError())
                RuntimeThrow("Could not write the XML text");
        },
        compress);
}

void ZipFileSaver::close()
{
    if (!isOpen())
        return;
    if (mFailed) {
        const QString name = mZipName;
        // Discarding before the throw leaves the saver closed, ready for another setZipPath().
        discard();
        RuntimeThrow("Could not save " + name + ": an entry was not written");
    }
    mZip.close();
    // Read after closing, which writes the central directory and can itself fail.
    const int zipError = mZip.getZipError();
    if (!mSaveFile) {
        if (zipError != ZIP_OK)
            RuntimeThrow("Could not finish archive (zip error " + QString::number(zipError) + ")");
        return;
    }
    // Taken out of the member first, so that mSaveFile is null however this function ends.
    std::unique_ptr<QSaveFile> file;
    std::swap(file, mSaveFile);
    if (zipError != ZIP_OK) {
        file->cancelWriting();
        RuntimeThrow("Could not finish " + mZipName + " (zip error " + QString::number(zipError) +
                     ")");
    }
    if (!file->commit()) {
        try {
            RuntimeThrow(file->errorString());
        } catch (...) {
            RuntimeThrow("Could not save " + mZipName);
        }
    }
}

void ZipFileSaver::discard()
{
    // Closing still writes to the device, so it must come before the save file is cancelled and
    // deleted.
    if (mZip.isOpen())
        mZip.close();
    if (mSaveFile) {
        // Without a commit the temporary file goes and the previous file stays.
        mSaveFile->cancelWriting();
        mSaveFile.reset();
    }
}
