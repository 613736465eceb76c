/*
 * Keeps one brush's selected and bookmarked flags for one context, with a signal on each real
 * change; bookmarking goes to the document first and to the flag after.
 */
#include "brushcontexedwrapper.h"

#include "document.h"

BrushContexedWrapper::BrushContexedWrapper(BrushesContext* const context, const BrushData& data)
    : mBrushData(data), mContext(context)
{
}

void BrushContexedWrapper::setSelected(const bool selected)
{
    if (selected == mSelected)
        return;
    mSelected = selected;
    emit selectionChanged(selected);
}

void BrushContexedWrapper::setBookmarked(const bool bookmarked)
{
    if (bookmarked == mBookmarked)
        return;
    mBookmarked = bookmarked;
    emit bookmarkedChanged(bookmarked);
}

void BrushContexedWrapper::bookmark()
{
    if (mBookmarked)
        return;
    if (const auto document = Document::sInstance)
        document->addBookmarkBrush(getSimpleBrush());
    // Where the document's signal has already set the flag through the context, this changes
    // nothing; without a document it alone sets it.
    setBookmarked(true);
}

void BrushContexedWrapper::unbookmark()
{
    if (!mBookmarked)
        return;
    if (const auto document = Document::sInstance)
        document->removeBookmarkBrush(getSimpleBrush());
    setBookmarked(false);
}
