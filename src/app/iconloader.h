#ifndef ICONLOADER_H
#define ICONLOADER_H

#include <QString>

class QImage;
class QObject;

// Renders the application's vector icons once per interface size into PNG files in the
// icons folder of the settings folder; widgets load those files by name. Files that exist
// are kept, except the scaled bitmaps, which are written at every run. GUI thread only.
namespace IconLoader {

// Renders an SVG at a scale; false when the PNG exists already. Throws when it cannot save.
bool generate(const QString& svgPath, const QString& pngPath, qreal scale);
// Renders an SVG over a copy of a background; false when the PNG exists already. Throws
// when it cannot save.
bool generate(const QString& svgPath, const QImage& background, const QString& pngPath);

// The toolbar buttons of one widget size; throws.
void generateButtons(int widgetSize, int buttonSize);
// Every icon of one widget size; throws. Without the version file "ver" the size's folder
// is rebuilt from nothing.
void generateAll(int widgetSize, int buttonSize);

// The width a bitmap of width bitmapWidth, drawn for widget size 22, takes at widgetSize:
// rounded up and kept at the parity of bitmapWidth.
int scaledWidth(int widgetSize, int bitmapWidth);

// Generates the icons of the current sizes now and again at every change of the button
// size, for as long as context lives; a failure is reported, not thrown.
void generateOnButtonSize(QObject* context);

constexpr int sVersion = 0;

} // namespace IconLoader

#endif // ICONLOADER_H
