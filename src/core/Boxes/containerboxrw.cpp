// A container's file formats: SVG export and both project formats of its contained list.
#include "containerbox.h"

#include "BlendEffects/blendeffectboxshadow.h"
#include "Private/Tasks/domeletask.h"
#include "Private/Tasks/taskscheduler.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Sound/kindependentsound.h"
#include "XML/xklzipfilesaver.h"
#include "XML/xmlexporthelpers.h"
#include "XML/xmltext.h"
#include "boxfactory.h"
#include "groupsaversvg.h"
#include "kcustombox.h"
#include "zipfileloader.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

void ContainerBox::saveSVG(SvgExporter& exporter, DomEleTask* task) const
{
    saveBoxesSVG(exporter, task, task->initialize("g"));
}

// The boxes are written by a saver that works in steps. The first step runs here at once, and a
// saver that is finished after it never reaches the scheduler. Otherwise the scheduler runs the
// rest.
void ContainerBox::saveBoxesSVG(SvgExporter& exporter, DomEleTask* task, QDomElement& parent) const
{
    // Deletion goes through deleteLater, so letting go of the last reference inside one of the
    // saver's own calls does not destroy it under the running code.
    const qsptr<GroupSaverSVG> saver(new GroupSaverSVG(this, exporter, parent, task->range()),
                                     &QObject::deleteLater);
    saver->nextStep();
    if (saver->done() || saver->getValue() >= saver->finishValue())
        return;
    // the scheduler keeps the saver while it runs and shows its progress
    Q_ASSERT(TaskScheduler::sInstance);
    TaskScheduler::sInstance->addComplexTask(saver);
    // The element's task has to wait for the saver, or it could go on while boxes are still being
    // added to its element.
    static_cast<kTaskBase*>(saver.get())->addDependent(task);
}

// Both project formats write this list and not mContained, so their counts and indices agree. With
// A, a shadow box and B contained, the list is A, B, and B has index 1, not 2.
QList<kBoxOrSound*> ContainerBox::storedContained() const
{
    QList<kBoxOrSound*> stored;
    for (const auto& obj : mContained) {
        if (!obj->toBlendEffectBoxShadow())
            stored << obj.get();
    }
    return stored;
}

// The highest version that the box itself or one of its stored entries asks for. Shadow boxes are
// not written, so they cannot raise it.
int ContainerBox::klVersionNeeded() const
{
    int version = BoxWithPathEffects::klVersionNeeded();
    for (kBoxOrSound* const obj : storedContained())
        version = qMax(version, obj->klVersionNeeded());
    return version;
}

// The order here is the one readBoundingBox follows: base record, checkpoint, contained list. A
// change to one needs the same change to the other.
void ContainerBox::writeBoundingBox(kWriteStream& dst) const
{
    BoxWithPathEffects::writeBoundingBox(dst);
    dst.writeCheckpoint();
    writeAllContained(dst);
}

// Entries go out from the last index to the first, which is the bottom of the stack first. The
// reader puts each one on top of those before it: A, B, C is written as C, B, A and comes back as
// A, B, C.
void ContainerBox::writeAllContained(kWriteStream& dst) const
{
    const auto stored = storedContained();
    dst << int(stored.count());
    for (int i = stored.count() - 1; i >= 0; i--) {
        kBoxOrSound* const obj = stored.at(i);
        // lets a reader skip the entry when it cannot read it
        const auto entryEnd = dst.planFuturePos();
        const BoundingBox* const box = obj->toBoundingBox();
        // The reader needs this flag to choose between a box and a sound before it creates
        // anything.
        dst << bool(box);
        if (box) {
            // The identifier comes ahead of the record because the box must be created from it
            // before its own readBoundingBox can be called.
            box->writeIdentifier(dst);
            box->writeBoundingBox(dst);
        } else {
            obj->prp_writeProperty_impl(dst);
        }
        dst.writeCheckpoint();
        // Set only after the checkpoint is written, so that a reader seeking to this position
        // lands on the start of the next entry.
        dst.assignFuturePos(entryEnd);
    }
}

void ContainerBox::readBoundingBox(kReadStream& src)
{
    BoxWithPathEffects::readBoundingBox(src);
    // A failure up to this point is not caught here and ends the read of the whole container,
    // unlike a failure inside a single entry below.
    src.readCheckpoint("Error reading ContainerBox basic properties");
    readAllContained(src);
}

