// kelo's start-up as kelo runs it, with what its tests and benchmarks need to watch and end
// it. KELO_DRIVER_CASE chooses what happens beside the run:
//   (unset)        the window closes at the first frame of a shown canvas, or as soon as
//                  the event loop runs when no canvas is shown
//   throw-in-loop  a handler inside the event loop throws
//   exit-in-loop   a handler inside the event loop calls exit(3), as a library may
//   throw-at:<m>   the start-up step announced by the splash message <m> throws
//   no-gl-at:<m>   no OpenGL context can be made current during the step <m>
//   font12         the application font is one whose metrics are 12 pixels high
//   filter:<entry> the View menu's Filtering entry is triggered once the window shows
//   real-boxes     the message boxes are kelo's own, shown; each is held open as a user
//                  reads it, then its button is clicked
// Lines of its own start with "driver:", so that kelo's console lines stay apart. The
// message boxes print as "box: fatal|critical <text or trail>" lines, line ends as " | "
// (real ones with the text they show, and "driver: box gone by itself after <ms> ms" when one
// closes before its click). Its "at <ms> ms" lines time the milestones from the spawn
// (startstamps.h).
#include "Animators/animator.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/MainWindow/mainwindow.h"
#include "GUI/hardwareusagewidget.h"
#include "GUI/kelosplash.h"
#include "GUI/usagewidget.h"
#include "Paint/brushcollectiondata.h"
#include "Private/Tasks/taskscheduler.h"
#include "Private/kfiltersettings.h"
#include "ShaderEffects/shadereffectcreator.h"
#include "canvas.h"
#include "exceptions.h"
#include "menuentry.h"
#include "offscreenqgl33c.h"
#include "sizesetter.h"
#include "startstamps.h"
#include "startup.h"
#include "uiglobals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace {

using kelotest::sayDriver;
using kelotest::stamp;

// Watches for the message boxes kelo shows, from every event loop, nested ones too: prints each
// box as it shows, holds it open as long as a user takes to read it and clicks its button.
// A box that closes before then is printed as gone by itself.
class BoxReader : public QObject
{
public:
    // long past any "100 ms a character" of a short message
    static constexpr int sHeldMs = 2000;

    explicit BoxReader(QObject* const parent) : QObject(parent)
    {
        const auto timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &BoxReader::look);
        timer->start(20);
    }

private:
    void look()
    {
        if (mBox && mBox->isVisible()) {
            if (mShown.elapsed() >= sHeldMs) {
                mClicked = true;
                mBox->buttons().first()->click();
            }
            return;
        }
        if (mBox && !mClicked)
            sayDriver(QString("box gone by itself after %1 ms").arg(mShown.elapsed()));
        mBox = nullptr;
        for (QWidget* const widget : QApplication::topLevelWidgets()) {
            const auto box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible() || mSeen.contains(box))
                continue;
            mBox = box;
            mSeen << box;
            mClicked = false;
            mShown.start();
            const bool fatal = box->icon() == QMessageBox::Critical;
            std::cout << "box: " << (fatal ? "fatal " : "critical ")
                      << box->text().trimmed().replace('\n', " | ").toStdString() << std::endl;
            return;
        }
    }

    QPointer<QMessageBox> mBox;
    QList<QPointer<QMessageBox>> mSeen;
    bool mClicked = false;
    QElapsedTimer mShown;
};

// The window closes once no box waits for its click: closing under an open box would end
// the box's loop with the application's.
void closeWhenNoBox(QWidget& window)
{
    if (QApplication::activeModalWidget())
        QTimer::singleShot(50, &window, [&window] { closeWhenNoBox(window); });
    else
        window.close();
}

void closeAtFirstFrame(MainWindow& window)
{
    for (CanvasWindow* const canvas : window.findChildren<CanvasWindow*>()) {
        if (!canvas->isVisible())
            continue;
        const auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(canvas, &QOpenGLWidget::frameSwapped, &window, [=, &window] {
            QObject::disconnect(*once);
            stamp("first frame");
            const Canvas* const scene = canvas->getCurrentCanvas();
            sayDriver("frame of " + (scene ? "scene " + scene->prp_getName() : "no scene"));
            // after the swap's own handling: closing inside it crashed now and then
            QTimer::singleShot(0, &window, [&window] { closeWhenNoBox(window); });
        });
        return;
    }
    QTimer::singleShot(0, &window, [&window] {
        stamp("event loop");
        closeWhenNoBox(window);
    });
}

