/*
 * Draws the scene's gradients as rows with OpenGL and turns mouse presses into selection and
 * edits. Setting a scene drops the old rows, connects to the scene's signals and adds its
 * gradients; the menu commands then create and delete through the scene and leave the row list to
 * those signals. The scroll offset divided by the row height gives the top row, where painting
 * starts, and the hovered row shifts with it. After a press on a row, triggered passes the
 * gradient on and editFinished closes the edit.
 */
#include "displayedgradientswidget.h"

#include "Animators/sceneboundgradient.h"
#include "GUI/reported.h"
#include "canvas.h"
#include "colorwidgetshaders.h"
#include "document.h"
#include "modalhooks.h"
#include "propertyclipboard.h"
#include "sizesetter.h"

#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>

DisplayedGradientsWidget::DisplayedGradientsWidget(QWidget* const parent) : GLWidget(parent)
{
    setMouseTracking(true);
    if (Document::sInstance) {
        connect(Document::sInstance, &Document::activeSceneSet, this,
                &DisplayedGradientsWidget::setCurrentScene);
    }
    kSizesUI::widget.add(this, [this](int) {
        updateHeight();
        updateTopGradientId();
    });
}

int DisplayedGradientsWidget::rowHeight() const
{
    // At least 1, because presses, hover and scrolling divide by the row height.
    return qMax(1, kSizesUI::widget.get());
}

void DisplayedGradientsWidget::setCurrentScene(Canvas* const scene)
{
    if (scene == mScene)
        return;
    mGradients.clear();
    mGradientConns.clear();
    // With the selection emptied, addGradient selects the new scene's first gradient; it leaves a
    // selection that is still standing alone.
    setSelectedGradient(nullptr);
    mScene = scene;
    mSceneConn.clear();
    if (scene) {
        mSceneConn << connect(scene, &Canvas::gradientCreated, this,
                              &DisplayedGradientsWidget::addGradient);
        mSceneConn << connect(scene, &Canvas::gradientRemoved, this,
                              &DisplayedGradientsWidget::removeGradient);
        for (const auto& gradient : scene->getGradients())
            addGradient(gradient.get());
    }
    updateHeight();
}

void DisplayedGradientsWidget::addGradient(SceneBoundGradient* const gradient)
{
    mGradients << gradient;
    // Index i here and in mGradients belongs to the same gradient; removeGradient relies on this
    // when it takes one index out of both.
    const auto conn = std::make_shared<ConnContext>();
    *conn << connect(gradient, &Property::prp_absFrameRangeChanged, this,
                     qOverload<>(&QWidget::update));
    mGradientConns << conn;
    if (!mSelectedGradient)
        setSelectedGradient(gradient);
    updateHeight();
    update();
}

void DisplayedGradientsWidget::removeGradient(SceneBoundGradient* const gradient)
{
    const int i = mGradients.indexOf(gradient);
    if (i == -1)
        return;
    mGradientConns.removeAt(i);
    mGradients.removeAt(i);
    // The removed row is already out of the list, so index i now holds the row that followed it.
    // Removing the last of three rows gives qMin(2, 1) and selects the new last one; removing the
    // first selects the row that moved up to 0.
    if (mSelectedGradient == gradient) {
        setSelectedGradient(mGradients.isEmpty() ? nullptr
                                                 : mGradients.at(qMin(i, mGradients.count() - 1)));
    }
    updateHeight();
    update();
}

void DisplayedGradientsWidget::setSelectedGradient(Gradient* const gradient)
{
    // Selecting the same gradient again is silent, which ends the round trip where GradientWidget
    // answers triggered with a selectionChanged that calls back here.
    if (gradient == mSelectedGradient.data())
        return;
    mSelectedGradient = gradient;
    emit selectionChanged(mSelectedGradient);
    update();
}

void DisplayedGradientsWidget::updateHeight()
{
    // Asks for one row more than there are gradients: three at 20 pixels need 80. A larger minimum
    // height wins, and GradientsListWidget sets that to the height of its visible area.
    setFixedHeight(qMax(rowHeight() * (mGradients.count() + 1), minimumHeight()));
}

void DisplayedGradientsWidget::incTop(const int dy)
{
    // dy is how far the contents move, negative when scrolling down: a dy of -20 takes the offset
    // from 0 to 20.
    mDisplayedTop -= dy;
    updateTopGradientId();
}

void DisplayedGradientsWidget::setTop(const int top)
{
    mDisplayedTop = top;
    updateTopGradientId();
}

