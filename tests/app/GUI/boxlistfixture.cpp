/*
 * Builds an object tree list over a fresh scene for tests and gives them helpers to add boxes,
 * open them and find their rows. Setup writes the icon files, loads them into the row class's
 * static pixmaps, and only then creates the list and points it at the scene. Helpers that change
 * the tree run the event loop before returning, so a test can look up rows straight away.
 */
#include "boxlistfixture.h"

#include "Boxes/containerbox.h"
#include "Boxes/rectanglebox.h"
#include "canvas.h"
#include "document.h"
#include "sizesetter.h"

#include <QCoreApplication>
#include <QLayout>

namespace {
const char* const kIcons[] = {"visible.png",        "hidden.png",       "childrenVisible.png",
                              "childrenHidden.png", "locked.png",       "unlocked.png",
                              "recording.png",      "notRecording.png", "graphProperty.png",
                              "promoteToLayer.png"};
}

QColor kelotest::BoxListTest::iconColor(const QString& file)
{
    for (int i = 0; i < int(std::size(kIcons)); i++) {
        // Ten icons at steps of 36 give hues 0 to 324, all different: "hidden.png", at index 1,
        // gets 36. An eleventh would reach 360, outside the range Qt accepts. An unknown name
        // gives an invalid colour.
        if (file == kIcons[i])
            return QColor::fromHsv(i * 36, 255, 255);
    }
    return QColor();
}

void kelotest::BoxListTest::SetUp()
{
    ShellTest::SetUp();
    for (const char* const file : kIcons)
        writeIcon(kSizesUI::widget.get(), file, iconColor(file), 20);
    // The pixmaps are static and outlive a test, so old ones are dropped before the files just
    // written are loaded.
    BoxSingleWidget::clearStaticPixmaps();
    BoxSingleWidget::loadStaticPixmaps();
    scene = newScene();
    document().addVisibleScene(scene);
    area = std::make_unique<ScrollArea>();
    list = new BoxScrollWidget(document(), area.get());
    area->setWidget(list);
    list->connectToArea();
    list->setCurrentScene(scene);
    list->setCurrentTarget(scene, SWT_Target::canvas);
    showExposed(area.get(), {600, 300});
    settle();
}

void kelotest::BoxListTest::TearDown()
{
    // The widgets go first, while the scene and document they were built on still exist.
    area.reset();
    document().removeVisibleScene(scene);
    BoxSingleWidget::clearStaticPixmaps();
    ShellTest::TearDown();
}

void kelotest::BoxListTest::settle()
{
    // Handling one event can post another, so a single pass might leave updates waiting.
    for (int i = 0; i < 3; i++) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

BoxSingleWidget* kelotest::shownRowOf(const BoxScrollWidget& list,
                                      const SingleWidgetTarget* const target)
{
    for (QWidget* const widget : list.rowWidgets()) {
        const auto row = static_cast<BoxSingleWidget*>(widget);
        if (row->isVisible() && row->getTarget() == target) {
            // Activating the layout applies pending geometry now, so positions read from the row,
            // as in nameCenter, are current.
            row->layout()->activate();
            return row;
        }
    }
    return nullptr;
}

BoxSingleWidget* kelotest::BoxListTest::rowFor(const SingleWidgetTarget* const target) const
{
    return shownRowOf(*list, target);
}

SWT_Abstraction* kelotest::BoxListTest::abstractionOf(const SingleWidgetTarget* const target) const
{
    return target->SWT_getAbstractionForWidget(list->getId());
}

void kelotest::BoxListTest::expand(const SingleWidgetTarget* const target)
{
    abstractionOf(target)->setContentVisible(true);
    settle();
}

BoundingBox* kelotest::BoxListTest::addRectangle(const QString& name)
{
    const auto box = SelfRef::sCreate<RectangleBox>();
    box->prp_setName(name);
    scene->addContained(box);
    settle();
    // The local reference ends here; the scene's hold on the box keeps the returned pointer
    // usable.
    return box.get();
}

ContainerBox* kelotest::BoxListTest::addGroup(const QString& name)
{
    const auto group = SelfRef::sCreate<ContainerBox>(name, kBoxType::group);
    scene->addContained(group);
    settle();
    return group.get();
}

QPoint kelotest::BoxListTest::nameCenter(BoxSingleWidget* const row)
{
    // geometry() is relative to the name area's parent, not to the name area itself.
    return row->nameArea()->geometry().center();
}
