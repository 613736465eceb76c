#ifndef BOXTARGETPROPERTY_H
#define BOXTARGETPROPERTY_H

#include "property.h"

#include <exception>
#include <functional>

// A link to another box of the scene. It survives saving in both formats, is
// resolved once the whole project is read, and clears itself (undoably) when
// the target leaves the scene.
class BoxTargetProperty : public Property
{
    Q_OBJECT
public:
    explicit BoxTargetProperty(const QString& name);

    bool SWT_dropSupport(const QMimeData* data) override;
    bool SWT_drop(const QMimeData* data) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;
    void prp_readProperty_impl(kReadStream& src) override;
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;

    BoundingBox* getTarget() const { return mTarget.data(); }
    // without undo: for readers and undo functions
    void setTarget(BoundingBox* box);
    // the user's choice: undoable, and a box the property refuses leaves the target as it is
    void setTargetAction(BoundingBox* box);

    // whether the user may choose the box: not the property's owner, and what the validator takes
    bool acceptsTarget(BoundingBox* box) const;
    // drops then accept only boxes that are T
    template <class T> void setValidator()
    {
        setValidator([](BoundingBox* box) { return sIsA<T>(box); });
    }
    void setValidator(const std::function<bool(BoundingBox*)>& validator)
    {
        mValidator = validator;
    }
    // A read sets this target after every other target it holds: a link copies what its
    // target holds, targets of effects included, when it is set.
    void setReadAfterOtherTargets() { mReadAfterOthers = true; }
signals:
    void targetSet(BoundingBox* target);
    void setActionStarted(BoundingBox* oldTarget, BoundingBox* newTarget);
    void setActionFinished(BoundingBox* oldTarget, BoundingBox* newTarget);

private:
    template <class T> static bool sIsA(BoundingBox* box);
    void checkTargetStillInScene();
    // The target a file names, once every box is read: one the user could not choose here
    // (a loop, the wrong kind) is left out, and leftOut is called with what and why.
    void setReadTarget(BoundingBox* box,
                       const std::function<void(const QString&, std::exception_ptr)>& leftOut);

    std::function<bool(BoundingBox*)> mValidator;
    ConnContext mTargetConn;
    QPointer<BoundingBox> mTarget;
    bool mReadAfterOthers = false;
};

template <class T> bool BoxTargetProperty::sIsA(BoundingBox* box)
{
    return dynamic_cast<T*>(box) != nullptr;
}

#endif // BOXTARGETPROPERTY_H