// Each entry is read on its own: one that throws is reported and skipped, and the loop goes on
// with the next.
void ContainerBox::readAllContained(kReadStream& src)
{
    // an entry holds at least its flag and its checkpoint
    const int count = src.readCount(1 + sizeof(qint64), "contained object");
    for (int i = 0; i < count; i++) {
        // Read outside the try block, since without this position there would be nowhere to seek
        // to after a failure.
        const kFuturePos entryEnd = src.readFuturePos();
        // Declared outside the try block so that the handler can still name an object that was
        // created before its record failed. It stays null if creation itself failed.
        qsptr<kBoxOrSound> entry;
        try {
            readContained(src, entry);
        } catch (...) {
            // The failed read may have stopped anywhere inside the entry, so the stream is moved
            // to its end before the next one is read.
            src.seek(entryEnd);
            src.addLeftOut(leftOutName(entry.get()), std::current_exception());
        }
    }
}

// Builds the text for the report of a skipped entry, such as: the object "Circle" in "Layer 1". A
// null entry gives "an object" instead of a name.
QString ContainerBox::leftOutName(const kBoxOrSound* const entry) const
{
    // the name is the first thing a record gives
    const QString what = !entry                   ? QString("an object")
                         : entry->toBoundingBox() ? "the object \"" + entry->prp_getName() + "\""
                                                  : "the sound \"" + entry->prp_getName() + "\"";
    return what + " in \"" + prp_getName() + "\"";
}

// Creates one entry and fills it from the stream. It hands the object out through entry as soon as
// it exists, before reading its record, so that readAllContained has a name to report when the
// record throws.
void ContainerBox::readContained(kReadStream& src, qsptr<kBoxOrSound>& entry)
{
    bool isBox;
    src >> isBox;
    if (isBox) {
        const auto box = readIdCreateBox(src);
        entry = box;
        box->readBoundingBox(src);
    } else {
        const auto sound = SelfRef::sCreate<kIndependentSound>();
        entry = sound;
        sound->prp_readProperty_impl(src);
    }
    // an entry whose record fails is left out whole
    src.readCheckpoint("Error reading contained");
    // Reached only when the whole record and its checkpoint were read, so a throw further up
    // leaves the container's list as it was.
    addContained(entry);
}

namespace {

// Writes what is needed to create the object again, plus its flags. The lock and visibility
// attributes are left out at their usual values, and readAllContainedXKL puts in "false" and
// "visible" for them.
void writeStackEntry(QXmlStreamWriter& xml, kBoxOrSound* obj)
{
    BoundingBox* const box = obj->toBoundingBox();
    xml.writeStartElement(box ? "Object" : "Sound");
    if (box) {
        // The number of the enum value is what the file holds, and createStackEntry casts it back.
        // Renumbering kBoxType would change the meaning of saved files.
        xml.writeAttribute("type", QString::number(int(box->getBoxType())));
        if (box->getBlendMode() != kBlendMode::kSrcOver)
            xml.writeAttribute("composite-op",
                               XmlExportHelpers::stackBlendModeToString(box->getBlendMode()));
    }
    if (obj->isLocked())
        xml.writeAttribute("edit-locked", "true");
    if (obj->isSelected())
        xml.writeAttribute("selected", "true");
    if (!obj->isVisible())
        xml.writeAttribute("visibility", "hidden");
    XmlText::writeAttribute(xml, "name", obj->prp_getName());
    // in an element of its own, as the plug-in's name would clash with the box's
    if (const auto custom = dynamic_cast<kCustomBox*>(box)) {
        const CustomIdentifier id = custom->getIdentifier();
        // QXmlStreamWriter takes attributes only directly after a start tag, so the entry's own
        // must all be written before this child. The attributes that follow belong to Identifier.
        xml.writeEmptyElement("Identifier");
        XmlText::writeAttribute(xml, "id", id.fIdentifier);
        XmlText::writeAttribute(xml, "name", id.fName);
        xml.writeAttribute("version", id.fVersion.toString());
    }
    xml.writeEndElement();
}

// Makes the bare object for one stack entry and sets its blend mode. The caller adds name, lock
// and visibility, and the object's folder supplies the rest. A tag or type that cannot be used
// throws, so the result is not null.
qsptr<kBoxOrSound> createStackEntry(const QDomElement& ele)
{
    if (ele.tagName() == "Sound")
        return SelfRef::sCreate<kIndependentSound>();
    if (ele.tagName() != "Object")
        RuntimeThrow("Invalid tag " + ele.tagName());
    // A missing type becomes -1, which the range check below turns down like any other bad number.
    const QString typeText = ele.attribute("type", "-1");
    const int code = XmlExportHelpers::stringToInt(typeText);
    // The range is checked before the cast, so that the code is never turned into an enum value
    // outside 0 to nullObject.
    if (code < 0 || code > int(kBoxType::nullObject))
        RuntimeThrow("Invalid object type " + typeText);
    auto box = createBoxOfNonCustomType(kBoxType(code));
    if (!box && kBoxType(code) == kBoxType::custom) {
        // older files carry the identifier on the entry itself
        const auto idEle = ele.firstChildElement("Identifier");
        box = createCustomBox(CustomIdentifier::sReadXKL(idEle.isNull() ? ele : idEle));
    }
    if (!box)
        RuntimeThrow("Invalid box type '" + std::to_string(code) + "'");
    box->setBlendModeSk(XmlExportHelpers::stringToBlendMode(ele.attribute("composite-op")));
    return box;
}

} // namespace

