#ifndef SHELLFIXTURE_H
#define SHELLFIXTURE_H

#include "canvaswindowfixture.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class QWidget;

namespace kelotest {

// Tests of the shell's widgets: the canvas window tests' scenes and widget size, and
// helpers for icons and windows.
class ShellTest : public CanvasWindowTest
{
protected:
    // also a button size of 22
    void SetUp() override;
    void TearDown() override;

    // a named scene, removed at the end of the test
    Canvas* newNamedScene(const QString& name);
    // a one-colour icon of the given side in the settings' icons folder of a widget size,
    // removed when the test ends
    static QString writeIcon(int widgetSize, const QString& name, const QColor& color,
                             int side = 8);
    // frameless, of the size, shown and exposed
    static void showExposed(QWidget* widget, const QSize& size);
    // runs the deleteLater calls made so far
    static void runDeferredDeletes();

private:
    int mOldButtonSize = 0;
};

// While it lives, widgets built take the font their goldens were taken with, whatever the
// machine's default.
class GoldenFont
{
public:
    GoldenFont();
    ~GoldenFont();
    Q_DISABLE_COPY(GoldenFont)

private:
    const QFont mOld;
};

// The widget as it shows on screen, its OpenGL children included, without alpha.
QImage picture(QWidget* widget);

} // namespace kelotest

#endif // SHELLFIXTURE_H
