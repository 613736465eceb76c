#ifndef PROCESSOBJECTS_H
#define PROCESSOBJECTS_H

#include <memory>

class Actions;
class Document;
class TaskScheduler;

// The core's process-wide objects that kelo owns for its run: the scheduler, the document
// on it and the actions on the document, built in that order and destroyed in reverse.
// The application's test programs build the same set once.
class ProcessObjects
{
public:
    // cpuThreads below 1 takes the machine's thread count
    explicit ProcessObjects(int cpuThreads = 0);
    ~ProcessObjects();
    ProcessObjects(const ProcessObjects&) = delete;
    ProcessObjects& operator=(const ProcessObjects&) = delete;

    TaskScheduler& scheduler() const { return *mScheduler; }
    Document& document() const { return *mDocument; }
    Actions& actions() const { return *mActions; }

private:
    std::unique_ptr<TaskScheduler> mScheduler;
    std::unique_ptr<Document> mDocument;
    std::unique_ptr<Actions> mActions;
};

#endif // PROCESSOBJECTS_H
