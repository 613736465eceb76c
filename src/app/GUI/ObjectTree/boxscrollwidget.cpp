/*
 * Connects the tree list to the document: the constructor asks for the abstraction that mirrors
 * the tree for this scroller, edits are signalled back to the document, and the destructor removes
 * the mirror.
 */
#include "boxscrollwidget.h"

#include "boxscroller.h"
#include "document.h"
#include "swt_abstraction.h"

BoxScrollWidget::BoxScrollWidget(Document& document, ScrollArea* const parent)
    : ScrollWidget(new BoxScroller(this), parent),
      mScroller(static_cast<BoxScroller*>(visiblePart()))
{
    mCoreAbs = document.SWT_createAbstraction(mScroller->getUpdateFuncs(), mScroller->getId());
    // The destructor tests this weak reference before it touches the raw mCoreAbs, which may be
    // gone by then. With no abstraction it stays empty, counts as expired, and nothing is removed.
    mCoreAbsWeak = mCoreAbs ? mCoreAbs->weakSelf() : std::weak_ptr<StdSelfRef>();
    connect(mScroller, &BoxScroller::editFinished, &document, &Document::actionFinished);
    connect(mScroller, &BoxScroller::editChanging, &document, &Document::updateScenes);
}

BoxScrollWidget::~BoxScrollWidget()
{
    // no target keeps nodes for a list that is gone
    if (!mCoreAbsWeak.expired())
        mCoreAbs->removeAlongWithAllChildren_k();
}

void BoxScrollWidget::setCurrentScene(Canvas* const scene)
{
    mScroller->setCurrentScene(scene);
}

void BoxScrollWidget::setKeysView(GraphSelection* const keysView)
{
    mScroller->setKeysView(keysView);
}

TimelineHighlightWidget* BoxScrollWidget::requestHighlighter()
{
    return mScroller->requestHighlighter();
}
