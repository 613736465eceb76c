/*
 * Saves small groups of boxes to SVG and compares the result with a table of cases. Each test box
 * writes one element carrying its own name, so the ids under the group's element tell which boxes
 * were written and in what order. The scheduler's signal is connected before the save starts, to
 * catch the saver task and its progress, and the output is read only after the returned task has
 * finished.
 */
#include "testbox.h"

#include "Boxes/containerbox.h"
#include "Private/Tasks/complextask.h"
#include "Private/Tasks/domeletask.h"
#include "Private/Tasks/taskscheduler.h"
#include "support/kelotest.h"
#include "svgexporter.h"

#include <gtest/gtest.h>

namespace {

// A box whose element is a "rect" named after the box.
class SvgTestBox : public TestBox
{
public:
    using TestBox::TestBox;
    void saveSVG(SvgExporter&, DomEleTask* task) const override
    {
        task->initialize("rect").setAttribute("id", prp_getName());
    }
};

TEST(GroupSvg, WritesVisibleBoxesBottomFirstOneStepAtATime)
{
    struct Case
    {
        const char* name;
        QStringList boxes;
        QString hidden;
        QStringList written;
        // The saver's value when it is added, then the value from each finished signal. A hidden
        // box still takes a step: with Q hidden two elements are written, yet the values run to 3.
        QList<int> progress;
    };
    const Case cases[] = {
        {"all visible", {"P", "Q", "R"}, "", {"R", "Q", "P"}, {0, 1, 2, 3}},
        {"hidden middle", {"P", "Q", "R"}, "Q", {"R", "P"}, {0, 1, 2, 3}},
        {"empty", {}, "", {}, {}},
    };
    TaskScheduler scheduler(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto group = SelfRef::sCreate<ContainerBox>("G", kBoxType::group);
        for (const auto& name : c.boxes) {
            const auto box = SelfRef::sCreate<SvgTestBox>(name);
            group->insertContained(group->getContained().count(), box);
            if (name == c.hidden)
                box->hide();
        }
        QStringList savers;
        QList<int> progress;
        const auto conn =
            QObject::connect(&scheduler, &TaskScheduler::complexTaskAdded, [&](ComplexTask* saver) {
                savers << saver->name();
                progress << saver->getValue();
                QObject::connect(saver, &ComplexTask::finished,
                                 [&](int value) { progress << value; });
            });
        SvgExporter exporter({0, 10});
        QDomElement root = exporter.createElement("root");
        const auto task = group->saveSVGWithTransform(exporter, root, {0, 10});
        ASSERT_TRUE(task);
        ASSERT_TRUE(kelotest::waitUntil([&] { return task->finished(); }));
        // The scheduler outlives this pass, but the lambda refers to the pass's own lists, so the
        // connection must end before they do.
        QObject::disconnect(conn);

        const QDomElement g = root.firstChildElement();
        EXPECT_EQ(g.tagName(), "g");
        QStringList written;
        for (auto e = g.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            written << e.attribute("id");
        EXPECT_EQ(written, c.written);
        // An empty group still returns a task, but adds no saver to the scheduler.
        EXPECT_EQ(savers, c.boxes.isEmpty() ? QStringList() : QStringList{"SVG G"});
        EXPECT_EQ(progress, c.progress);
    }
}

} // namespace