void DisplayedGradientsWidget::updateTopGradientId()
{
    // An offset of 45 with rows of 20 gives top row 2; if it was 1 before, a hovered row 3 becomes
    // 4.
    const int newTop = mDisplayedTop / rowHeight();
    // the pointer stays put while the rows move under it
    if (mHoveredGradientId != -1)
        mHoveredGradientId += newTop - mTopGradientId;
    mTopGradientId = newTop;
    update();
}

bool DisplayedGradientsWidget::canPaste() const
{
    const auto clipboard =
        Document::sInstance ? Document::sInstance->getPropertyClipboard() : nullptr;
    return clipboard && clipboard->holds(typeid(SceneBoundGradient));
}

void DisplayedGradientsWidget::gradientLeftPressed(const int row)
{
    if (!mScene || row < 0 || row >= mScene->getGradients().count())
        return;
    Gradient* const gradient = mScene->getGradients().at(row).get();
    setSelectedGradient(gradient);
    emit triggered(gradient);
    emit editFinished();
}

void DisplayedGradientsWidget::gradientContextMenuReq(const int row, const QPoint& globalPos)
{
    if (!mScene)
        return;
    // Keeps the row outlined while the menu is open, even if the pointer leaves it; the guard ends
    // this on every way out.
    mContextMenuGradientId = row;
    const auto reset = qScopeGuard([this] { mContextMenuGradientId = -1; });
    Gradient* const gradient = row >= 0 && row < mGradients.count() ? mGradients.at(row) : nullptr;
    const bool paste = canPaste();
    QMenu menu(this);
    const auto newAct = menu.addAction("New Gradient");
    const auto pasteAct = menu.addAction("Paste Gradient");
    pasteAct->setEnabled(paste);
    QAction *pasteIntoAct = nullptr, *copyAct = nullptr, *duplicateAct = nullptr,
            *deleteAct = nullptr;
    if (gradient) {
        menu.addSeparator();
        pasteIntoAct = menu.addAction("Paste Into Gradient");
        pasteIntoAct->setEnabled(paste);
        copyAct = menu.addAction("Copy Gradient");
        menu.addSeparator();
        duplicateAct = menu.addAction("Duplicate Gradient");
        menu.addSeparator();
        deleteAct = menu.addAction("Delete Gradient");
    }
    QAction* const chosen = ModalHooks::sExecMenu(&menu, globalPos);
    // Other events may run while the menu is open, and mScene, a QPointer, reads null if the scene
    // was destroyed meanwhile. A dismissed menu also returns here, before the guard below exists,
    // so it emits nothing.
    if (!chosen || !mScene)
        return;
    const QPointer<Gradient> target = gradient;
    const auto document = Document::sInstance;
    // Runs on every return below, after a copy too. It sends whichever gradient is selected by
    // then, because GradientWidget moves the stops on triggered and not on this widget's
    // selectionChanged.
    const auto finish = qScopeGuard([this] {
        if (mSelectedGradient)
            emit triggered(mSelectedGradient);
        emit editFinished();
    });
    if (chosen == newAct) {
        setSelectedGradient(sCreateNewGradient(*mScene));
    } else if (chosen == pasteAct) {
        if (!paste)
            return;
        const auto created = mScene->createNewGradient();
        document->getPropertyClipboard()->paste(created);
    } else if (!target) {
        return;
    } else if (chosen == pasteIntoAct) {
        if (!paste)
            return;
        // Counts down so that a removal does not shift the children still to come; counting up,
        // child 1 would move to 0 and be skipped.
        for (int i = target->ca_getNumberOfChildren() - 1; i >= 0; i--)
            target->removeChild(target->childAt(i));
        document->getPropertyClipboard()->paste(target);
    } else if (chosen == copyAct) {
        if (document)
            document->replaceClipboard(PropertyClipboard::sCreate(target));
    } else if (chosen == duplicateAct) {
        const auto created = mScene->createNewGradient();
        // The copy goes through a clipboard of its own, so the document's clipboard keeps what was
        // copied earlier.
        PropertyClipboard::sCreate(target)->paste(created);
        setSelectedGradient(created);
    } else if (chosen == deleteAct) {
        const auto sceneGradient = static_cast<SceneBoundGradient*>(target.data());
        mScene->removeGradient(sceneGradient->ref<SceneBoundGradient>());
    }
}

SceneBoundGradient* DisplayedGradientsWidget::sCreateNewGradient(Canvas& scene)
{
    const auto created = scene.createNewGradient();
    created->addColor(Qt::black);
    created->addColor(Qt::white);
    return created;
}