int processThreads()
{
    return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).count();
}

} // namespace

int main(int argc, char** argv)
{
    stamp("main");
    const QString driverCase = qEnvironmentVariable("KELO_DRIVER_CASE");
    if (driverCase != "real-boxes") {
        gSetMessageBoxHook(
            [](const bool fatal, const QString&, const QString& text, const QString& details) {
                // one line each, whatever the text holds; a failure's whole trail where it has one
                const QString line =
                    (details.isEmpty() ? text : details).trimmed().replace('\n', " | ");
                std::cout << "box: " << (fatal ? "fatal " : "critical ") << line.toStdString()
                          << std::endl;
            });
    }

    StartupHooks hooks;
    hooks.applicationBuilt = [&driverCase](QApplication& app) {
        if (driverCase == "real-boxes")
            new BoxReader(&app);
        if (driverCase != "font12")
            return;
        QFont font("DejaVu Sans");
        for (int pixels = 6; pixels < 30; pixels++) {
            font.setPixelSize(pixels);
            if (QFontMetrics(font).height() == 12)
                break;
        }
        QApplication::setFont(font);
    };
    hooks.splashShown = [](KeloSplash& splash) {
        QObject::connect(&splash, &QSplashScreen::messageChanged,
                         [](const QString& message) { sayDriver("splash " + message); });
    };
    hooks.stepStarting = [&driverCase](const QString& message) {
        stamp("step " + message);
        if (driverCase == "throw-at:" + message)
            throw std::runtime_error("thrown at " + message.toStdString());
        if (driverCase.startsWith("no-gl-at:"))
            OffscreenQGL33c::sForceFailure(driverCase == "no-gl-at:" + message
                                               ? OffscreenQGL33c::GlStep::makeCurrent
                                               : OffscreenQGL33c::GlStep::none);
    };
    hooks.windowShown = [&driverCase](MainWindow& window) {
        stamp("window shown");
        sayDriver(QString("sizes %1 %2 %3 %4 mesh %5x%6")
                      .arg(kSizesUI::font.get())
                      .arg(kSizesUI::widget.get())
                      .arg(kSizesUI::button.get())
                      .arg(KEY_RECT_SIZE)
                      .arg(ALPHA_MESH_PIX->width())
                      .arg(ALPHA_MESH_PIX->height()));
        sayDriver("title " + window.windowTitle());
        sayDriver(QString("pools scheduler %1 usage %2 qt %3")
                      .arg(TaskScheduler::sInstance->cpuThreadCount())
                      .arg(window.getUsageWidget()->cpuBar()->maximum())
                      .arg(QThreadPool::globalInstance()->maxThreadCount()));
        QStringList shaders;
        for (const auto& creator : ShaderEffectCreator::sEffectCreators)
            shaders << creator->fName;
        sayDriver("shaders [" + shaders.join(",") + "]");
        // the brush dock's collections, read during start-up, with their brush counts
        QStringList collections;
        for (const BrushCollectionData& collection : BrushCollectionData::sData)
            collections << QString("%1:%2").arg(collection.fName).arg(collection.fBrushes.count());
        sayDriver("brushes [" + collections.join(",") + "]");
        if (driverCase.startsWith("filter:")) {
            const QString entry = driverCase.mid(7);
            if (QAction* const found =
                    kelotest::menuEntry(window.menuBar(), {"View", "Filtering", entry}))
                found->trigger();
            const kFilterSettings* const settings = kFilterSettings::sInstance;
            sayDriver(settings ? QString("filter dynamic %1 quality %2")
                                     .arg(settings->smartDisplay)
                                     .arg(int(settings->displayFilter))
                               : QString("filter none"));
        }
        if (driverCase == "throw-in-loop")
            QTimer::singleShot(0, [] { throw std::runtime_error("thrown in the loop"); });
        else if (driverCase == "exit-in-loop")
            QTimer::singleShot(0, [] { std::exit(3); });
        else
            closeAtFirstFrame(window);
    };
    const int status = gRunKelo(argc, argv, hooks);
    sayDriver(QString("threads %1").arg(processThreads()));
    sayDriver(QString("status %1").arg(status));
    return status;
}
