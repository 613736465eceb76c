#ifndef BRUSHSELECTIONWIDGET_H
#define BRUSHSELECTIONWIDGET_H

#include "smartPointers/selfref.h"

#include <QPointer>
#include <QTabWidget>

class BrushContexedWrapper;
struct BrushCollectionData;
class BrushesContext;
class FlowLayout;
class QScrollArea;
class SimpleBrushWrapper;

// One brush context as tabs: a tab per collection, and a first "Bookmarks" tab while the
// context has bookmarked brushes.
class BrushSelectionWidget : public QTabWidget
{
    Q_OBJECT
public:
    BrushSelectionWidget(BrushesContext& context, QWidget* parent = nullptr);

    // loads the collections on the first call
    static qsptr<BrushesContext> sCreateNewContext();
    // The collections read ahead (gLoadBrushCollections of sBrushRoots), for the first call
    // to take instead of reading them; ignored once they are loaded. GUI thread.
    static void sSetLoaded(QList<BrushCollectionData> collections);
    // the folders read on the first load, the user's before the built-in one
    static QStringList sBrushRoots();
    static bool sLoaded();

    // set by the main window: painting, and the strokes of boxes
    static qsptr<BrushesContext> sPaintContext;
    static qsptr<BrushesContext> sOutlineContext;

    SimpleBrushWrapper* getCurrentBrush() const;
    void setCurrentBrush(SimpleBrushWrapper* brush);
    int bookmarkCount() const { return mNumberBookmarked; }

signals:
    void currentBrushChanged(BrushContexedWrapper*);
    void brushTriggered(BrushContexedWrapper*);

private:
    void brushSelected(BrushContexedWrapper* wrapper);
    void setNumberBookmarked(int count);
    void addBookmarkTile(BrushContexedWrapper* wrapper);
    QScrollArea* newPage(FlowLayout*& layout);

    int mNumberBookmarked = 0;
    QScrollArea* mBookmarksScroll;
    FlowLayout* mBookmarksLayout;
    QPointer<BrushContexedWrapper> mCurrentBrushCWrapper;
    BrushesContext& mContext;
};

#endif // BRUSHSELECTIONWIDGET_H
