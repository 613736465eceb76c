// The floor of kelo's start: a bare main window of the same shape (six docks with plain
// contents, menus, toolbar items, a status bar) around a bare OpenGL widget of the same
// format, shown maximized and closed at that widget's first frame. It prints the stamps
// kelo-startup-driver prints, from the spawn. Links Qt alone: loading kelo's libraries is
// part of what it is measured against.
#include "support/startstamps.h"
#include "surfaceformat.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QStatusBar>
#include <QToolBar>

namespace {

constexpr int kMenus = 7;
constexpr int kEntriesPerMenu = 12;
constexpr int kToolButtons = 20;

class ClearingWidget : public QOpenGLWidget, protected QOpenGLFunctions
{
protected:
    void initializeGL() override { initializeOpenGLFunctions(); }
    void paintGL() override
    {
        glClearColor(0.3f, 0.3f, 0.3f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

void addDocks(QMainWindow& window)
{
    const struct
    {
        const char* title;
        Qt::DockWidgetArea area;
        bool shown;
    } docks[] = {{"Fill and Stroke", Qt::RightDockWidgetArea, true},
                 {"Timeline", Qt::BottomDockWidgetArea, true},
                 {"Brush Settings", Qt::LeftDockWidgetArea, false},
                 {"Align", Qt::RightDockWidgetArea, false},
                 {"Selected Objects", Qt::LeftDockWidgetArea, true},
                 {"Files", Qt::LeftDockWidgetArea, true}};
    for (const auto& d : docks) {
        const auto dock = new QDockWidget(d.title, &window);
        dock->setWidget(new QLabel(d.title));
        window.addDockWidget(d.area, dock);
        dock->setVisible(d.shown);
    }
}

void addMenusAndTools(QMainWindow& window)
{
    for (int m = 0; m < kMenus; m++) {
        QMenu* const menu = window.menuBar()->addMenu(QString("Menu %1").arg(m));
        for (int e = 0; e < kEntriesPerMenu; e++)
            menu->addAction(QString("Entry %1").arg(e));
    }
    QToolBar* const tools = window.addToolBar("Toolbar");
    for (int t = 0; t < kToolButtons; t++) {
        tools->addAction(QString("T%1").arg(t))->setCheckable(true);
        if (t % 5 == 4)
            tools->addSeparator();
    }
    const auto layouts = new QComboBox;
    layouts->addItem("Layout 0");
    tools->addWidget(layouts);
    window.statusBar()->addPermanentWidget(new QLabel("Status"));
}

} // namespace

int main(int argc, char** argv)
{
    kelotest::stamp("main");
    gSetupDefaultSurfaceFormat();
    QApplication app(argc, argv);
    QMainWindow window;
    addDocks(window);
    addMenusAndTools(window);
    const auto centre = new ClearingWidget;
    window.setCentralWidget(centre);
    QObject::connect(centre, &QOpenGLWidget::frameSwapped, &window, [&window] {
        kelotest::stamp("first frame");
        window.close();
    });
    kelotest::stamp("window built");
    window.showMaximized();
    kelotest::stamp("window shown");
    return app.exec();
}
