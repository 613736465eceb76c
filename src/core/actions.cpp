/*
 * Builds the commands, keeps their states in step with the active scene, and runs operations on
 * that scene. A triggered undoable command pushes its undo name, then goes through onScene(),
 * which calls the Canvas, reports a failure and tells the document that the action is finished.
 * Document::activeSceneSet leads to connectToActiveScene(), which sets the scene pointer the
 * commands read and moves the signal connections to the new scene. Imports and links take their
 * own path: they throw on some failures, and end the action themselves once the object is in
 * place.
 */
#include "actions.h"

#include "Animators/qrealaction.h"
#include "Boxes/containerbox.h"
#include "canvas.h"
#include "dialogsinterface.h"
#include "document.h"
#include "exceptions.h"
#include "fileextensions.h"
#include "importhandler.h"
#include "mediafactories.h"
#include "modalhooks.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include <optional>

Actions* Actions::sInstance = nullptr;

Actions::Actions(Document& document) : mDocument(document)
{
    sInstance = this;
    connect(&document, &Document::activeSceneSet, this, &Actions::connectToActiveScene);

    // The conditions read mActiveScene when they are called, not when the command is made, so the
    // commands are built once and follow each change of scene.
    const auto sceneActive = [this]() { return mActiveScene != nullptr; };
    const auto selection = [this]() { return boxesSelected(); };
    // A plain Action, not an undoable one: it pushes no undo name. The text carries the scene's
    // name, so a rename has to raise it again; connectToActiveScene() arranges that.
    deleteSceneAction = new Action(
        sceneActive, [this]() { deleteActiveScene(); },
        [this]() {
            return mActiveScene ? "Delete " + mActiveScene->prp_getName() : "Delete Scene";
        },
        this);
    sceneSettingsAction = new Action(
        sceneActive,
        [this]() {
            if (mActiveScene)
                DialogsInterface::instance()->showSceneSettingsDialog(mActiveScene);
        },
        "Settings...", this);
    // Undo and redo are plain Actions, as they walk the undo stack and must not push a name of
    // their own onto it. Their texts come from the stack and change with each step.
    undoAction = new Action(
        [this]() { return mActiveScene && mActiveScene->getUndoRedoStack()->canUndo(); },
        [this]() { onScene([](Canvas* scene) { scene->undo(); }); },
        [this]() { return mActiveScene ? mActiveScene->getUndoRedoStack()->undoText() : "Undo"; },
        this);
    redoAction = new Action(
        [this]() { return mActiveScene && mActiveScene->getUndoRedoStack()->canRedo(); },
        [this]() { onScene([](Canvas* scene) { scene->redo(); }); },
        [this]() { return mActiveScene ? mActiveScene->getUndoRedoStack()->redoText() : "Redo"; },
        this);

    raiseAction = selectionCommand("Raise", &Canvas::raiseSelectedBoxes);
    lowerAction = selectionCommand("Lower", &Canvas::lowerSelectedBoxes);
    raiseToTopAction = selectionCommand("Raise to Top", &Canvas::raiseSelectedBoxesToTop);
    lowerToBottomAction = selectionCommand("Lower to Bottom", &Canvas::lowerSelectedBoxesToBottom);

    objectsToPathAction = selectionCommand("Object to Path", &Canvas::convertSelectedBoxesToPath);
    strokeToPathAction =
        selectionCommand("Stroke to Path", &Canvas::convertSelectedPathStrokesToPath);

    groupAction = selectionCommand("Group", &Canvas::groupSelectedBoxes);
    ungroupAction = selectionCommand("Ungroup", &Canvas::ungroupSelectedBoxes);

    pathsUnionAction = selectionCommand("Union", &Canvas::selectedPathsUnion);
    pathsDifferenceAction = selectionCommand("Difference", &Canvas::selectedPathsDifference);
    pathsIntersectionAction = selectionCommand("Intersection", &Canvas::selectedPathsIntersection);
    pathsDivisionAction = selectionCommand("Division", &Canvas::selectedPathsDivision);
    pathsExclusionAction = selectionCommand("Exclusion", &Canvas::selectedPathsExclusion);
    pathsCombineAction = selectionCommand("Combine", &Canvas::selectedPathsCombine);
    pathsBreakApartAction = selectionCommand("Break Apart", &Canvas::selectedPathsBreakApart);

    // Works on boxes or on points, so either selection enables it. With no box but two points
    // selected the inner bracket is false and the command can run. This is why it also listens to
    // pointSelectionChanged, unlike the other commands.
    deleteAction = undoable(
        "Delete",
        [this]() {
            return mActiveScene &&
                   !(mActiveScene->isBoxSelectionEmpty() && mActiveScene->isPointSelectionEmpty());
        },
        &Canvas::deleteAction);
    copyAction = undoable("Copy", selection, &Canvas::copyAction);
    // Needs a scene but no selection, since the pasted content comes from elsewhere.
    pasteAction = undoable("Paste", sceneActive, &Canvas::pasteAction);
    cutAction = undoable("Cut", selection, &Canvas::cutAction);
    duplicateAction = undoable("Duplicate", selection, &Canvas::duplicateAction);

    // The two rotations share one Canvas call and differ in the sign of the angle: 90 is
    // clockwise, -90 counterclockwise. The lambda is there to supply the argument, which
    // selectionCommand() cannot do.
    rotate90CWAction =
        undoable(QString::fromUtf8("Rotate 90\u00b0 CW"), selection,
                 [](Canvas* scene) { scene->rotateSelectedBoxesStartAndFinish(90); });
    rotate90CCWAction =
        undoable(QString::fromUtf8("Rotate 90\u00b0 CCW"), selection,
                 [](Canvas* scene) { scene->rotateSelectedBoxesStartAndFinish(-90); });
    flipHorizontalAction =
        selectionCommand("Flip Horizontal", &Canvas::flipSelectedBoxesHorizontally);
    flipVerticalAction = selectionCommand("Flip Vertical", &Canvas::flipSelectedBoxesVertically);
}

