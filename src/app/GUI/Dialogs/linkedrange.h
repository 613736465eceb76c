#ifndef LINKEDRANGE_H
#define LINKEDRANGE_H

class QSpinBox;

// The first frame bounds the last from below and the last bounds the first from above,
// so that moving one past the other pushes it along.
void gLinkFrameRange(QSpinBox* first, QSpinBox* last);

#endif // LINKEDRANGE_H
