#ifndef PROCESSOBJECTS_H
#define PROCESSOBJECTS_H

#include <memory>

class Actions;
class Document;
class EffectsLoader;
class MemoryHandler;
class RenderHandler;
class TaskScheduler;
class VideoEncoder;

// The process-wide objects that kelo owns for its run: the scheduler, the document on it,
// the actions on the document and the effects loader, built in that order and destroyed in
// reverse. The application's test programs build the same set once.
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
    EffectsLoader& effectsLoader() const { return *mEffectsLoader; }

    // The GPU start-up, in one step: the loader's context with the shared squares and
    // programs, then the scheduler's GPU thread, whose context uses them. Throws; kelo
    // cannot go on without it.
    void initializeGpu();
    // The encoder of rendered files and the render handler that feeds it, last; the
    // memory handler, when given, plays a preview of what is rendered when memory runs out.
    void initializeRendering(MemoryHandler* memory = nullptr);
    VideoEncoder& encoder() const { return *mEncoder; }
    RenderHandler& renderHandler() const { return *mRenderHandler; }

    // A shader the loader compiled again: every scene's effects that run it render again,
    // then the action closes.
    void connectShaderReload();

private:
    std::unique_ptr<TaskScheduler> mScheduler;
    std::unique_ptr<Document> mDocument;
    std::unique_ptr<Actions> mActions;
    std::unique_ptr<EffectsLoader> mEffectsLoader;
    std::shared_ptr<VideoEncoder> mEncoder;
    std::unique_ptr<RenderHandler> mRenderHandler;
};

#endif // PROCESSOBJECTS_H
