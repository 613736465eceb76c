/*
 * Holds the state that boxes and sounds share, from their place in a parent to visibility,
 * selection and the visible range, and stores it in both file formats. Keys are kept in relative
 * frames and the range's value is their shift, so giving, moving or dropping a range has to report
 * the old frames as well as the new ones. Without a range the object is unbounded in time and adds
 * no shift. Setting the parent, selection, visibility, lock or range to what it already is returns
 * at once, with no signal and no undo step. The stretch helpers at the end serve objects whose
 * playing speed can be changed, where the range changes along with the stretch.
 */
#include "kboxorsound.h"

#include "Animators/key.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Timeline/durationrectangle.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklzipfilesaver.h"
#include "XML/xmlexporthelpers.h"
#include "boundingbox.h"
#include "canvas.h"
#include "containerbox.h"
#include "kmimedata.h"
#include "modalhooks.h"
#include "zipfileloader.h"

#include <QDomDocument>
#include <QLocale>
#include <QTextStream>

#include <QPainter>

#include <cmath>

// Saturates at the unbounded ends, which stand for everything beyond them.
static iValueRange widened(iValueRange range, const qint64 before, const qint64 after)
{
    // The sums are made in 64 bits and then cut to the allowed frames, so an end close to the
    // limit cannot overflow an int. For 10 to 20, amounts of 1 and 1 give 9 to 21; a negative
    // amount moves its end inwards, so -3 and 3 give 13 to 23.
    const auto bounded = [](const qint64 frame) {
        return int(qBound<qint64>(iValueRange::EMIN, frame, iValueRange::EMAX));
    };
    if (range.min != iValueRange::EMIN)
        range.min = bounded(range.min - before);
    if (range.max != iValueRange::EMAX)
        range.max = bounded(range.max + after);
    return range;
}

kBoxOrSound::kBoxOrSound(const QString& name) : StaticComplexAnimator(name)
{
    ca_setDisabledWhenEmpty(false);
    anim_updateNeedsFrame();
    connect(this, &Property::prp_nameChanged, this,
            [this]() { SWT_scheduleSearchContentUpdate(); });
}

kBoxOrSound::~kBoxOrSound()
{
    // The rectangle is declared after its connections, so leaving both to the member destructors
    // would release the rectangle first. Clearing here ends the connections while everything their
    // slots use still exists.
    mDurationRectangleConns.clear();
    mParentConns.clear();
}

void kBoxOrSound::setParentGroup(ContainerBox* parent)
{
    if (parent == mParentGroup)
        return;
    // Both calls run while mParentGroup is still the old parent, so listeners can still see the
    // old ancestors and the old place reports its change.
    emit aboutToChangeAncestor();
    prp_afterWholeInfluenceRangeChanged();
    mParentGroup = parent;
    mParentConns.clear();
    if (parent) {
        // The object takes over the new parent's frame before parentChanged goes out, so receivers
        // of that signal find it at the right time.
        anim_setAbsFrame(parent->anim_getCurrentAbsFrame());
        // Signal to signal: a change far up the tree is passed down level by level to every
        // descendant, whose own parent did not change.
        mParentConns << connect(parent, &kBoxOrSound::aboutToChangeAncestor, this,
                                &kBoxOrSound::aboutToChangeAncestor);
    }
    setParent(parent);
    emit parentChanged(parent);
    notifySelectionOwner(SelectionNotice::moved);
}

bool kBoxOrSound::isAncestor(const BoundingBox* box) const
{
    if (!mParentGroup || !box)
        return false;
    if (mParentGroup == box)
        return true;
    // Starts at the parent, so an object is not its own ancestor.
    for (const ContainerBox* group = mParentGroup; group; group = group->getParentGroup()) {
        if (group == box)
            return true;
    }
    return false;
}

void kBoxOrSound::removeFromParent_k()
{
    if (mParentGroup)
        mParentGroup->removeContained_k(ref<kBoxOrSound>());
}

void kBoxOrSound::moveUp()
{
    // The order is kept by the parent, so this and the next three methods just hand the object
    // over. Having a parent is a precondition, checked by Q_ASSERT in debug builds.
    Q_ASSERT(mParentGroup);
    mParentGroup->decreaseContainedZInList(this);
}