// Writes the base's data, then stack.xml with the list of entries, then a folder for each entry.
// Entry i of the list and folder objects/i/ belong together, and nothing but this order links
// them.
void ContainerBox::writeBoxOrSoundXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                                      const RuntimeIdToWriteId& objectListIdConv,
                                      const QString& path) const
{
    BoxWithPathEffects::writeBoxOrSoundXKL(fileSaver, objectListIdConv, path);
    const auto stored = storedContained();
    fileSaver->getZipSaver().processText(
        path + "stack.xml",
        [&stored](QTextStream& stream) {
            // The XML is built in a string first because its start has to be trimmed before it
            // goes to the stream.
            QString text;
            QXmlStreamWriter xml(&text);
            xml.setAutoFormatting(true);
            xml.setAutoFormattingIndent(1);
            xml.writeStartElement("Stack");
            for (const auto obj : stored)
                writeStackEntry(xml, obj);
            xml.writeEndElement();
            // the writer opens with a line break when there is no declaration
            stream << text.trimmed() << "\n";
        },
        true);
    writeAllContainedXKL(fileSaver, objectListIdConv, path);
}

// Folders nest with the containers: the third entry of a container that is itself the first entry
// lies in objects/0/objects/2/ below the outer path.
void ContainerBox::writeAllContainedXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                                        const RuntimeIdToWriteId& objectListIdConv,
                                        const QString& path) const
{
    const auto stored = storedContained();
    for (int i = 0; i < stored.count(); i++)
        stored.at(i)->writeBoxOrSoundXKL(fileSaver, objectListIdConv,
                                         path + QString("objects/%1/").arg(i));
}

void ContainerBox::readBoxOrSoundXKL(XklReadBoxesHandler& boxReadHandler, ZipFileLoader& fileLoader,
                                     const QString& path,
                                     const RuntimeIdToWriteId& objectListIdConv)
{
    BoxWithPathEffects::readBoxOrSoundXKL(boxReadHandler, fileLoader, path, objectListIdConv);
    readAllContainedXKL(boxReadHandler, fileLoader, path, objectListIdConv);
}

// Works in two passes: all entries are created and inserted from stack.xml, then their folders are
// read, so each object finds its siblings in the container while it is read. An exception from an
// entry is not caught here, unlike in the binary format.
void ContainerBox::readAllContainedXKL(XklReadBoxesHandler& boxReadHandler,
                                       ZipFileLoader& fileLoader, const QString& path,
                                       const RuntimeIdToWriteId& objectListIdConv)
{
    // a list that does not parse fails, so that saving cannot make the loss permanent
    QDomDocument doc;
    fileLoader.processXml(path + "stack.xml", doc);
    const auto stack = doc.firstChildElement("Stack");
    if (stack.isNull())
        RuntimeThrow("No stack list in " + path + "stack.xml");
    // Folder numbers follow the order of stack.xml. This list keeps that order even if the
    // container already held objects, when indices into mContained would be shifted.
    QList<qsptr<kBoxOrSound>> created;
    for (auto ele = stack.firstChildElement(); !ele.isNull(); ele = ele.nextSiblingElement()) {
        const auto obj = createStackEntry(ele);
        obj->prp_setName(ele.attribute("name"));
        obj->setLocked(ele.attribute("edit-locked", "false") == "true");
        // Anything but "visible" hides the object, while a missing attribute leaves it shown.
        obj->setVisible(ele.attribute("visibility", "visible") == "visible");
        // "selected" is written but not read back: the scene's selection alone sets the
        // flag, and a read object starts unselected as in the binary format
        insertContained(mContained.count(), obj);
        created << obj;
    }
    for (int i = 0; i < created.count(); i++) {
        created.at(i)->readBoxOrSoundXKL(boxReadHandler, fileLoader,
                                         path + QString("objects/%1/").arg(i), objectListIdConv);
        // entered before its blend effects were read: its layer learns of them now, as
        // it does of a binary record's box once that is read
        if (const auto box = created.at(i)->toBoundingBox())
            updateLayerBlendList(box, true);
    }
}
