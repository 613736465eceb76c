#ifndef TESTPROCESS_H
#define TESTPROCESS_H

#include <QTemporaryDir>

#include <memory>

class QApplication;

namespace kelotest {

// What every test program sets up before its tests run: HOME and the XDG folders in a
// temporary folder, the OpenGL attributes and default format kelo uses, a QApplication
// and message boxes recorded instead of shown. Without DISPLAY it runs offscreen.
class TestProcess
{
public:
    TestProcess(int& argc, char** argv);
    ~TestProcess();

private:
    QTemporaryDir mHome;
    std::unique_ptr<QApplication> mApp;
};

} // namespace kelotest

#endif // TESTPROCESS_H
