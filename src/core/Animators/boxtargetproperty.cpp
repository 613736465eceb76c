/*
 * Keeps a guarded link to one box and follows what becomes of it. Choices and drops go through
 * setTargetAction, which checks the box and records undo, then end in setTarget, which swaps the
 * connection and announces the change. The readers take only ids at first and queue a task that
 * looks the box up once reading is done; setReadTarget then applies the same acceptance check
 * without adding undo.
 */
#include "boxtargetproperty.h"

#include "Boxes/boundingbox.h"
#include "Private/Tasks/simpletask.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "ReadWrite/readorigin.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xmlexporthelpers.h"
#include "complexanimator.h"
#include "kmimedata.h"

#include <QDomElement>

BoxTargetProperty::BoxTargetProperty(const QString& name) : Property(name) {}

void BoxTargetProperty::setTarget(BoundingBox* box)
{
    if (box == mTarget.data())
        return;
    mTarget = box;
    // The former target must no longer trigger checks here when it moves between groups.
    mTargetConn.clear();
    if (box) {
        mTargetConn << connect(box, &Property::prp_ancestorChanged, this, [this]() {
            // the box may be only passing between groups: look once things settle
            SimpleTask::sScheduleContexted(this, [this]() { checkTargetStillInScene(); });
        });
    }
    prp_afterWholeInfluenceRangeChanged();
    emit targetSet(box);
}

void BoxTargetProperty::checkTargetStillInScene()
{
    if (mTarget && mTarget->getParentScene())
        return;
    // If the target was deleted, the guarded pointer is already null and this changes nothing; a
    // box that is alive but out of the scene is cleared as an undoable step.
    setTargetAction(nullptr);
}

void BoxTargetProperty::setTargetAction(BoundingBox* box)
{
    BoundingBox* const oldTarget = mTarget.data();
    // Null skips the acceptance check, so a target can be cleared even where the validator would
    // refuse null.
    if (box == oldTarget || (box && !acceptsTarget(box)))
        return;
    emit setActionStarted(oldTarget, box);
    prp_pushUndoRedoName("Set Box Target");
    // The undo functions outlive this call and perhaps the boxes too. With guarded pointers, a box
    // deleted in the meantime comes back as no target instead of a dangling pointer.
    const QPointer<BoundingBox> oldGuard(oldTarget);
    const QPointer<BoundingBox> newGuard(box);
    UndoRedo ur;
    ur.fUndo = [this, oldGuard]() { setTarget(oldGuard.data()); };
    ur.fRedo = [this, newGuard]() { setTarget(newGuard.data()); };
    prp_addUndoRedo(ur);
    setTarget(box);
    emit setActionFinished(oldTarget, box);
}

bool BoxTargetProperty::SWT_dropSupport(const QMimeData* data)
{
    const auto boxes = kMimeData::sObjects<BoundingBox>(data);
    // A drag of no box or of several is refused, which also keeps first() away from an empty list.
    if (boxes.count() != 1)
        return false;
    return acceptsTarget(boxes.first());
}

bool BoxTargetProperty::acceptsTarget(BoundingBox* const box) const
{
    // The validator is asked about null as well; the one installed by setValidator<T> answers
    // false to it.
    if (mValidator && !mValidator(box))
        return false;
    // a box cannot follow itself
    return !box || firstBoxAbove() != box;
}

bool BoxTargetProperty::SWT_drop(const QMimeData* data)
{
    if (!SWT_dropSupport(data))
        return false;
    setTargetAction(kMimeData::sObjects<BoundingBox>(data).first());
    return true;
}

void BoxTargetProperty::prp_writeProperty_impl(kWriteStream& dst) const
{
    BoundingBox* const target = mTarget.data();
    dst << (target ? target->getWriteId() : -1);
    dst << (target ? target->getDocumentId() : -1);
}

void BoxTargetProperty::prp_readProperty_impl(kReadStream& src)
{
    int writeId;
    int documentId;
    src >> writeId >> documentId;
    if (writeId == -1 && documentId == -1)
        return;
    // The task runs after this call returns, when the property may already be deleted.
    const QPointer<BoxTargetProperty> guard(this);
    // a document id names a box of the process that wrote it: of use only when that
    // is this one (clipboard, duplicate), never for a file
    const bool byDocumentId = gReadsFromThisProcess(src) && documentId != -1;
    const auto resolve = [guard, writeId, documentId, byDocumentId](kReadStream& stream) {
        if (!guard)
            return;
        BoundingBox* box = nullptr;
        // The write id is looked up first; the document id is tried only if that gives no box, for
        // instance when a box was copied without its target.
        if (writeId != -1)
            box = stream.getBoxByReadId(writeId);
        if (!box && byDocumentId)
            box = BoundingBox::sGetBoxByDocumentId(documentId);
        guard->setReadTarget(box, [&stream](const QString& what, std::exception_ptr why) {
            stream.addLeftOut(what, why);
        });
    };
    // a task added by a done task runs after all those added before
    if (mReadAfterOthers)
        src.addReadStreamDoneTask(
            [resolve](kReadStream& stream) { stream.addReadStreamDoneTask(resolve); });
    else
        src.addReadStreamDoneTask(resolve);
}

void BoxTargetProperty::setReadTarget(
    BoundingBox* const box, const std::function<void(const QString&, std::exception_ptr)>& leftOut)
{
    if (!box || acceptsTarget(box)) {
        setTarget(box);
        return;
    }
    // a file may name what the window refuses: a clip box holding its own clip, a box
    // following one that follows it. Such a loop passes each change round it for ever.
    const auto owner = firstBoxAbove();
    const auto parent = getParent();
    // Names the parent where there is one below the box, as it says more than the property does. A
    // property in a group "G" of box "A" gives: the target "B" of G in "A". Directly under the
    // box, or without a parent, its own name is used.
    const QString holder = parent && parent != owner ? parent->prp_getName() : prp_getName();
    QString what = "the target \"" + box->prp_getName() + "\" of " + holder;
    if (owner)
        what += " in \"" + owner->prp_getName() + "\"";
    try {
        // Thrown and caught on the spot, only to obtain an exception_ptr for the report. The
        // target stays as it was.
        RuntimeThrow("Invalid target: a box the " + holder +
                     " cannot take, as it would lead back to the box or is of the wrong kind");
    } catch (...) {
        leftOut(what, std::current_exception());
    }
}

QDomElement BoxTargetProperty::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = exp.createElement("ObjectLink");
    BoundingBox* const target = mTarget.data();
    // Unlike the binary form, no document id is written, so a link read from XML is found by write
    // id alone.
    ele.setAttribute("targetId", target ? target->getWriteId() : -1);
    return ele;
}

void BoxTargetProperty::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    const int targetId = XmlExportHelpers::stringToInt(ele.attribute("targetId"));
    if (targetId == -1)
        return;
    const QPointer<BoxTargetProperty> guard(this);
    const auto resolve = [guard, targetId](XklReadBoxesHandler& handler) {
        if (!guard)
            return;
        if (const auto box = handler.getBoxByReadId(targetId)) {
            guard->setReadTarget(box, [&handler](const QString& what, std::exception_ptr why) {
                handler.addLeftOut(what, why);
            });
        }
    };
    // a task added by a done task runs after all those added before
    if (mReadAfterOthers)
        imp.getXklHandler().addXklImporterDoneTask(
            [resolve](XklReadBoxesHandler& handler) { handler.addXklImporterDoneTask(resolve); });
    else
        imp.getXklHandler().addXklImporterDoneTask(resolve);
}
