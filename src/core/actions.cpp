#include "actions.h"

#include "document.h"

Actions* Actions::sInstance = nullptr;

Actions::Actions(Document& document) : mDocument(document)
{
    sInstance = this;
}

Actions::~Actions()
{
    if (sInstance == this)
        sInstance = nullptr;
}

void Actions::afterAction() const
{
    mDocument.actionFinished();
}