void kBoxOrSound::moveDown()
{
    Q_ASSERT(mParentGroup);
    mParentGroup->increaseContainedZInList(this);
}

void kBoxOrSound::bringToFront()
{
    Q_ASSERT(mParentGroup);
    mParentGroup->bringContainedToFrontList(this);
}

void kBoxOrSound::bringToEnd()
{
    Q_ASSERT(mParentGroup);
    mParentGroup->bringContainedToEndList(this);
}

void kBoxOrSound::rename(const QString& name)
{
    if (name == prp_getName())
        return;
    // The name is made valid first and unique second; the other way round, fixing could turn a
    // unique name into one already in use. Without a scene there is nothing to be unique in.
    QString fixed = prp_sFixName(name);
    if (Canvas* const scene = getParentScene())
        fixed = scene->makeNameUniqueForDescendants(fixed, this);
    prp_setNameAction(fixed);
}

bool kBoxOrSound::isFrameInDurationRect(int relFrame) const
{
    if (!mDurationRectangle)
        return true;
    // Both ends belong to the range.
    return relFrame <= mDurationRectangle->getMaxRelFrame() &&
           relFrame >= mDurationRectangle->getMinRelFrame();
}

bool kBoxOrSound::isFrameFInDurationRect(double relFrame) const
{
    if (!mDurationRectangle)
        return true;
    // A frame between two whole ones counts only when both neighbours are inside. With a range of
    // 0 to 10, 9.5 is in, as 9 and 10 are, but 10.5 is out because it rounds up to 11.
    return int(std::ceil(relFrame)) <= mDurationRectangle->getMaxRelFrame() &&
           int(std::floor(relFrame)) >= mDurationRectangle->getMinRelFrame();
}

void kBoxOrSound::shiftAll(int by)
{
    // Keys are relative to the range, so moving the range carries them along; shifting them too
    // would move them twice.
    if (mDurationRectangle)
        mDurationRectangle->changeFramePosBy(by);
    else
        anim_shiftAllKeys(by);
}

void kBoxOrSound::writeBoxOrSoundXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                                     const RuntimeIdToWriteId& objectListIdConv,
                                     const QString& path) const
{
    QDomDocument doc;
    const auto exp =
        XklExporter::sCreate<XklExporter>(doc, fileSaver, objectListIdConv, path, QString());
    auto ele = prp_writeNamedPropertyXKL("Object", *exp);
    // The range goes onto the same element as the properties, which is where readBoxOrSoundXKL
    // looks for it.
    if (mDurationRectangle)
        mDurationRectangle->writeDurationRectangleXKL(ele);
    doc.appendChild(ele);
    fileSaver->getZipSaver().processXml(path + "properties.xml", doc, true);
}

void kBoxOrSound::readBoxOrSoundXKL(XklReadBoxesHandler& boxReadHandler, ZipFileLoader& fileLoader,
                                    const QString& path, const RuntimeIdToWriteId& objectListIdConv)
{
    QDomDocument doc;
    fileLoader.processXml(path + "properties.xml", doc);
    const auto ele = doc.firstChildElement("Object");
    if (ele.isNull())
        RuntimeThrow("No object in " + path + "properties.xml");
    const XklImporter imp(boxReadHandler, fileLoader, objectListIdConv, path, QString());
    prp_readPropertyXKL(ele, imp);
    // after the properties, as in the binary format: the source a box's file gives, and
    // a frame remapping switched while read, set a range of their own that the recorded
    // one replaces (a source not there yet would shrink the visible range to a frame)
    if (ele.hasAttribute("visFrameRange")) {
        if (!mDurationRectangle)
            createDurationRectangle();
        mDurationRectangle->readDurationRectangleXKL(ele);
    }
}

QMimeData* kBoxOrSound::SWT_createMimeData()
{
    return new kMimeData({this});
}

void kBoxOrSound::prp_writeProperty_impl(kWriteStream& dst) const
{
    StaticComplexAnimator::prp_writeProperty_impl(dst);
    // The order here is the file format: prp_readProperty_impl reads the same fields in the same
    // order, and a flag tells it whether a range follows.
    dst << mVisible;
    dst << mLocked;
    dst << bool(mDurationRectangle);
    if (mDurationRectangle)
        mDurationRectangle->writeDurationRectangle(dst);
    dst << prp_getName();
}

