#ifndef EXPORTSVGDIALOG_H
#define EXPORTSVGDIALOG_H

#include <QDialog>
#include <QSharedPointer>

#include <functional>

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTemporaryFile;
class SceneChooser;
class SvgExporter;

// Exports one scene as an animated SVG file, with a preview of the result. The export
// runs on the scheduler and outlives the dialog.
class ExportSvgDialog : public QDialog
{
public:
    explicit ExportSvgDialog(QWidget* parent = nullptr);

    // null when nothing was started; a failure is reported
    SvgExporter* exportTo(const QString& path);

    // Makes the preview view: a widget whose "url" property loads a file. The application
    // puts in its web view; without one the preview is an empty widget.
    using PreviewFactory = std::function<QWidget*(QWidget* parent)>;
    static PreviewFactory sSetPreviewFactory(const PreviewFactory& factory);

    QWidget* preview() const { return mPreview; }
    QPushButton* previewButton() const { return mPreviewButton; }
    QPushButton* okButton() const { return mOkButton; }
    QPushButton* sceneButton() const { return mSceneButton; }
    SceneChooser* sceneChooser() const { return mScenes; }
    QSpinBox* firstFrameSpin() const { return mFirstFrame; }
    QSpinBox* lastFrameSpin() const { return mLastFrame; }
    QCheckBox* backgroundCheck() const { return mBackground; }
    QCheckBox* fixedSizeCheck() const { return mFixedSize; }
    QCheckBox* loopCheck() const { return mLoop; }
    QString previewPath() const;

private:
    void saveAs();
    void showPreview();

    QSharedPointer<QTemporaryFile> mPreviewFile;
    QWidget* mPreview;
    QPushButton* mPreviewButton;
    QPushButton* mOkButton = nullptr;
    QPushButton* mSceneButton;
    SceneChooser* mScenes;
    QSpinBox* mFirstFrame;
    QSpinBox* mLastFrame;
    QCheckBox* mBackground;
    QCheckBox* mFixedSize;
    QCheckBox* mLoop;
};

#endif // EXPORTSVGDIALOG_H
