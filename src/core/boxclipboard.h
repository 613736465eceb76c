#ifndef BOXCLIPBOARD_H
#define BOXCLIPBOARD_H

#include "clipboard.h"

#include <typeindex>

class BoundingBox;

// One copied box: its exact class and its record, for another box of that class.
class BoxClipboard : public Clipboard
{
public:
    explicit BoxClipboard(const BoundingBox* box);

    // refused (false) for a box of another class
    bool paste(BoundingBox* target) const;

private:
    const std::type_index mBoxType;
};

#endif // BOXCLIPBOARD_H
