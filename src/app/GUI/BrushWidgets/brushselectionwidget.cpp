/*
 * Shows one brush context as tabs of tiles, over collections that are loaded once for the whole
 * program. BrushCollectionData::sData is filled either by sSetLoaded or by the first
 * sCreateNewContext, whichever comes first, and each context is made from it. A tile that reports
 * its wrapper as selected leads to brushSelected, which deselects the previous wrapper and
 * announces the new one. Bookmark signals of the context add and remove further tiles on a page of
 * their own.
 */
#include "brushselectionwidget.h"

#include "GUI/flowlayout.h"
#include "Paint/brushescontext.h"
#include "Private/ksettings.h"
#include "brushcollectionloader.h"
#include "brushwidget.h"

#include <QScrollArea>

qsptr<BrushesContext> BrushSelectionWidget::sPaintContext;
qsptr<BrushesContext> BrushSelectionWidget::sOutlineContext;

namespace {
// A flag of its own, not a test for an empty list: a load that found no brushes counts as done
// too.
bool gLoaded = false;
}

QStringList BrushSelectionWidget::sBrushRoots()
{
    return {kSettings::sSettingsDir() + "/brushes", ":/brushes"};
}

bool BrushSelectionWidget::sLoaded()
{
    return gLoaded;
}

void BrushSelectionWidget::sSetLoaded(QList<BrushCollectionData> collections)
{
    // A list that comes late is dropped, so that sData is not replaced once contexts may have been
    // made from it.
    if (gLoaded)
        return;
    BrushCollectionData::sData = std::move(collections);
    gLoaded = true;
}

qsptr<BrushesContext> BrushSelectionWidget::sCreateNewContext()
{
    // Nothing was read ahead: the files are read here, and the loader, given no list for refusals,
    // shows them itself in a message box.
    if (!gLoaded)
        sSetLoaded(gLoadBrushCollections(sBrushRoots()));
    return SelfRef::sCreate<BrushesContext>(BrushCollectionData::sData);
}

QScrollArea* BrushSelectionWidget::newPage(FlowLayout*& layout)
{
    const auto scroll = new QScrollArea(this);
    const auto content = new QWidget(this);
    layout = new FlowLayout(content, 0, 0, 0);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    return scroll;
}

BrushSelectionWidget::BrushSelectionWidget(BrushesContext& context, QWidget* const parent)
    : QTabWidget(parent), mContext(context)
{
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    mBookmarksScroll = newPage(mBookmarksLayout);
    // It is a child of the tab widget but no tab yet; unless hidden, it would appear over the tabs
    // along with its parent.
    mBookmarksScroll->hide();
    connect(&context, &BrushesContext::bookmarkAdded, this, &BrushSelectionWidget::addBookmarkTile);
    for (const auto& collection : context.collections()) {
        FlowLayout* layout = nullptr;
        const auto page = newPage(layout);
        for (const auto& wrapper : collection.fBrushes) {
            const auto tile = new BrushWidget(wrapper.get(), page->widget());
            connect(tile, &BrushWidget::selected, this, &BrushSelectionWidget::brushSelected);
            connect(tile, &BrushWidget::triggered, this, &BrushSelectionWidget::brushTriggered);
            layout->addWidget(tile);
        }
        addTab(page, collection.fName);
    }
    // brushes bookmarked before this picker existed
    for (const auto& collection : context.collections()) {
        for (const auto& wrapper : collection.fBrushes) {
            if (wrapper->bookmarked())
                addBookmarkTile(wrapper.get());
        }
    }
}

void BrushSelectionWidget::addBookmarkTile(BrushContexedWrapper* const wrapper)
{
    const auto tile = new BrushWidget(wrapper, mBookmarksScroll->widget());
    connect(tile, &BrushWidget::selected, this, &BrushSelectionWidget::brushSelected);
    connect(&mContext, &BrushesContext::bookmarkRemoved, tile,
            [this, tile](BrushContexedWrapper* const removed) {
                // The signal reaches every bookmark tile, and only the one showing the removed
                // wrapper goes on.
                if (removed != tile->getBrushWrapper())
                    return;
                mBookmarksLayout->removeWidget(tile);
                // Not deleted at once: the unbookmarking may come from this tile's own
                // mousePressEvent, which still calls update() afterwards.
                tile->deleteLater();
                // a deleted tile must not count twice if the signal comes again
                tile->disconnect(this);
                disconnect(&mContext, nullptr, tile, nullptr);
                setNumberBookmarked(mNumberBookmarked - 1);
            });
    mBookmarksLayout->addWidget(tile);
    setNumberBookmarked(mNumberBookmarked + 1);
}

void BrushSelectionWidget::setNumberBookmarked(const int count)
{
    if (count == mNumberBookmarked)
        return;
    // Only the steps from and to 0 touch the tabs: 0 to 1 inserts the page in front, 2 to 3
    // changes the number alone, 1 to 0 removes it.
    if (mNumberBookmarked == 0 && count > 0) {
        insertTab(0, mBookmarksScroll, "Bookmarks");
        mBookmarksScroll->show();
    } else if (count == 0) {
        // Index 0 holds as the tab was inserted there. removeTab does not delete the page, so the
        // next bookmark uses it again.
        removeTab(0);
        mBookmarksScroll->hide();
    }
    mNumberBookmarked = count;
}

void BrushSelectionWidget::brushSelected(BrushContexedWrapper* const wrapper)
{
    // A bookmarked brush has two tiles that both report it; the comparison keeps the second report
    // from deselecting it.
    if (mCurrentBrushCWrapper && mCurrentBrushCWrapper != wrapper)
        mCurrentBrushCWrapper->setSelected(false);
    mCurrentBrushCWrapper = wrapper;
    emit currentBrushChanged(wrapper);
}

SimpleBrushWrapper* BrushSelectionWidget::getCurrentBrush() const
{
    return mCurrentBrushCWrapper ? mCurrentBrushCWrapper->getSimpleBrush() : nullptr;
}

void BrushSelectionWidget::setCurrentBrush(SimpleBrushWrapper* const brush)
{
    if (brush && getCurrentBrush() == brush)
        return;
    // The current wrapper is not set here: it changes when a tile reports its wrapper as selected.
    mContext.setSelectedWrapper(brush);
}
