#ifndef BOXWITHPATHEFFECTS_H
#define BOXWITHPATHEFFECTS_H

#include "PathEffects/patheffectcaller.h"
#include "boundingbox.h"

class PathEffectCollection;
class SparePaths;

// The four places in a shape's path pipeline where path effects act, in chain order.
enum class PathEffectRole
{
    base,
    fill,
    outlineBase,
    outline
};

// a role's bit in the sets of roles below
constexpr quint8 gRoleBit(const PathEffectRole role)
{
    return quint8(1u << static_cast<int>(role));
}

// A box that carries path effects: four ordered lists that rewrite its geometry at
// render time. A group's lists act on every shape inside it, after the shape's own,
// each list at its own box's relative frame.
class BoxWithPathEffects : public BoundingBox
{
    Q_OBJECT
public:
    BoxWithPathEffects(const QString& name, kBoxType type);

    // of the roles asked (bit 1 << role), those whose effects on this box alone can
    // differ between two frames; a subclass may add sources of change
    virtual quint8 localRolesDifferingBetweenFrames(int relFrame1, int relFrame2,
                                                    quint8 roles) const;

    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;
    void setupCanvasMenu(TypeMenu<Property>* menu) override;
    void getMotionBlurProperties(QList<Property*>& list) const override;
    void addPathEffect(const qsptr<PathEffect>& effect) override;
    void addFillPathEffect(const qsptr<PathEffect>& effect) override;
    void addOutlineBasePathEffect(const qsptr<PathEffect>& effect) override;
    void addOutlinePathEffect(const qsptr<PathEffect>& effect) override;

    PathEffectCollection* getPathEffectsAnimators() const { return mPathEffects.get(); }
    PathEffectCollection* getFillPathEffectsAnimators() const { return mFillEffects.get(); }
    PathEffectCollection* getOutlineBasePathEffectsAnimators() const
    {
        return mOutlineBaseEffects.get();
    }
    PathEffectCollection* getOutlinePathEffectsAnimators() const { return mOutlineEffects.get(); }
    PathEffectCollection* getEffects(PathEffectRole role) const;

    // Switching off hides a list only while it is empty: a list with effects stays shown.
    void setPathEffectsEnabled(bool enable) { setEffectsEnabled(PathEffectRole::base, enable); }
    void setFillEffectsEnabled(bool enable) { setEffectsEnabled(PathEffectRole::fill, enable); }
    void setOutlineBaseEffectsEnabled(bool enable)
    {
        setEffectsEnabled(PathEffectRole::outlineBase, enable);
    }
    void setOutlineEffectsEnabled(bool enable)
    {
        setEffectsEnabled(PathEffectRole::outline, enable);
    }
    void setEffectsEnabled(PathEffectRole role, bool enable);
    bool getPathEffectsVisible() const { return getEffectsVisible(PathEffectRole::base); }
    bool getFillEffectsVisible() const { return getEffectsVisible(PathEffectRole::fill); }
    bool getOutlineBaseEffectsVisible() const
    {
        return getEffectsVisible(PathEffectRole::outlineBase);
    }
    bool getOutlineEffectsVisible() const { return getEffectsVisible(PathEffectRole::outline); }
    bool getEffectsVisible(PathEffectRole role) const;

    // whether this box or an enclosing group holds effects of the role, hidden ones too
    bool hasBasePathEffects() const { return hasEffects(PathEffectRole::base); }
    bool hasFillEffects() const { return hasEffects(PathEffectRole::fill); }
    bool hasOutlineBaseEffects() const { return hasEffects(PathEffectRole::outlineBase); }
    bool hasOutlineEffects() const { return hasEffects(PathEffectRole::outline); }
    bool hasEffects(PathEffectRole role) const;

