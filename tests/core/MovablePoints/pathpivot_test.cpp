/*
 * Checks how selection, pivot and movable points depend on each other in a scene. A point that
 * records its writes shows what a cancelled transform does, and the same kind of point then serves
 * as the selected item. The selection, together with the document's localPivot flag and the canvas
 * mode, decides whether the pivot shows. The last test follows the links between scene and points
 * when either of them is destroyed first.
 */
#include "Boxes/boundingbox.h"
#include "Graphics/kcanvas.h"
#include "MovablePoints/nonanimatedmovablepoint.h"
#include "MovablePoints/pathpivot.h"
#include "canvas.h"
#include "document.h"

#include <gtest/gtest.h>

namespace {

// records every write, to show that cancelling goes through the setter
class RecordingPoint : public NonAnimatedMovablePoint
{
public:
    RecordingPoint() : NonAnimatedMovablePoint(MovablePointType::plain) {}
    void setRelativePos(const QPointF& relPos) override
    {
        writes << relPos;
        NonAnimatedMovablePoint::setRelativePos(relPos);
    }
    QList<QPointF> writes;
};

TEST(NonAnimatedMovablePoint, CancelWritesTheStartPositionBackThroughTheSetter)
{
    const auto pt = StdSelfRef::sCreate<RecordingPoint>();
    pt->setRelativePos({3, 4});
    pt->startTransform();
    pt->moveByAbs({10, 0});
    pt->moveByAbs({20, 5});
    pt->cancelTransform();
    EXPECT_EQ(pt->getRelativePos(), QPointF(3, 4));
    EXPECT_EQ(pt->writes.last(), QPointF(3, 4));
    // One write comes from the direct set, two from the moves and one from the cancel, so
    // startTransform() itself writes nothing.
    EXPECT_EQ(pt->writes.count(), 4);
}

// Members are destroyed in reverse order, so the point and the pivot go before the scene, and the
// document goes last.
struct SceneFixture : public ::testing::Test
{
    Document document;
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    std::shared_ptr<PathPivot> pivot = StdSelfRef::sCreate<PathPivot>(scene.get());
    std::shared_ptr<RecordingPoint> point = StdSelfRef::sCreate<RecordingPoint>();
};

TEST_F(SceneFixture, PivotShowsOnlyForACommonPivotAndASelection)
{
    qsptr<BoundingBox> box = SelfRef::sCreate<BoundingBox>("box", kBoxType::nullObject);
    // This local hides the fixture's member of the same name, which is why the loop below has to
    // write this->point.
    const auto point = CanvasMode::pointTransform;
    const auto boxes = CanvasMode::boxTransform;
    struct Case
    {
        bool localPivot;
        bool pointSelected;
        bool boxSelected;
        CanvasMode mode;
        bool visible;
    };
    // A local pivot hides the common one in both transform modes. Otherwise a selected point
    // counts only in pointTransform and a selected box only in boxTransform; in pathCreate even
    // both together show nothing.
    const Case cases[] = {
        {true, true, true, point, false},    {true, true, true, boxes, false},
        {false, false, false, point, false}, {false, true, false, point, true},
        {false, false, true, point, false},  {false, false, true, boxes, true},
        {false, true, false, boxes, false},  {false, true, true, CanvasMode::pathCreate, false},
    };
    for (const auto& c : cases) {
        document.localPivot = c.localPivot;
        scene->clearPointsSelection();
        scene->clearBoxesSelection();
        if (c.pointSelected)
            scene->addPointToSelection(this->point.get());
        if (c.boxSelected)
            scene->addBoxToSelection(box.get());
        EXPECT_EQ(pivot->isVisible(c.mode), c.visible)
            << c.localPivot << c.pointSelected << c.boxSelected << int(c.mode);
    }
    // The box belongs to this test and goes before the scene does, so it is taken off the
    // selection first.
    scene->clearBoxesSelection();
}

TEST_F(SceneFixture, HiddenPivotDrawsOnlyItsCross)
{
    const auto greenAtCornerOfGlyph = [&](const bool local) {
        document.localPivot = local;
        // The pivot is drawn at the image's centre at scale 1, so pixel (22, 22) lies two pixels
        // from it on both axes. The white background has full green as well, so only the low red
        // value tells the glyph from bare background.
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        kCanvas canvas(&image);
        pivot->setRelativePos({20, 20});
        pivot->drawSk(&canvas, CanvasMode::pointTransform, 1, false, false);
        // inside the glyph, off the cross
        return QColor(image.pixel(22, 22)).green() == 255 &&
               QColor(image.pixel(22, 22)).red() < 200;
    };
    // Without a selected point the pivot would not show in pointTransform at all.
    scene->addPointToSelection(point.get());
    EXPECT_TRUE(greenAtCornerOfGlyph(false));
    EXPECT_FALSE(greenAtCornerOfGlyph(true));
}

TEST_F(SceneFixture, PointSelectionFollowsThePoints)
{
    int changed = 0;
    QObject::connect(scene.get(), &Canvas::pointSelectionChanged, [&]() { changed++; });
    auto other = StdSelfRef::sCreate<RecordingPoint>();
    scene->addPointToSelection(point.get());
    scene->addPointToSelection(point.get());
    scene->addPointToSelection(other.get());
    EXPECT_EQ(scene->getSelectedPoints(), (QList<MovablePoint*>{point.get(), other.get()}));
    // The second add of the same point neither lists it twice nor emits the signal.
    EXPECT_EQ(changed, 2);

    // the point's own way out takes it off the scene's list
    point->deselect();
    EXPECT_FALSE(point->isSelected());
    EXPECT_EQ(scene->getSelectedPoints(), QList<MovablePoint*>{other.get()});
    // a point that dies leaves the selection
    scene->setPressedPoint(other.get());
    EXPECT_EQ(scene->getPressedPoint(), other.get());
    // The scene was handed a raw pointer and this is the owning one, so the selection and the
    // pressed point must both be cleared as the point dies.
    other.reset();
    EXPECT_TRUE(scene->isPointSelectionEmpty());
    EXPECT_EQ(scene->getPressedPoint(), nullptr);
    scene->clearLastPressedPoint();

    // a point outliving its scene does not call back into it
    scene->addPointToSelection(point.get());
    scene.reset();
    EXPECT_FALSE(point->isSelected());
    point->deselect();
}

} // namespace
