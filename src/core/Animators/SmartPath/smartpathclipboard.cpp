#include "smartpathclipboard.h"

#include "document.h"

SmartPathClipboard* SmartPathClipboard::sGet()
{
    const auto document = Document::sInstance;
    return document ? document->getSmartPathClipboard() : nullptr;
}
