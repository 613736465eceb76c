/*
 * Collects a scene, a frame range and output options and turns them into a scheduled SvgExporter.
 * saveAs and showPreview both go through exportTo, which reads the widgets, takes the exporter's
 * first step and queues it; a failure on the way is reported there and comes back as null. saveAs
 * then closes the dialog, while showPreview keeps it open and loads the file once the export is
 * done. The document's sInstance must exist before the dialog is made, and the scheduler's before
 * an export.
 */
#include "exportsvgdialog.h"

#include "GUI/Dialogs/linkedrange.h"
#include "GUI/scenechooser.h"
#include "GUI/twocolumnlayout.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"
#include "kdialogs.h"
#include "sizesetter.h"
#include "svgexporter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

// Read once by each constructor, so changing it affects only dialogs made afterwards.
static ExportSvgDialog::PreviewFactory gPreviewFactory;

// Hands back the previous factory, so a caller can restore it later.
ExportSvgDialog::PreviewFactory ExportSvgDialog::sSetPreviewFactory(const PreviewFactory& factory)
{
    PreviewFactory old = gPreviewFactory;
    gPreviewFactory = factory;
    return old;
}

namespace {

// Tries the active scene, then the first visible one, then the first in the document, and gives
// null when all three are lacking.
Canvas* defaultScene(Document& document)
{
    if (const auto active = document.getActiveScene())
        return active;
    if (!document.getVisibleScenes().empty())
        return document.getVisibleScenes().begin()->first;
    if (!document.getScenes().isEmpty())
        return document.getScenes().first().get();
    return nullptr;
}

} // namespace

ExportSvgDialog::ExportSvgDialog(QWidget* const parent)
    : QDialog(parent), mPreview(gPreviewFactory ? gPreviewFactory(this) : new QWidget(this)),
      mPreviewButton(new QPushButton("Preview", this)), mSceneButton(new QPushButton(this)),
      mScenes(new SceneChooser(*Document::sInstance, false, this)), mFirstFrame(new QSpinBox(this)),
      mLastFrame(new QSpinBox(this)), mBackground(new QCheckBox("Background", this)),
      mFixedSize(new QCheckBox("Fixed Size", this)), mLoop(new QCheckBox("Loop", this))
{
    setWindowTitle("Export SVG");
    Canvas* const scene = defaultScene(*Document::sInstance);
    if (scene)
        mScenes->setCurrentScene(scene);
    // Without a scene both frame fields start at 0.
    const iValueRange range = scene ? scene->getFrameRange() : iValueRange{0, 0};

    const auto layout = new QHBoxLayout(this);
    mPreview->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    mPreview->setMinimumSize(10 * kSizesUI::widget.get(), 10 * kSizesUI::widget.get());
    layout->addWidget(mPreview);
    kSizesUI::widget.addHalfSpacing(layout);

    const auto side = new QWidget(this);
    side->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    const auto sideLayout = new QVBoxLayout(side);
    layout->addWidget(side);

    mSceneButton->setMenu(mScenes);
    // The scene was chosen before currentChanged is connected below, so the first title has to be
    // copied here.
    mSceneButton->setText(mScenes->title());
    // The bounds cross over so that the fields cannot pass each other: for a scene of 0 to 200 the
    // first frame may go up to 200 and the last may start from 0.
    mFirstFrame->setRange(-99999, range.max);
    mFirstFrame->setValue(range.min);
    mLastFrame->setRange(range.min, 99999);
    mLastFrame->setValue(range.max);
    gLinkFrameRange(mFirstFrame, mLastFrame);
    const auto columns = new TwoColumnLayout;
    columns->addPair(new QLabel("Scene:", this), mSceneButton);
    columns->QHBoxLayout::addSpacing(kSizesUI::widget.get());
    columns->addPair(new QLabel("First Frame:", this), mFirstFrame);
    columns->addPair(new QLabel("Last Frame:", this), mLastFrame);
    sideLayout->addLayout(columns);
    kSizesUI::widget.addSpacing(sideLayout);

    mBackground->setChecked(true);
    mFixedSize->setChecked(false);
    mLoop->setChecked(true);
    sideLayout->addWidget(mBackground);
    sideLayout->addWidget(mFixedSize);
    sideLayout->addWidget(mLoop);
    kSizesUI::widget.addSpacing(sideLayout);

    const auto buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(mPreviewButton, QDialogButtonBox::ActionRole);
    // Fetched before the chooser's handler is connected, as that handler dereferences it.
    mOkButton = buttons->button(QDialogButtonBox::Ok);
    sideLayout->addWidget(buttons, 0, Qt::AlignBottom);

    connect(mScenes, &SceneChooser::currentChanged, this, [this](Canvas* const chosen) {
        // With no scene chosen exportTo could only throw, so Ok is disabled.
        mOkButton->setEnabled(chosen);
        mSceneButton->setText(mScenes->title());
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &ExportSvgDialog::saveAs);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mPreviewButton, &QPushButton::released, this, &ExportSvgDialog::showPreview);
}

