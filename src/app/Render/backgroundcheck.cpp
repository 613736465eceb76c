#include "backgroundcheck.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Checks held by the seam wait here until released.
struct Hold
{
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
};

Hold& hold()
{
    // left for the threads of checks that never end, which may outlive any static
    static Hold* const sHold = new Hold;
    return *sHold;
}

void run(const std::function<void()>& work)
{
    {
        std::unique_lock<std::mutex> lock(hold().mutex);
        hold().released.wait(lock, [] { return !hold().held; });
    }
    work();
}

// Starts each check's thread. Making a thread takes the caller up to tens of milliseconds on
// a busy machine, so the callers only queue the work, and this thread makes the threads. It
// lives as long as the process.
class Launcher
{
public:
    Launcher()
    {
        std::thread([this] {
            for (;;) {
                std::unique_lock<std::mutex> lock(mMutex);
                mQueued.wait(lock, [this] { return !mWork.empty(); });
                std::function<void()> work = std::move(mWork.front());
                mWork.pop_front();
                lock.unlock();
                std::thread(run, std::move(work)).detach();
            }
        }).detach();
    }

    void queue(std::function<void()> work)
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mWork.push_back(std::move(work));
        }
        mQueued.notify_one();
    }

private:
    std::mutex mMutex;
    std::condition_variable mQueued;
    std::deque<std::function<void()>> mWork;
};

Launcher& launcher()
{
    // left for its thread, which lives as long as the process
    static Launcher* const sLauncher = new Launcher;
    return *sLauncher;
}

} // namespace

void gStartBackgroundCheck(std::function<void()> work)
{
    launcher().queue(std::move(work));
}

void gHoldBackgroundChecks(const bool held)
{
    {
        const std::lock_guard<std::mutex> lock(hold().mutex);
        hold().held = held;
    }
    hold().released.notify_all();
}
