#ifndef SVGPREVIEW_H
#define SVGPREVIEW_H

#include <QWebEngineView>

class QProcessEnvironment;

// The SVG export's preview: a web view whose menu restarts the animation.
class SvgPreview : public QWebEngineView
{
public:
    explicit SvgPreview(QWidget* parent = nullptr);

    // Why the web engine would refuse to start, empty when it can. As root its sandbox
    // cannot run, and the engine then ends the whole process; turning the sandbox off
    // (QTWEBENGINE_DISABLE_SANDBOX=1 or --no-sandbox) is left to the user.
    static QString sBlocker(bool root, const QProcessEnvironment& environment,
                            const QStringList& arguments);
    // The preview, or in its place a note of what blocks it as this process runs.
    static QWidget* sCreate(QWidget* parent);
    // The preview, or with a blocker a note of it in its place, also printed once.
    static QWidget* sCreate(QWidget* parent, const QString& blocker);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

#endif // SVGPREVIEW_H