    // Appends the callers of this box's list, then of each enclosing group's list of
    // the same role, innermost first, each at its own relative frame.
    void addBasePathEffects(qreal relFrame, PathEffectCallerList& list, qreal influence) const
    {
        addEffects(PathEffectRole::base, relFrame, list, influence);
    }
    void addFillEffects(qreal relFrame, PathEffectCallerList& list, qreal influence) const
    {
        addEffects(PathEffectRole::fill, relFrame, list, influence);
    }
    void addOutlineBaseEffects(qreal relFrame, PathEffectCallerList& list, qreal influence) const
    {
        addEffects(PathEffectRole::outlineBase, relFrame, list, influence);
    }
    void addOutlineEffects(qreal relFrame, PathEffectCallerList& list, qreal influence) const
    {
        addEffects(PathEffectRole::outline, relFrame, list, influence);
    }
    void addEffects(PathEffectRole role, qreal relFrame, PathEffectCallerList& list,
                    qreal influence) const;

    // the gathered callers applied at once on the calling thread
    void applyBasePathEffects(qreal relFrame, kPath& path, qreal influence) const
    {
        applyEffects(PathEffectRole::base, relFrame, path, influence);
    }
    void applyFillEffects(qreal relFrame, kPath& path, qreal influence) const
    {
        applyEffects(PathEffectRole::fill, relFrame, path, influence);
    }
    void applyOutlineBaseEffects(qreal relFrame, kPath& path, qreal influence) const
    {
        applyEffects(PathEffectRole::outlineBase, relFrame, path, influence);
    }
    void applyOutlineEffects(qreal relFrame, kPath& path, qreal influence) const
    {
        applyEffects(PathEffectRole::outline, relFrame, path, influence);
    }
    void applyEffects(PathEffectRole role, qreal relFrame, kPath& path, qreal influence) const;

    // whether the geometry can differ between two frames, through the enclosing groups
    bool differenceInPathBetweenFrames(int relFrame1, int relFrame2) const;
    bool differenceInFillPathBetweenFrames(int relFrame1, int relFrame2) const;
    bool differenceInOutlinePathBetweenFrames(int relFrame1, int relFrame2) const;
    // the roles (bit 1 << role) whose effects can differ between two frames, through
    // the enclosing groups, in one walk up; of this box's own lists only those in
    // ownRoles are asked, the others being known to hold at every frame
    static constexpr quint8 sAllRoles = 0xF;
    // the lists an outline goes through
    static constexpr quint8 sOutlineRoles =
        gRoleBit(PathEffectRole::outlineBase) | gRoleBit(PathEffectRole::outline);
    quint8 rolesDifferingBetweenFrames(int relFrame1, int relFrame2,
                                       quint8 ownRoles = sAllRoles) const;
    // the role whose list this is, or -1
    int roleOfList(const Property* list) const;

    // where the render data of this box leave their outline's storage for the next frame
    const std::shared_ptr<SparePaths>& sparePaths();

    // A role's list of callers that a task emptied and handed back, for the next frame's
    // collecting to fill without allocating; an empty list when none. GUI thread only.
    PathEffectCallerList takeSpareCallers(PathEffectRole role);
    // list is emptied; its storage is kept unless the role keeps some already
    void keepSpareCallers(PathEffectRole role, PathEffectCallerList&& list);
    // the same for the four lists of one frame, each under its role
    void keepSpareCallers(PathEffectCallerList& base, PathEffectCallerList& fill,
                          PathEffectCallerList& outlineBase, PathEffectCallerList& outline);

private:
    void addPathEffectTo(PathEffectRole role, const qsptr<PathEffect>& effect);

    const qsptr<PathEffectCollection> mPathEffects;
    const qsptr<PathEffectCollection> mFillEffects;
    const qsptr<PathEffectCollection> mOutlineBaseEffects;
    const qsptr<PathEffectCollection> mOutlineEffects;
    // one bit per role: whether that list holds effects, so that each frame's
    // tests and collecting pass over empty lists without reading them
    quint8 mFilledLists = 0;
    bool listHoldsEffects(const PathEffectRole role) const
    {
        return mFilledLists & (1u << static_cast<int>(role));
    }
    void updateFilledList(PathEffectRole role);
    // made with the first task that can use it
    std::shared_ptr<SparePaths> mSparePaths;
    PathEffectCallerList mSpareCallers[4];
};

#endif // BOXWITHPATHEFFECTS_H