void DisplayedGradientsWidget::mousePressEvent(QMouseEvent* const e)
{
    const int row = qRound(e->localPos().y()) / rowHeight();
    if (e->button() == Qt::LeftButton) {
        gReported([&] { gradientLeftPressed(row); });
    } else if (e->button() == Qt::RightButton) {
        const QPoint global(qRound(e->screenPos().x()), qRound(e->screenPos().y()));
        const bool done = gReported([&] { gradientContextMenuReq(row, global); });
        if (!done)
            gReported([this] { emit editFinished(); });
        // The pointer may have moved during the menu without a move event arriving here, so the
        // hovered row is worked out again from the cursor.
        const QPoint local = mapFromGlobal(QCursor::pos());
        const bool inside =
            local.x() >= 0 && local.x() <= width() && local.y() >= 0 && local.y() <= height();
        mHoveredGradientId = inside ? local.y() / rowHeight() : -1;
    }
    update();
}

void DisplayedGradientsWidget::mouseMoveEvent(QMouseEvent* const e)
{
    mHoveredGradientId = qRound(e->localPos().y()) / rowHeight();
    update();
}

void DisplayedGradientsWidget::leaveEvent(QEvent*)
{
    mHoveredGradientId = -1;
    update();
}

void DisplayedGradientsWidget::drawRow(const int row, const int y)
{
    Gradient* const gradient = mGradients.at(row);
    const int h = rowHeight();
    const int s = gradient->ca_getNumberOfChildren();
    // Colours sit at the ends of segments, so three stops in 300 pixels make two segments of 150.
    // A single stop gets one segment of full width, and the loop then starts at 0 so that both
    // ends have its colour.
    const float w = static_cast<float>(width()) / qMax(1, s - 1);
    // Both values come to a third of the row height in pixels when taken as fractions of a
    // segment: with h 20 and w 100, 0.067 of 100 and 0.333 of 20 are each about 6.7.
    glUniform2f(GRADIENT_PROGRAM.fMeshSizeLoc, h / (3 * w), 1.f / 3);
    QColor left = gradient->getColorAt(0);
    int x = 0;
    for (int j = s == 1 ? 0 : 1; j < s; j++) {
        const QColor right = gradient->getColorAt(j);
        glViewport(x, y, qRound(w), h);
        glUniform4f(GRADIENT_PROGRAM.fRGBAColor1Loc, left.redF(), left.greenF(), left.blueF(),
                    left.alphaF());
        glUniform4f(GRADIENT_PROGRAM.fRGBAColor2Loc, right.redF(), right.greenF(), right.blueF(),
                    right.alphaF());
        drawPlainSquare();
        left = right;
        x += qRound(w);
    }
    glViewport(0, y, width(), h);
    const float bw = 1.f / width();
    const float bh = 1.f / h;
    if (gradient == mSelectedGradient) {
        const auto& p = DOUBLE_BORDER_PROGRAM;
        glUseProgram(p.fID);
        glUniform2f(p.fInnerBorderSizeLoc, bw, bh);
        glUniform2f(p.fOuterBorderSizeLoc, bw, bh);
        glUniform4f(p.fInnerBorderColorLoc, 1, 1, 1, 1);
        glUniform4f(p.fOuterBorderColorLoc, 0, 0, 0, 1);
        drawPlainSquare();
        // The next row sets its uniforms without choosing a program, so GRADIENT_PROGRAM has to be
        // in use again.
        glUseProgram(GRADIENT_PROGRAM.fID);
    }
    if (row == mHoveredGradientId || row == mContextMenuGradientId) {
        glUseProgram(BORDER_PROGRAM.fID);
        glUniform2f(BORDER_PROGRAM.fBorderSizeLoc, bw, bh);
        glUniform4f(BORDER_PROGRAM.fBorderColorLoc, 1, 1, 1, 1);
        drawPlainSquare();
        glUseProgram(GRADIENT_PROGRAM.fID);
    }
}

void DisplayedGradientsWidget::paintGL()
{
    if (!isGLReady())
        return;
    glClearColor(0.3f, 0.3f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(GRADIENT_PROGRAM.fID);
    const int h = rowHeight();
    const int n = qMin(mMaxVisibleGradients, mGradients.count() - mTopGradientId);
    for (int k = 0; k < n; k++) {
        const int row = mTopGradientId + k;
        if (row < 0)
            continue;
        // OpenGL counts y from the bottom. With a height of 200, an offset of 40 and rows of 20,
        // the first drawn row gets 140, which puts its upper edge 40 pixels below the top.
        const int y = height() - (mDisplayedTop + k * h) - h;
        drawRow(row, y);
    }
}

Gradient* DisplayedGradientsWidget::selectedGradient() const
{
    return mSelectedGradient;
}
