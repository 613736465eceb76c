#include "document.h"

#include "propertyclipboard.h"

Document* Document::sInstance = nullptr;

Document::Document()
{
    sInstance = this;
}

Document::~Document()
{
    if (sInstance == this)
        sInstance = nullptr;
}

void Document::replaceClipboard(const std::shared_ptr<Clipboard>& clipboard)
{
    mClipboard = clipboard;
}

Clipboard* Document::getClipboard(const ClipboardType type) const
{
    if (!mClipboard || mClipboard->getType() != type)
        return nullptr;
    return mClipboard.get();
}

PropertyClipboard* Document::getPropertyClipboard() const
{
    return static_cast<PropertyClipboard*>(getClipboard(ClipboardType::property));
}
