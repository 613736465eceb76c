#ifndef IMPORTKRA_H
#define IMPORTKRA_H

#include <QImage>
#include <QString>

// The merged image a Krita archive stores beside its layers.
namespace ImportKRA {
// Null at once without the flag, and null when the stored image cannot be decoded. The
// archive's own errors (no archive, no "mergedimage.png") and a declared size past the
// image limits fail before anything is decoded. Touches no shared state.
QImage loadMergedKRAFile(const QString& path, bool useStoredMerged);
} // namespace ImportKRA

#endif // IMPORTKRA_H
