#ifndef SMARTPATHANIMATOR_H
#define SMARTPATHANIMATOR_H

#include "Animators/interoptimalanimatort.h"
#include "Segments/qcubicsegment2d.h"
#include "smartPointers/selfref.h"
#include "smartpathkey.h"

#include <QColor>

class PathPointsHandler;
class SmartPathEdit;
struct SmartPathEditScope;

// One animated, editable path of a vector path box. Every key and the base value
// hold the same number of nodes and the same closed flag, so that any two keys
// interpolate node by node; the edits that change either apply to all of them.
class SmartPathAnimator : public InterOptimalAnimatorT<SmartPath, SmartPathKey>
{
    Q_OBJECT

public:
    SmartPathAnimator();
    explicit SmartPathAnimator(const kPath& path);
    explicit SmartPathAnimator(const SmartPath& path);

    // how a path combines with the paths before it in its collection
    enum Mode
    {
        normal,
        add,
        remove,
        removeReverse,
        intersect,
        exclude,
        divide
    };
    // the mode of a stored value; throws naming a value outside the enumeration
    static Mode sModeOf(int value);

    QMimeData* SWT_createMimeData() override;
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void prp_readProperty_impl(kReadStream& src) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;
    void prp_drawCanvasControls(kCanvas* canvas, CanvasMode mode, float invScale,
                                bool ctrlShiftPressed) override;
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;

    // a new path from what the last disconnect cut off; null when nothing was
    QSharedPointer<SmartPathAnimator> createFromDetached();

    const kPath& getCurrentPath();
    kPath getPathAtRelFrame(qreal relFrame);

    Mode getMode() const { return mMode; }
    void setMode(Mode mode);
    const QColor& getPathColor() const { return mPathColor; }
    void setPathColor(const QColor& color) { mPathColor = color; }

    // refreshes the canvas points from the current value; the points handler
    // attaches here
    void updateAllPoints();
    void updateAllPointsRadius();
    PathPointsHandler* getPathPointsHandler() const;

    // maps every value through the matrix
    void applyTransform(const QMatrix& transform);
    // replaces the value at relFrame; the keys and the pasted value are first given
    // one node count and closed flag. One undo step.
    void pastePath(int relFrame, SmartPath path);

    // plain steps applied to every key and the base value; they record nothing
    void removeNode(int id, bool approx);
    int insertNodeBetween(int prevId, int nextId, qreal t);
    void connectNodes(int id1, int id2);
    void close();

    // undoable edits of every key
    void actionRemoveNode(int id, bool approx);
    int actionInsertNodeBetween(int prevId, int nextId, qreal t);
    int actionInsertNodeBetween(int prevId, int nextId, qreal t, const NodePointValues& values);
    void actionConnectNodes(int id1, int id2);
    void actionClose();
    void actionDisconnectNodes(int id1, int id2);
    void actionMergeNodes(int id1, int id2);
    void actionReverseAll();
    void actionPrependMoveAllFrom(SmartPathAnimator* other);
    void actionAppendMoveAllFrom(SmartPathAnimator* other);
    int actionAddFirstNode(const NormalNodeData& data);
    int actionAddFirstNode(const QPointF& point);
    int actionAddNewAtEnd(const NormalNodeData& data);
    int actionAddNewAtEnd(const QPointF& point);
    int actionAddNewAtStart(const NormalNodeData& data);
    int actionAddNewAtStart(const QPointF& point);
    void actionReplaceSegments(int fromId, int toId, const QList<qCubicSegment2D>& segments);
    void actionReplaceSegments(int fromId, int toId, const QList<qCubicSegment2D>& segments,
                               bool reversed);

    // undoable edits of the current value
    void actionReverseCurrent();
    void actionMoveNodeBetween(int nodeId, int prevId, int nextId);
    void actionPromoteToNormal(int nodeId);
    void actionSetNormalNodeCtrlsMode(int nodeId, CtrlsMode mode);
    void actionDemoteToDissolved(int nodeId, bool approx);

signals:
    void pathBlendModeChagned(SmartPathAnimator::Mode);
    void emptied();

private:
    void afterValueEdited() override;
    void interpolateKeys(const SmartPathKey* prevKey, const SmartPathKey* nextKey, qreal w,
                         SmartPath& out) const override;
    void setModeValue(Mode mode);
    // Runs the edit on copies of the values, then, when nothing failed, names the
    // undo step (unless name is empty), adds the key a recording path needs and
    // writes the copies back with one record per value.
    void editValues(const QString& name, const std::function<void(SmartPathEdit&)>& edit,
                    const SmartPathEditScope& scope);
    void editAllValues(const QString& name,
                       const std::function<void(SmartPath&, bool current)>& change);
    // the same for the current value alone, reported through the deferred updater
    void editCurrentValue(const QString& name, const std::function<void(SmartPath&)>& change);
    int addNewAtEnd(const NormalNodeData& data, bool atStart);
    void moveAllFrom(SmartPathAnimator* other, bool prepend);
    void checkKeysMatch() const;

    kPath mCurrentPath;
    // scratch for values between keys; its nodes are reused from frame to frame
    SmartPath mInterpolated;
    // the two keys last interpolated between, promoted once until a value changes
    mutable SmartPathPair mKeyPair;
    mutable const SmartPathKey* mPairPrev = nullptr;
    mutable const SmartPathKey* mPairNext = nullptr;
    Mode mMode = Mode::normal;
    QColor mPathColor = Qt::white;
};

// The node indices to keep when a stretch of a nodes is matched to b nodes.
QVector<int> replaceNodeIds(int a, int b);

#endif // SMARTPATHANIMATOR_H
