#ifndef BRUSHCONTEXEDWRAPPER_H
#define BRUSHCONTEXEDWRAPPER_H

#include "brushdata.h"
#include "smartPointers/selfref.h"

class BrushesContext;
class SimpleBrushWrapper;

// A brush as one brush context offers it: the loaded brush with the context's own
// selected and bookmarked flags. GUI thread only.
class BrushContexedWrapper : public SelfRef
{
    Q_OBJECT
public:
    // data is not copied: it must outlive the entry, as the collections do
    BrushContexedWrapper(BrushesContext* context, const BrushData& data);

    bool selected() const { return mSelected; }
    bool bookmarked() const { return mBookmarked; }
    void setSelected(bool selected);
    void setBookmarked(bool bookmarked);
    // through the document, which tells every context
    void bookmark();
    void unbookmark();

    const BrushData& getBrushData() const { return mBrushData; }
    // null for an entry whose brush failed to load
    SimpleBrushWrapper* getSimpleBrush() const { return mBrushData.fWrapper.get(); }
    BrushesContext* getContext() const { return mContext; }

signals:
    void selectionChanged(bool selected);
    void bookmarkedChanged(bool bookmarked);

private:
    bool mBookmarked = false;
    bool mSelected = false;
    const BrushData& mBrushData;
    BrushesContext* const mContext;
};

#endif // BRUSHCONTEXEDWRAPPER_H
