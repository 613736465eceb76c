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

PropertyClipboard* Document::getPropertyClipboard() const
{
    if (!mClipboard || mClipboard->getType() != ClipboardType::property)
        return nullptr;
    return static_cast<PropertyClipboard*>(mClipboard.get());
}
