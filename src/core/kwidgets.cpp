/*
 * Tracks the newest kWidgets in sInstance; destroying an older one leaves it alone.
 */
#include "kwidgets.h"

kWidgets* kWidgets::sInstance = nullptr;

kWidgets::kWidgets()
{
    sInstance = this;
}

kWidgets::~kWidgets()
{
    if (sInstance == this)
        sInstance = nullptr;
}
