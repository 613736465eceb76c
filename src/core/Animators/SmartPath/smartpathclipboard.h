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

    // the document's clipboard when it holds a path, else null
    static SmartPathClipboard* sGet();

private:
    const SmartPath mPath;
};

#endif // SMARTPATHCLIPBOARD_H
