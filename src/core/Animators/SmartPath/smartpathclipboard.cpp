/*
 * Fetches the document's clipboard and checks its type tag first, since the static cast itself
 * verifies nothing.
 */
#include "smartpathclipboard.h"

#include "document.h"

SmartPathClipboard* SmartPathClipboard::sGet()
{
    if (!Document::sInstance)
        return nullptr;
    const auto clipboard = Document::sInstance->getClipboard();
    if (!clipboard || clipboard->getType() != ClipboardType::smartPath)
        return nullptr;
    return static_cast<SmartPathClipboard*>(clipboard);
}
