/*
 * Offers a file dialog and passes the choice, with an extension check, to replaceWith().
 */
#include "svgfilecachehandler.h"

#include "fileextensions.h"
#include "kdialogs.h"

void SvgFileCacheHandler::replace()
{
    replaceWith(kDialogs::openFile("Replace SVG Source " + path(), path(), "Files (*.svg)"),
                &hasVectorExt);
}
