#ifndef TESTPROCESS_H
#define TESTPROCESS_H

#include <QTemporaryDir>

#include <memory>

class FilesHandler;
class kSoundSettings;
class QApplication;

namespace kelotest {

// What every test program sets up before its tests run: HOME and the XDG folders in a
// temporary folder, the fonts of tests/data/fonts and no others, the OpenGL attributes and
// default format kelo uses, a QApplication with message boxes recorded instead of shown, the
// registry of external files, which the main window will own, and the global audio format,
// which start-up makes. Without DISPLAY it runs offscreen. Under the test runner its tests
// are marked for it (testmarks.h).
//
// A program runs many tests in one process, so each test starts as a process of its own
// would: with a fresh HOME of its own, no recorded message boxes and none of the calls an
// earlier test deferred.
class TestProcess
{
public:
    TestProcess(int& argc, char** argv);
    ~TestProcess();

private:
    QTemporaryDir mHome;
    std::unique_ptr<QApplication> mApp;
    std::unique_ptr<FilesHandler> mFiles;
    std::unique_ptr<kSoundSettings> mSoundSettings;
};

} // namespace kelotest

#endif // TESTPROCESS_H
