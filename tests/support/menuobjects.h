#ifndef KELOTEST_MENUOBJECTS_H
#define KELOTEST_MENUOBJECTS_H

#include "smartPointers/selfref.h"

#include <QString>

class Canvas;
class Circle;
class kBoxOrSound;

// The objects of each kind that the menu tests right-click, and the media files they show.
namespace kelotest {

enum class ObjectKind
{
    circle,
    path,
    text,
    group,
    layer,
    image,
    sequence,
    video,
    paint,
    svg,
    sound,
    // a link box of another scene
    sceneLink
};

// The clips' rate and length: a test that saves and reopens them wants room for ranges and
// stretches, one that only right-clicks them wants them quick to make.
struct ClipShape
{
    int fps;
    double seconds;
};

// Writes into folder (made if missing) every file the objects show, with a second one to change
// the source to: "red.png" and "blue.png", the folders "frames" (green) and "other frames"
// (yellow) of two pictures each, "clip.mp4" and "other clip.mp4", "shape.svg" and
// "other shape.svg", and a second of sound in "tone.wav".
void makeObjectMedia(const QString& folder, ClipShape clip);

// A new object of the kind showing the files of makeObjectMedia's folder; a scene link links the
// scene given.
qsptr<kBoxOrSound> makeObject(ObjectKind kind, const QString& mediaFolder,
                              Canvas* linked = nullptr);

// a filled circle of radius 30, as a group or layer holds one
qsptr<Circle> filledCircle();

} // namespace kelotest

#endif // KELOTEST_MENUOBJECTS_H
