#ifndef BRUSHCOLLECTIONLOADER_H
#define BRUSHCOLLECTIONLOADER_H

#include "Paint/brushcollectiondata.h"

#include <QList>
#include <QStringList>

#include <exception>

// Reads every brush collection under the root folders, in their order: each folder below
// a root is a collection, its subfolders collections of their own that come before it.
// Unreadable folders and files are skipped without a word, a brush refused by its check is
// named with the reason: all in one message on the calling thread, or, with refusals given,
// added there for a caller off the GUI thread to tell; a missing root is created empty.
// Directory links are not followed, so a link loop ends nothing.
QList<BrushCollectionData> gLoadBrushCollections(const QStringList& roots,
                                                 QList<std::exception_ptr>* refusals = nullptr);

// Tells the refused brush files in one message box, each file with its reason, which stays
// until the user closes it; nothing without refusals. GUI thread.
void gTellBrushRefusals(const QList<std::exception_ptr>& refusals);
// The refusals the box's text lists at the most, the rest behind its details: a box taller than
// the screen cannot be closed.
constexpr int gBrushRefusalsListed = 10;

#endif // BRUSHCOLLECTIONLOADER_H
