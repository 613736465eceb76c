/*
 * Builds one entry per loaded brush and keeps the entries' bookmark flags in step with the
 * document. Lookups by wrapper or by name share one search in collection order, through which the
 * document's signals and the selection setters reach an entry. Selection is held in the entries
 * alone; nothing here clears an earlier one.
 */
#include "brushescontext.h"

#include "document.h"
#include "simplebrushwrapper.h"

BrushContexedCollection::BrushContexedCollection(BrushesContext* const context,
                                                 const BrushCollectionData& data)
    : fName(data.fName)
{
    // By reference, since each entry keeps a reference to its BrushData: a copy made for the loop
    // would leave it dangling.
    for (const auto& brush : data.fBrushes)
        fBrushes << SelfRef::sCreate<BrushContexedWrapper>(context, brush);
}

BrushesContext::BrushesContext(const QList<BrushCollectionData>& collections)
{
    for (const auto& collection : collections)
        mCollections << BrushContexedCollection(this, collection);
    const auto document = Document::sInstance;
    // Without a document at this point the context stays unconnected for good, and its flags
    // change only through direct calls.
    if (!document)
        return;
    // A brush no entry holds is not of these collections: nothing to show.
    connect(document, &Document::bookmarkBrushAdded, this, [this](SimpleBrushWrapper* brush) {
        if (const auto entry = brushWrapper(brush)) {
            // The flag goes first, so that a listener to bookmarkAdded already finds the entry
            // marked.
            entry->setBookmarked(true);
            emit bookmarkAdded(entry);
        }
    });
    connect(document, &Document::bookmarkBrushRemoved, this, [this](SimpleBrushWrapper* brush) {
        if (const auto entry = brushWrapper(brush)) {
            entry->setBookmarked(false);
            emit bookmarkRemoved(entry);
        }
    });
}

BrushContexedWrapper*
BrushesContext::findFirst(const std::function<bool(const BrushContexedWrapper&)>& match) const
{
    for (const auto& collection : mCollections) {
        for (const auto& entry : collection.fBrushes) {
            if (match(*entry))
                return entry.get();
        }
    }
    return nullptr;
}

BrushContexedWrapper* BrushesContext::brushWrapper(const SimpleBrushWrapper* const brush) const
{
    return findFirst(
        [brush](const BrushContexedWrapper& e) { return e.getSimpleBrush() == brush; });
}

bool BrushesContext::setSelectedWrapper(SimpleBrushWrapper* const brush)
{
    const auto entry = brushWrapper(brush);
    if (!entry)
        return false;
    entry->setSelected(true);
    return true;
}

bool BrushesContext::setSelectedName(const QString& name)
{
    const auto entry = findFirst(
        [&name](const BrushContexedWrapper& e) { return e.getBrushData().fName == name; });
    if (!entry)
        return false;
    entry->setSelected(true);
    return true;
}