QString ExportSvgDialog::previewPath() const
{
    // Empty until the first preview has made its temporary file.
    return mPreviewFile ? mPreviewFile->fileName() : QString();
}

// The missing scene and failures in the exporter's construction, first step or queuing all end in
// the one handler, so callers only need to test for null.
SvgExporter* ExportSvgDialog::exportTo(const QString& path)
{
    try {
        Canvas* const scene = mScenes->getCurrentScene();
        if (!scene)
            RuntimeThrow("No scene selected");
        const iValueRange range{mFirstFrame->value(), mLastFrame->value()};
        // The last reference can be dropped while one of the exporter's own calls is still
        // running; deleteLater puts its destruction off to the event loop.
        const QSharedPointer<SvgExporter> exporter(
            new SvgExporter(path, scene, range, scene->getFps(), mBackground->isChecked(),
                            mFixedSize->isChecked(), mLoop->isChecked()),
            &QObject::deleteLater);
        // Taking the first step before queuing means that an exporter that throws there is never
        // given to the scheduler.
        exporter->nextStep();
        TaskScheduler::sInstance->addComplexTask(exporter);
        // The local reference ends on return, so callers should use the raw pointer at once and
        // not store it.
        return exporter.get();
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
        return nullptr;
    }
}

void ExportSvgDialog::saveAs()
{
    const QString dir = Document::sInstance->projectDirectory();
    const QString filter = QDialog::tr("SVG Files %1", "ExportDialog_FileType").arg("(*.svg)");
    QString path = kDialogs::saveFile("Export SVG", dir, filter);
    // An empty path, as after a cancelled choice, leaves the dialog open.
    if (path.isEmpty())
        return;
    // A name such as "logo" becomes "logo.svg", while "logo.svg" is kept as it is.
    if (!path.endsWith(".svg"))
        path += ".svg";
    // When the export cannot start the dialog stays open with its settings, ready for another try.
    if (exportTo(path))
        accept();
}

void ExportSvgDialog::showPreview()
{
    // One file serves all previews of this dialog. Opening it creates it and replaces the XXXXXX
    // with a unique part; closing keeps both the file and its name, so the exporter can write to
    // that path.
    if (!mPreviewFile) {
        mPreviewFile.reset(new QTemporaryFile(QDir::tempPath() + "/kelo_svg_preview_XXXXXX.svg"));
        mPreviewFile->open();
        mPreviewFile->close();
    }
    SvgExporter* const exporter = exportTo(mPreviewFile->fileName());
    if (!exporter)
        return;
    // two exports must never write the one preview file at once
    mPreviewButton->setEnabled(false);
    // The callbacks can run after the dialog is gone, so they hold a guarded pointer and their own
    // copy of the file name.
    const QPointer<ExportSvgDialog> self = this;
    const QString file = mPreviewFile->fileName();
    // The first callback gives the button back and loads the finished file; the second only gives
    // the button back, as there is no result to show.
    exporter->addDependent({[self, file]() {
                                if (!self)
                                    return;
                                self->mPreviewButton->setEnabled(true);
                                // On a widget that declares no "url" property this merely stores a
                                // dynamic property, so the plain fallback widget needs no special
                                // case.
                                self->mPreview->setProperty("url", QUrl::fromLocalFile(file));
                            },
                            [self]() {
                                if (self)
                                    self->mPreviewButton->setEnabled(true);
                            }});
}
