#ifndef SMARTPATHCLIPBOARD_H
#define SMARTPATHCLIPBOARD_H

#include "clipboard.h"
#include "smartpath.h"

// A copied path value.
class SmartPathClipboard : public Clipboard
{
public:
    explicit SmartPathClipboard(const SmartPath& path)
        : Clipboard(ClipboardType::smartPath), mPath(path)
    {
    }

    const SmartPath& getPath() const { return mPath; }

private:
    const SmartPath mPath;
};

#endif // SMARTPATHCLIPBOARD_H
