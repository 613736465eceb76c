#ifndef SVGPREVIEW_H
#define SVGPREVIEW_H

#include <QWebEngineView>

// The SVG export's preview: a web view whose menu restarts the animation.
class SvgPreview : public QWebEngineView
{
public:
    explicit SvgPreview(QWidget* parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

#endif // SVGPREVIEW_H