void kBoxOrSound::prp_readProperty_impl(kReadStream& src)
{
    StaticComplexAnimator::prp_readProperty_impl(src);
    src >> mVisible;
    src >> mLocked;
    bool hasRect;
    src >> hasRect;
    // An object that already has a range keeps that rectangle and just takes the stored values; a
    // new one is made as a holder for them.
    if (hasRect) {
        if (!mDurationRectangle)
            createDurationRectangle();
        mDurationRectangle->readDurationRectangle(src);
    }
    // Records up to version 9 hold no name. Reading one there would take the bytes of whatever
    // follows.
    if (src.klFileVersion() > 9) {
        QString name;
        src >> name;
        prp_setName(name);
    }
}

int kBoxOrSound::prp_getRelFrameShift() const
{
    if (!mDurationRectangle)
        return 0;
    return mDurationRectangle->getValue();
}

iValueRange kBoxOrSound::prp_relInfluenceRange() const
{
    if (!mDurationRectangle)
        return iValueRange::EMINMAX;
    return mDurationRectangle->getRelFrameRange();
}

iValueRange kBoxOrSound::prp_getIdenticalRelRange(int relFrame) const
{
    // A hidden object looks the same at every frame, whatever its animation does.
    if (!mVisible)
        return iValueRange::EMINMAX;
    const auto range = ComplexAnimator::prp_getIdenticalRelRange(relFrame);
    if (!mDurationRectangle)
        return range;
    const int first = mDurationRectangle->getMinRelFrame();
    const int last = mDurationRectangle->getMaxRelFrame();
    // Outside the range nothing shows, so the whole side is identical. With a range of 10 to 20,
    // frame 25 gives 21 to the unbounded end and frame 5 gives the unbounded start to 9. For frame
    // 15 an identical stretch of 12 to 30 is cut to 12 to 20.
    if (relFrame > last)
        return {last + 1, iValueRange::EMAX};
    if (relFrame < first)
        return {iValueRange::EMIN, first - 1};
    if (!range.isValid())
        return iValueRange::INVALID;
    return range * iValueRange{first, last};
}

void kBoxOrSound::prp_drawTimelineControls(QPainter* p, qreal pixelsPerFrame,
                                           const iValueRange& absFrameRange, int rowHeight)
{
    // Drawn before the base class's controls, which would otherwise be covered by the range's bar.
    drawDurationRectangle(p, pixelsPerFrame, absFrameRange, rowHeight);
    StaticComplexAnimator::prp_drawTimelineControls(p, pixelsPerFrame, absFrameRange, rowHeight);
}

void kBoxOrSound::prp_afterChangedAbsRange(const iValueRange& range, bool clip)
{
    iValueRange passed = range;
    // A change outside the visible range cannot be seen, so it is cut to that range. Callers
    // reporting frames the range has just given up pass clip as false, or those frames would be
    // dropped here.
    if (clip) {
        const auto influence = prp_absInfluenceRange();
        passed = range.isValid() && influence.isValid() ? range * influence : iValueRange::INVALID;
    }
    StaticComplexAnimator::prp_afterChangedAbsRange(passed, true);
}

TimelineMovable* kBoxOrSound::anim_getTimelineMovable(int relX, int minViewedFrame,
                                                      qreal pixelsPerFrame)
{
    if (!mDurationRectangle)
        return nullptr;
    return mDurationRectangle->getMovableAt(relX, pixelsPerFrame, minViewedFrame);
}

void kBoxOrSound::setSelected(bool selected)
{
    if (selected == mSelected)
        return;
    mSelected = selected;
    SWT_scheduleContentUpdate(SWT_BoxRule::selected);
    emit selectionChanged(selected);
}

void kBoxOrSound::notifySelectionOwner(const SelectionNotice notice)
{
    if (!mSelectionOwner)
        return;
    // The scene's selection holds boxes, so a sound sends no notice.
    if (const auto box = toBoundingBox())
        mSelectionOwner->selectedBoxNotice(box, notice);
}