Actions::~Actions()
{
    // A newer instance may have taken the pointer over in its constructor; then it stays as it is.
    if (sInstance == this)
        sInstance = nullptr;
}

void Actions::afterAction() const
{
    mDocument.actionFinished();
}

bool Actions::boxesSelected() const
{
    return mActiveScene && !mActiveScene->isBoxSelectionEmpty();
}

void Actions::onScene(const std::function<void(Canvas*)>& op) const
{
    // The pointer is taken once, so op gets the scene that was active at the start. With no scene
    // the function returns before afterAction(), and no action ends.
    Canvas* const scene = mActiveScene;
    if (!scene)
        return;
    // The exception stops here, so Action::execute() does not report it a second time, and
    // afterAction() below runs after a failure as well as after success. An exception not derived
    // from std::exception would pass through and skip it.
    try {
        op(scene);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
    afterAction();
}

UndoableAction* Actions::undoable(const QString& text, const std::function<bool()>& canExecute,
                                  const std::function<void(Canvas*)>& op)
{
    // Triggering does not ask canExecute again, so the scene is checked here too. The name must go
    // to the same scene that onScene() will then work on; both read mActiveScene during the one
    // call.
    const auto pushName = [this](const QString& name) {
        if (mActiveScene)
            mActiveScene->pushUndoRedoName(name);
    };
    return new UndoableAction(
        canExecute, [this, op]() { onScene(op); }, text, pushName, this);
}

// Wraps a Canvas method without arguments into a command that needs at least one selected box. A
// command with another condition or with arguments goes to undoable() directly.
UndoableAction* Actions::selectionCommand(const QString& text, void (Canvas::*op)())
{
    return undoable(
        text, [this]() { return boxesSelected(); }, [op](Canvas* scene) { (scene->*op)(); });
}

// connectToActiveScene() refreshes the commands in this list and ties them to the selection. An
// undoable command left out of it would keep the enabled state it had when its QAction was
// connected. Undo, redo and the two scene commands are handled there by name.
QList<UndoableAction*> Actions::selectionCommands() const
{
    return {raiseAction,
            lowerAction,
            raiseToTopAction,
            lowerToBottomAction,
            objectsToPathAction,
            strokeToPathAction,
            groupAction,
            ungroupAction,
            pathsUnionAction,
            pathsDifferenceAction,
            pathsIntersectionAction,
            pathsDivisionAction,
            pathsExclusionAction,
            pathsCombineAction,
            pathsBreakApartAction,
            deleteAction,
            copyAction,
            pasteAction,
            cutAction,
            duplicateAction,
            rotate90CWAction,
            rotate90CCWAction,
            flipHorizontalAction,
            flipVerticalAction};
}

void Actions::connectToActiveScene(Canvas* scene)
{
    // Set before anything is raised, because the raise calls evaluate conditions and texts that
    // read this pointer. The scene may be null: the commands are then still raised, which disables
    // them, and no connections are made.
    mActiveScene = scene;
    mActiveSceneConnections.clear();

    deleteSceneAction->raiseCanExecuteChanged();
    deleteSceneAction->raiseTextChanged();
    if (scene) {
        // Kept in mActiveSceneConnections like the others below, so that the next change of scene
        // clears it.
        mActiveSceneConnections << connect(scene, &Property::prp_nameChanged, deleteSceneAction,
                                           &Action::raiseTextChanged);
    }
    sceneSettingsAction->raiseCanExecuteChanged();

    // Raised by hand once, since the new scene's stack signals only what changes from now on.
    // Moving from a scene with something to undo to one without must disable Undo at once.
    for (Action* const entry : {undoAction, redoAction}) {
        entry->raiseCanExecuteChanged();
        entry->raiseTextChanged();
    }
    if (scene) {
        UndoRedoStack* const stack = scene->getUndoRedoStack();
        mActiveSceneConnections << connect(stack, &UndoRedoStack::canUndoChanged, undoAction,
                                           &Action::raiseCanExecuteChanged)
                                << connect(stack, &UndoRedoStack::undoTextChanged, undoAction,
                                           &Action::raiseTextChanged)
                                << connect(stack, &UndoRedoStack::canRedoChanged, redoAction,
                                           &Action::raiseCanExecuteChanged)
                                << connect(stack, &UndoRedoStack::redoTextChanged, redoAction,
                                           &Action::raiseTextChanged);
    }

    // Paste is in the list as well, though its condition is just an active scene; the raise for a
    // new selection then repeats the same state.
    for (UndoableAction* const entry : selectionCommands()) {
        entry->raiseCanExecuteChanged();
        if (scene) {
            mActiveSceneConnections << connect(scene, &Canvas::objectSelectionChanged, entry,
                                               &Action::raiseCanExecuteChanged);
        }
    }
    if (scene) {
        mActiveSceneConnections << connect(scene, &Canvas::pointSelectionChanged, deleteAction,
                                           &Action::raiseCanExecuteChanged);
    }
}

void Actions::deleteActiveScene()
{
    Canvas* const scene = mActiveScene;
    if (!scene)
        return;
    const QString name = scene->prp_getName();
    // The answer is an index into the button list: 0 is Cancel, 1 is Delete. Anything but 1,
    // including whatever a dismissed question gives, leaves the scene in place.
    const int choice = ModalHooks::sQuestion(
        nullptr, "Delete " + name,
        QString("Are you sure you want to delete %1? This action cannot be undone.").arg(name),
        {"Cancel", "Delete"}, 0);
    if (choice != 1)
        return;
    mDocument.removeScene(scene->ref<Canvas>());
}

// Goes to the document rather than through onScene(), so a change of tool needs no scene and ends
// no user action.
void Actions::setCanvasMode(CanvasMode mode)
{
    mDocument.setCanvasMode(mode);
}

void Actions::setMovePathMode()
{
    setCanvasMode(CanvasMode::boxTransform);
}

void Actions::setMovePointMode()
{
    setCanvasMode(CanvasMode::pointTransform);
}

void Actions::setAddPointMode()
{
    setCanvasMode(CanvasMode::pathCreate);
}

void Actions::setDrawPathMode()
{
    setCanvasMode(CanvasMode::drawPath);
}

void Actions::setPaintMode()
{
    setCanvasMode(CanvasMode::paint);
}

void Actions::setCircleMode()
{
    setCanvasMode(CanvasMode::circleCreate);
}

void Actions::setRectangleMode()
{
    setCanvasMode(CanvasMode::rectCreate);
}

void Actions::setTextMode()
{
    setCanvasMode(CanvasMode::textCreate);
}

void Actions::setNullMode()
{
    setCanvasMode(CanvasMode::nullCreate);
}

void Actions::setPickPaintSettingsMode()
{
    setCanvasMode(CanvasMode::pickFillStroke);
}

// selection changes end no action
void Actions::selectAllAction() const
{
    if (mActiveScene)
        mActiveScene->selectAllAction();
}

void Actions::invertSelectionAction() const
{
    if (mActiveScene)
        mActiveScene->invertSelectionAction();
}

void Actions::clearSelectionAction() const
{
    if (mActiveScene)
        mActiveScene->clearSelectionAction();
}

void Actions::setTextAlignment(Qt::Alignment alignment) const
{
    // The default is stored inside the operation, so without an active scene it stays unchanged.
    // It is stored before the scene is called and therefore remains even if the scene's call
    // throws. The other text setters below work the same way.
    onScene([this, alignment](Canvas* scene) {
        mDocument.textAlignment = alignment;
        scene->setSelectedTextAlignment(alignment);
    });
}

void Actions::setTextVAlignment(Qt::Alignment alignment) const
{
    onScene([this, alignment](Canvas* scene) {
        mDocument.textVAlignment = alignment;
        scene->setSelectedTextVAlignment(alignment);
    });
}

void Actions::setFontFamilyAndStyle(const QString& family, const kFontStyle& style) const
{
    onScene([this, family, style](Canvas* scene) {
        mDocument.fontFamily = family;
        mDocument.fontStyle = style;
        scene->setSelectedFontFamilyAndStyle(family, style);
    });
}

void Actions::setFontSize(qreal size) const
{
    onScene([this, size](Canvas* scene) {
        mDocument.fontSize = size;
        scene->setSelectedFontSize(size);
    });
}

void Actions::connectPointsSlot() const
{
    onScene([](Canvas* scene) { scene->connectPoints(); });
}

void Actions::disconnectPointsSlot() const
{
    onScene([](Canvas* scene) { scene->disconnectPoints(); });
}

void Actions::mergePointsSlot() const
{
    onScene([](Canvas* scene) { scene->mergePoints(); });
}

void Actions::subdivideSegments() const
{
    onScene([](Canvas* scene) { scene->subdivideSegments(); });
}

void Actions::makePointCtrlsSymmetric() const
{
    onScene([](Canvas* scene) { scene->setPointCtrlsMode(CtrlsMode::symmetric); });
}

void Actions::makePointCtrlsSmooth() const
{
    onScene([](Canvas* scene) { scene->setPointCtrlsMode(CtrlsMode::smooth); });
}

void Actions::makePointCtrlsCorner() const
{
    onScene([](Canvas* scene) { scene->setPointCtrlsMode(CtrlsMode::corner); });
}

void Actions::makeSegmentLine() const
{
    onScene([](Canvas* scene) { scene->makeSegmentLine(); });
}

void Actions::makeSegmentCurve() const
{
    onScene([](Canvas* scene) { scene->makeSegmentCurve(); });
}

void Actions::newEmptyPaintFrame()
{
    onScene([](Canvas* scene) { scene->newEmptyPaintFrameAction(); });
}

void Actions::startSelectedStrokeColorTransform() const
{
    onScene([](Canvas* scene) { scene->startSelectedStrokeColorTransform(); });
}

void Actions::startSelectedFillColorTransform() const
{
    onScene([](Canvas* scene) { scene->startSelectedFillColorTransform(); });
}

void Actions::strokeCapStyleChanged(kStrokeStyle::Cap cap) const
{
    onScene([cap](Canvas* scene) { scene->setSelectedCapStyle(cap); });
}

void Actions::strokeJoinStyleChanged(kStrokeStyle::Join join) const
{
    onScene([join](Canvas* scene) { scene->setSelectedJoinStyle(join); });
}

void Actions::strokeWidthAction(const QrealAction& action) const
{
    // Capturing by reference is enough here, as onScene() runs the operation before it returns and
    // does not keep it.
    onScene([&action](Canvas* scene) { scene->strokeWidthAction(action); });
}

void Actions::applyPaintSettingToSelected(const PaintSettingsApplier& applier) const
{
    onScene([&applier](Canvas* scene) { scene->applyPaintSettingToSelected(applier); });
}

void Actions::updateAfterFrameChanged(int frame) const
{
    // Goes through onScene(), so a frame change ends a user action like an edit does.
    onScene([frame](Canvas* scene) { scene->anim_setAbsFrame(frame); });
}

void Actions::setRasterEffectsVisible(bool visible)
{
    // The flag comes first, so that the update of the boxes already sees the new setting.
    onScene([visible](Canvas* scene) {
        scene->setRasterEffectsVisible(visible);
        scene->updateAllBoxes(UpdateReason::userChange);
    });
}

void Actions::setPathEffectsVisible(bool visible)
{
    onScene([visible](Canvas* scene) {
        scene->setPathEffectsVisible(visible);
        scene->updateAllBoxes(UpdateReason::userChange);
    });
}

void Actions::setClipToCanvas(bool clip)
{
    // Compared before onScene(), so that setting the present value neither updates the boxes nor
    // ends an action.
    if (!mActiveScene || mActiveScene->getClipToCanvas() == clip)
        return;
    onScene([clip](Canvas* scene) {
        scene->setClipToCanvas(clip);
        scene->updateAllBoxes(UpdateReason::userChange);
    });
}

kBoxOrSound* Actions::importFile(const QString& path)
{
    Canvas* const scene = activeScene();
    if (!scene)
        return nullptr;
    // Index 0 is the top of the group. The zero position and frame leave the object where its
    // importer put it, in place and in time.
    return importFile(path, scene->getCurrentGroup(), 0, QPointF(), 0);
}

namespace {
// the object a file or folder imports as; failures of the image and video
// boxes and of the importers are reported here and make nothing
qsptr<kBoxOrSound> createForPath(const QString& path, Canvas* scene)
{
    // The folder test comes before the suffix tests, because a folder can have a suffix too: one
    // named "shots.png" becomes an image sequence, not an image box.
    const QFileInfo info(path);
    if (info.isDir())
        return createImageSequenceBox(path);
    const QString suffix = info.suffix();
    if (isSoundExt(suffix))
        return createSoundForPath(path);
    try {
        if (isImageExt(suffix))
            return createImageBox(path);
        if (isVideoExt(suffix))
            return createVideoForPath(path);
        // Thrown inside the try on purpose: a missing handler is reported like any failed import
        // and the result is null.
        if (!ImportHandler::sInstance)
            RuntimeThrow("No importers are registered");
        return ImportHandler::sInstance->import(path, scene);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
    return nullptr;
}
} // namespace

kBoxOrSound* Actions::importFile(const QString& path, ContainerBox* target, int index,
                                 const QPointF& position, int frame)
{
    // Taken from the target, not from the active scene, so an import into another scene's group
    // blocks the right undo stack. It may be null, in which case nothing is blocked.
    Canvas* const scene = target->getParentScene();
    qsptr<kBoxOrSound> obj;
    {
        // The block lasts to the end of this scope, also when something throws. Building and
        // shifting the object are thus kept out of the undo stack, while the insertion below is
        // recorded in it.
        std::optional<UndoBlockGuard> block;
        if (scene)
            block.emplace(scene->blockUndoRedo());
        if (!QFileInfo::exists(path))
            RuntimeThrow("File " + path + " does not exit.");
        obj = createForPath(path, scene);
        // Moves the object's timing by the given number of frames: 12 shifts it by 12, and 0 needs
        // no call.
        if (obj && frame != 0)
            obj->shiftAll(frame);
    }
    if (obj) {
        target->prp_pushUndoRedoName("Import File");
        target->insertContained(index, obj);
        // A sound has no bounding box, gives null here and skips the placement. For a box the
        // pivot is planned first, and the move stands between start and finish so that it counts
        // as one transform.
        if (const auto box = obj->toBoundingBox()) {
            box->planCenterPivotPosition();
            box->startPosTransform();
            box->moveByAbs(position);
            box->finishTransform();
        }
    }
    // Reached with a null object too, when createForPath() has reported a failure; nothing was
    // inserted then.
    afterAction();
    // A plain pointer: the local reference ends with this return, and the object lives on through
    // the container it was inserted in.
    return obj.get();
}

kBoxOrSound* Actions::linkFile(const QString& path)
{
    Canvas* const scene = activeScene();
    if (!scene)
        return nullptr;
    const QString suffix = QFileInfo(path).suffix();
    qsptr<kBoxOrSound> box;
    // An unsupported suffix throws to the caller before anything is added, so the scene is
    // unchanged and no action ends.
    if (suffix == "svg")
        box = createSvgLinkBox(path);
    else if (suffix == "ora" || suffix == "kra")
        box = createImageBox(path);
    else
        RuntimeThrow("Cannot link file format " + path);
    scene->getCurrentGroup()->addContained(box);
    afterAction();
    return box.get();
}

kBoxOrSound* Actions::handleDropEvent(QDropEvent* event, const QPointF& position, int frame)
{
    Canvas* const scene = activeScene();
    const QMimeData* const data = event->mimeData();
    if (!scene || !data->hasUrls())
        return nullptr;
    // Accepted before the import is tried, so the drop counts as taken even if the files then
    // fail. The return above leaves the event untouched for a drop without URLs or without a
    // scene.
    event->acceptProposedAction();
    const QList<QUrl> urls = data->urls();
    // With 3 URLs all 3 may be tried; with 40 the loop stops after 32, which bounds the number of
    // error reports.
    const int tried = qMin(urls.count(), 32);
    for (int i = 0; i < tried; i++) {
        // The try stands inside the loop so that a throw leads on to the next file. If the first
        // of three paths does not exist, it is reported, i becomes 1 and the second is imported;
        // the return then leaves the third alone.
        try {
            return importFile(urls.at(i).toLocalFile(), scene->getCurrentGroup(), 0, position,
                              frame);
        } catch (const std::exception& e) {
            gPrintExceptionCritical(e);
        }
    }
    return nullptr;
}
