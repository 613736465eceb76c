#ifndef TESTBOX_H
#define TESTBOX_H

#include "Boxes/boundingbox.h"

// The least concrete box: draws nothing, holds only what every box holds.
class TestBox : public BoundingBox
{
public:
    explicit TestBox(const QString& name = "box") : BoundingBox(name, kBoxType::rectangle) {}
};

// A second kind of box, for links that accept only some kinds.
class OtherTestBox : public BoundingBox
{
public:
    explicit OtherTestBox(const QString& name = "other") : BoundingBox(name, kBoxType::rectangle) {}
};

#endif // TESTBOX_H