void kBoxOrSound::selectionChangeTriggered(bool toggle)
{
    Canvas* const scene = getParentScene();
    BoundingBox* const box = toBoundingBox();
    if (!scene)
        return;
    if (!box) {
        // a sound is selected among the scene's properties, which its menu entries act on
        prp_selectionChangeTriggered(toggle);
        return;
    }
    // A plain click leaves this box as the whole selection, even if it was already one of several
    // selected.
    if (!toggle) {
        scene->clearBoxesSelection();
        scene->addBoxToSelection(box);
    } else if (mSelected) {
        scene->removeBoxFromSelection(box);
    } else {
        scene->addBoxToSelection(box);
    }
}

bool kBoxOrSound::isVisibleAndInVisibleDurationRect() const
{
    return isVisibleAndInDurationRect(anim_getCurrentRelFrame());
}

bool kBoxOrSound::isVisibleAndInDurationRect(const int relFrame) const
{
    return mVisible && isFrameInDurationRect(relFrame);
}

bool kBoxOrSound::isFrameFVisibleAndInDurationRect(const double relFrame) const
{
    return mVisible && isFrameFInDurationRect(relFrame);
}

void kBoxOrSound::setVisible(const bool visible)
{
    if (visible == mVisible)
        return;
    // a blend-effect row records nothing: its effect records the step
    if (!isLink() && !toBlendEffectBoxShadow()) {
        const bool sound = tokSound();
        const QString name = sound ? (visible ? "Unmute" : "Mute") : (visible ? "Show" : "Hide");
        prp_addValueUndoRedo(name, mVisible, visible, [this](bool v) { setVisible(v); });
    }
    mVisible = visible;
    // A box with a range reports one frame more on each side, 9 to 21 for 10 to 20. That reaches
    // past the influence range, hence the false for clip.
    if (mDurationRectangle && toBoundingBox())
        prp_afterChangedAbsRange(widened(prp_absInfluenceRange(), 1, 1), false);
    else
        prp_afterWholeInfluenceRangeChanged();
    // The row may enter one filtered list and leave the other, so both rules need an update. The
    // locked and unlocked rules below work the same way.
    SWT_scheduleContentUpdate(SWT_BoxRule::visible);
    SWT_scheduleContentUpdate(SWT_BoxRule::hidden);
    emit visibilityChanged(visible);
    if (!visible)
        notifySelectionOwner(SelectionNotice::hidden);
}

void kBoxOrSound::setLocked(const bool locked)
{
    if (locked == mLocked)
        return;
    Canvas* const scene = getParentScene();
    BoundingBox* const box = toBoundingBox();
    // The scene removes the box, so its list and the box's flag change together; clearing
    // mSelected here would leave the box in the list.
    if (scene && mSelected && box)
        scene->removeBoxFromSelection(box);
    mLocked = locked;
    SWT_scheduleContentUpdate(SWT_BoxRule::locked);
    SWT_scheduleContentUpdate(SWT_BoxRule::unlocked);
    emit lockedChanged(locked);
}

void kBoxOrSound::createDurationRectangle()
{
    const auto rect = SelfRef::sCreate<DurationRectangle>(*this);
    // The new range starts 5 frames before the current one and lasts 10, so the object stays
    // visible at the frame the user is on.
    rect->setMinRelFrame(anim_getCurrentRelFrame() - 5);
    rect->setFramesDuration(10);
    setDurationRectangle(rect, false);
}

