#ifndef BOXLISTFIXTURE_H
#define BOXLISTFIXTURE_H

#include "shellfixture.h"

#include "GUI/ObjectTree/boxscroller.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/ObjectTree/boxsinglewidget.h"
#include "GUI/scrollarea.h"

#include <memory>

class BoundingBox;
class ContainerBox;
class SingleWidgetTarget;

namespace kelotest {

// the list's shown row of the target, laid out, null when none shows it
BoxSingleWidget* shownRowOf(const BoxScrollWidget& list, const SingleWidgetTarget* target);

// An object tree list of a visible scene, shown in its scroll area, with the row icons read
// from one-colour files (each icon its own colour).
class BoxListTest : public ShellTest
{
public:
    // the colour the named icon file was written in
    static QColor iconColor(const QString& file);

protected:
    void SetUp() override;
    void TearDown() override;

    // runs the posted list updates
    static void settle();
    // the shown row of the target, null when none shows it
    BoxSingleWidget* rowFor(const SingleWidgetTarget* target) const;
    SWT_Abstraction* abstractionOf(const SingleWidgetTarget* target) const;
    void expand(const SingleWidgetTarget* target);
    // a rectangle or a group in the scene's top level, named
    BoundingBox* addRectangle(const QString& name);
    ContainerBox* addGroup(const QString& name);
    // the centre of the row's name
    static QPoint nameCenter(BoxSingleWidget* row);

    Canvas* scene = nullptr;
    std::unique_ptr<ScrollArea> area;
    BoxScrollWidget* list = nullptr;
};

} // namespace kelotest

#endif // BOXLISTFIXTURE_H
