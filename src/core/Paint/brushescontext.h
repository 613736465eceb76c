#ifndef BRUSHESCONTEXT_H
#define BRUSHESCONTEXT_H

#include "brushcollectiondata.h"
#include "brushcontexedwrapper.h"

// One collection as a context offers it: an entry per brush, in the same order.
struct BrushContexedCollection
{
    BrushContexedCollection(BrushesContext* context, const BrushCollectionData& data);

    QString fName;
    QList<qsptr<BrushContexedWrapper>> fBrushes;
};

// One independent view of all brush collections for one use (painting, the
// strokes of boxes), with its own selection; bookmarks follow the document's, so
// every context shows the same. GUI thread only.
class BrushesContext : public SelfRef
{
    Q_OBJECT
public:
    // collections must outlive the context: entries refer into them
    explicit BrushesContext(const QList<BrushCollectionData>& collections);

    // the first entry of the brush, collection by collection; null when none
    BrushContexedWrapper* brushWrapper(const SimpleBrushWrapper* brush) const;
    // Selects the first entry found; the others keep their flags.
    bool setSelectedWrapper(SimpleBrushWrapper* brush);
    bool setSelectedName(const QString& name);

    const QList<BrushContexedCollection>& collections() const { return mCollections; }

signals:
    void bookmarkAdded(BrushContexedWrapper* entry);
    void bookmarkRemoved(BrushContexedWrapper* entry);

private:
    BrushContexedWrapper*
    findFirst(const std::function<bool(const BrushContexedWrapper&)>& match) const;

    QList<BrushContexedCollection> mCollections;
};

#endif // BRUSHESCONTEXT_H