void kBoxOrSound::setDurationRectangle(const qsptr<DurationRectangle>& rect, bool lock)
{
    // Once locked, any later call ends here.
    if (rect == mDurationRectangle || mDurationRectangleLocked)
        return;
    if (lock)
        mDurationRectangleLocked = true;
    // No rectangle means the whole timeline, so giving an object its first range also reports the
    // frames where it stops showing.
    const iValueRange oldRange =
        mDurationRectangle ? mDurationRectangle->getAbsFrameRange() : iValueRange::EMINMAX;
    const iValueRange newRange = rect ? rect->getAbsFrameRange() : iValueRange::EMINMAX;
    const auto oldRect = mDurationRectangle;
    mDurationRectangle = rect;
    mDurationRectangleConns.clear();
    prp_afterFrameShiftChanged(oldRange, newRange);
    UndoRedo ur;
    ur.fUndo = [this, oldRect]() { setDurationRectangle(oldRect, false); };
    ur.fRedo = [this, rect]() { setDurationRectangle(rect, false); };
    // Recorded before the block below begins, which would otherwise hold back this step as well.
    prp_addUndoRedo(ur);
    // the shift of the keys is part of this step: its undo shifts them back, so
    // the key moves must not be recorded on their own as well
    Canvas* const scene = getParentScene();
    const auto block = scene ? scene->blockUndoRedo() : UndoBlockGuard(nullptr);
    if (rect) {
        // keys stay where they were in the scene
        if (rect->getValue() != 0)
            anim_shiftAllKeys(-rect->getValue());
        mDurationRectangleConns << connect(
            rect.get(), &DurationRectangle::shiftChanged, this, [this](int from, int to) {
                const auto newAbs = prp_absInfluenceRange();
                // The signal comes after the move, so the old place is worked out backwards. Moved
                // from 5 to 8 and now at 18 to 28, the object was at 15 to 25.
                const auto oldAbs = widened(newAbs, qint64(to) - from, qint64(from) - to);
                prp_afterFrameShiftChanged(oldAbs, newAbs);
            });
        const auto rangeChanged = [this](int a, int b) {
            // The frames between the old and the new end gained or lost the object. An end moved
            // from 20 to 30 reports 19 to 31, and the same when moved back, as the ends are sorted
            // first.
            Property::prp_afterChangedRelRange(widened({qMin(a, b), qMax(a, b)}, 1, 1), false);
        };
        mDurationRectangleConns << connect(rect.get(), &DurationRectangle::minRelFrameChanged, this,
                                           rangeChanged);
        mDurationRectangleConns << connect(rect.get(), &DurationRectangle::maxRelFrameChanged, this,
                                           rangeChanged);
    } else if (oldRect) {
        // With the shift gone, the keys take it into their own frames: 10 with a shift of 20
        // becomes 30 again.
        anim_shiftAllKeys(oldRect->getValue());
    }
}

void kBoxOrSound::startDurationRectPosTransform()
{
    // This and the following range edits do nothing on an object without a range.
    if (mDurationRectangle)
        mDurationRectangle->startPosTransform();
}

void kBoxOrSound::finishDurationRectPosTransform()
{
    if (mDurationRectangle)
        mDurationRectangle->finishPosTransform();
}

void kBoxOrSound::cancelDurationRectPosTransform()
{
    if (mDurationRectangle)
        mDurationRectangle->cancelPosTransform();
}

void kBoxOrSound::moveDurationRect(int by)
{
    // Unlike shiftAll, this leaves the keys of an object without a range where they are.
    if (mDurationRectangle)
        mDurationRectangle->changeFramePosBy(by);
}

void kBoxOrSound::startMinFramePosTransform()
{
    if (mDurationRectangle)
        mDurationRectangle->startMinFramePosTransform();
}

void kBoxOrSound::finishMinFramePosTransform()
{
    if (mDurationRectangle)
        mDurationRectangle->finishMinFramePosTransform();
}

void kBoxOrSound::cancelMinFramePosTransform()
{
    if (mDurationRectangle)
        mDurationRectangle->cancelMinFramePosTransform();
}

void kBoxOrSound::moveMinFrame(int by)
{
    if (mDurationRectangle)
        mDurationRectangle->moveMinFrame(by);
}

void kBoxOrSound::startMaxFramePosTransform()
{
    if (mDurationRectangle)
        mDurationRectangle->startMaxFramePosTransform();
}

void kBoxOrSound::finishMaxFramePosTransform()
{
    if (mDurationRectangle)
        mDurationRectangle->finishMaxFramePosTransform();
}

void kBoxOrSound::cancelMaxFramePosTransform()
{
    if (mDurationRectangle)
        mDurationRectangle->cancelMaxFramePosTransform();
}

void kBoxOrSound::moveMaxFrame(int by)
{
    if (mDurationRectangle)
        mDurationRectangle->moveMaxFrame(by);
}

