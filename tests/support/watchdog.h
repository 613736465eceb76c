#ifndef WATCHDOG_H
#define WATCHDOG_H

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace kelotest {

// Ends the process, saying so on standard error, when it still lives after the seconds: a GUI
// thread caught in a loop would never come back to a test's own wait.
class Watchdog
{
public:
    Watchdog(const int seconds, const std::string& said)
        : mThread([this, seconds, said] {
              std::unique_lock<std::mutex> lock(mMutex);
              if (!mDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return mEnded; })) {
                  std::fprintf(stderr, "%s\n", said.c_str());
                  std::_Exit(3);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mEnded = true;
        }
        mDone.notify_all();
        mThread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mEnded = false;
    std::thread mThread;
};

} // namespace kelotest

#endif // WATCHDOG_H
