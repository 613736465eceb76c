/*
 * Implements the set-up, clean-up and helpers that the widget tests share. Set-up and clean-up
 * mirror each other around the base fixture, and the written icons are kept in a list for the
 * whole process because the helper is static.
 */
#include "shellfixture.h"

#include "Private/ksettings.h"
#include "canvas.h"
#include "sizesetter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace {
// icons a test wrote where the settings look: the next test of the process must not find them
QStringList gWrittenIcons;
} // namespace

void kelotest::ShellTest::SetUp()
{
    CanvasWindowTest::SetUp();
    mOldButtonSize = kSizesUI::button.get();
    kSizesUI::button.set(22);
}

void kelotest::ShellTest::TearDown()
{
    // Widgets waiting for deletion go first, while the scenes and sizes they may use are still in
    // place.
    runDeferredDeletes();
    for (const QString& path : qAsConst(gWrittenIcons))
        QFile::remove(path);
    gWrittenIcons.clear();
    kSizesUI::button.set(mOldButtonSize);
    CanvasWindowTest::TearDown();
}

Canvas* kelotest::ShellTest::newNamedScene(const QString& name)
{
    Canvas* const scene = newScene();
    scene->prp_setName(name);
    return scene;
}

QString kelotest::ShellTest::writeIcon(const int widgetSize, const QString& name,
                                       const QColor& color, const int side)
{
    const QString dir = kSettings::sSettingsDir() + "/icons/" + QString::number(widgetSize);
    const QString path = dir + "/" + name;
    // Noted before writing, so clean-up covers the file however the save ends.
    gWrittenIcons << path;
    // The name may contain a subfolder, so the folder comes from the full path.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    image.save(path);
    return path;
}

void kelotest::ShellTest::showExposed(QWidget* const widget, const QSize& size)
{
    // Changing the flags hides a visible widget, so this has to precede show.
    widget->setWindowFlags(widget->windowFlags() | Qt::FramelessWindowHint);
    widget->resize(size);
    widget->show();
    // A failure here returns from this helper only, not from the calling test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
}

void kelotest::ShellTest::runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

kelotest::GoldenFont::GoldenFont() : mOld(QApplication::font())
{
    QFont font("DejaVu Sans");
    // A size in pixels does not vary with the screen's resolution.
    font.setPixelSize(12);
    QApplication::setFont(font);
}

kelotest::GoldenFont::~GoldenFont()
{
    QApplication::setFont(mOld);
}

QImage kelotest::picture(QWidget* const widget)
{
    QCoreApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