void kBoxOrSound::drawDurationRectangle(QPainter* p, double pixelsPerFrame,
                                        const iValueRange& absFrameRange, int rowHeight) const
{
    if (!mDurationRectangle)
        return;
    const Canvas* const scene = getParentScene();
    const double fps = scene ? scene->getFps() : 1;
    // Both end frames are drawn, hence the 1: frames 0 to 100 at 2.5 pixels are 101 frames, 252.5
    // pixels, rounded up to 253. A reversed range gives no width.
    const int frames = qMax(0, absFrameRange.max - absFrameRange.min + 1);
    const QRect rowRect(0, 0, int(std::ceil(frames * pixelsPerFrame)), rowHeight);
    p->save();
    mDurationRectangle->draw(p, rowRect, fps, pixelsPerFrame, absFrameRange);
    p->restore();
}

int kBoxOrSound::getContainedId() const
{
    // the parent numbers its list when an index is asked for, not on every change
    if (mParentGroup)
        mParentGroup->updateStaleContainedIds();
    // Without a parent this is the last number the object was given.
    return mContainedId;
}

bool kBoxOrSound::askStretch(QWidget* const parent, const qreal current, const int count,
                             qreal& stretch) const
{
    const QString what = count == 1 ? prp_getName() : QString("%1 Selected").arg(count);
    // The question works in whole percent, so 0.756 is offered as 76. On cancel, stretch is left
    // untouched.
    int percent = Key::sRoundHalfUp(current * 100);
    if (!ModalHooks::sGetInt(parent, "Stretch " + what, "Stretch:", percent, -1000, 1000, 1))
        return false;
    // 100 percent gives exactly 1 here, which the comparisons with 1 in the writers depend on.
    stretch = percent * 0.01;
    return true;
}

namespace {

// the range the stretch question offers; a record past it is not the program's
constexpr qreal kMaxStretch = 10;

qreal checkedStretch(const qreal stretch)
{
    // NaN needs the first test, since comparing it with the limit is false and would let it
    // through. The limit itself is allowed, on both sides of zero.
    if (!std::isfinite(stretch) || std::abs(stretch) > kMaxStretch)
        RuntimeThrow(QString("Invalid stretch %1").arg(stretch));
    return stretch;
}

} // namespace

int kBoxOrSound::sStretchVersionNeeded(const qreal stretch)
{
    return stretch == 1 ? 0 : sStretchVersion;
}

void kBoxOrSound::sWriteStretch(kWriteStream& dst, const qreal stretch)
{
    dst.requireVersion(sStretchVersionNeeded(stretch));
    // The reader goes by the version alone, so a stretch of 1 is written too once the version is
    // 27. In an older file it is left out and sReadStretch returns 1 without reading.
    if (dst.version() >= sStretchVersion)
        dst << stretch;
}

qreal kBoxOrSound::sReadStretch(kReadStream& src)
{
    if (src.klFileVersion() < sStretchVersion)
        return 1;
    qreal stretch;
    src >> stretch;
    return checkedStretch(stretch);
}

void kBoxOrSound::sWriteStretchXKL(QDomElement& ele, const qreal stretch)
{
    if (stretch != 1)
        ele.setAttribute("stretch", QString::number(stretch, 'g', QLocale::FloatingPointShortest));
}

qreal kBoxOrSound::sReadStretchXKL(const QDomElement& ele)
{
    if (!ele.hasAttribute("stretch"))
        return 1;
    return checkedStretch(XmlExportHelpers::stringToDouble(ele.attribute("stretch")));
}

void kBoxOrSound::stretchAction(const qreal current, const qreal stretch,
                                const std::function<void(qreal)>& set)
{
    if (current == stretch)
        return;
    // A range follows a stretch by rules that do not run backwards (an end at the source's end
    // follows it, a bound range is clamped into it), so each way sets the range it had too.
    struct Stretched
    {
        qreal fStretch;
        RangeRectValues fRange;
    };
    Q_ASSERT(mDurationRectangle);
    // Called once before and once after the change, because set may alter the range too.
    const auto range = [this] {
        return mDurationRectangle ? mDurationRectangle->getValues() : RangeRectValues();
    };
    const Stretched before{current, range()};
    set(stretch);
    const Stretched after{stretch, range()};
    // On undo and redo the stretch goes first and the range second, so the recorded range replaces
    // whatever set made of it. The step keeps a copy of set, so whatever set refers to must live
    // as long as the step.
    prp_addValueUndoRedo("Set Stretch", before, after, [this, set](const Stretched& to) {
        set(to.fStretch);
        if (mDurationRectangle)
            mDurationRectangle->setValues(to.fRange);
    });
}
