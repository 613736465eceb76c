/*
 * Owns the long-lived objects and fixes their order: each is built after the ones it refers to and
 * destroyed before them. The encoder and the render handler exist only after initializeRendering,
 * so their accessors may not be used earlier.
 */
#include "processobjects.h"

#include "Private/Tasks/taskscheduler.h"
#include "Render/renderhandler.h"
#include "Render/videoencoder.h"
#include "ShaderEffects/shadereffectprogram.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "effectsloader.h"

ProcessObjects::ProcessObjects(int cpuThreads)
    : mScheduler(cpuThreads > 0 ? std::make_unique<TaskScheduler>(cpuThreads)
                                : std::make_unique<TaskScheduler>()),
      mDocument(std::make_unique<Document>(*mScheduler)),
      mActions(std::make_unique<Actions>(*mDocument)),
      mEffectsLoader(std::make_unique<EffectsLoader>())
{
}

ProcessObjects::~ProcessObjects()
{
    // The render handler keeps references to the document and the encoder, so it goes before both.
    mRenderHandler.reset();
    // a step still on the disk thread holds the encoder until the scheduler ends it
    mEncoder.reset();
    mEffectsLoader.reset();
    mActions.reset();
    mDocument.reset();
    mScheduler.reset();
}

void ProcessObjects::initializeGpu()
{
    mEffectsLoader->initializeGpu();
    mScheduler->initializeGpu();
}

void ProcessObjects::connectShaderReload()
{
    Document* const document = mDocument.get();
    // The document is the connection's context, which ends the connection with it. Being direct,
    // the update runs inside the emit, before the loader goes on.
    QObject::connect(
        mEffectsLoader.get(), &EffectsLoader::programChanged, document,
        [document](ShaderEffectProgram* program) {
            for (const auto& scene : document->getScenes())
                scene->updateIfUsesProgram(program);
            document->actionFinished();
        },
        Qt::DirectConnection);
}

void ProcessObjects::initializeRendering(MemoryHandler* const memory)
{
    mEncoder = StdSelfRef::sCreate<VideoEncoder>();
    mRenderHandler = std::make_unique<RenderHandler>(*mDocument, *mEncoder, memory);
}
