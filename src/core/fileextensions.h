#ifndef FILEEXTENSIONS_H
#define FILEEXTENSIONS_H

#include <QStringList>

// The file suffixes the program reads, lower case, in the order of the
// file-dialog filters.
namespace FileExtensions {
extern const QStringList image;
extern const QStringList sound;
extern const QStringList video;
extern const QStringList layers;

// "*.png *.jpg " and so on: each pattern followed by a blank
QString filters(const QStringList& suffixes);
QString imageFilters();
QString soundFilters();
QString videoFilters();
QString layersFilters();
} // namespace FileExtensions

// Suffix tests, given the suffix without its dot; letter case is ignored.
bool isImageExt(const QString& suffix);
bool isSoundExt(const QString& suffix);
bool isVideoExt(const QString& suffix);
bool isLayersExt(const QString& suffix);
bool isVectorExt(const QString& suffix);
bool isKlExt(const QString& suffix);

// The same tests on the text after the last dot of a path, or on the whole
// path when it has none.
bool hasImageExt(const QString& path);
bool hasSoundExt(const QString& path);
bool hasVideoExt(const QString& path);
bool hasVectorExt(const QString& path);
bool hasKlExt(const QString& path);

#endif // FILEEXTENSIONS_H
