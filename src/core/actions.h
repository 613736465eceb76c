#ifndef ACTIONS_H
#define ACTIONS_H

#include <QObject>
#include <QPointF>

class Canvas;
class ContainerBox;
class Document;
class kBoxOrSound;
class QDropEvent;

// The command layer between the user interface and the active scene.
class Actions : public QObject
{
public:
    explicit Actions(Document& document);
    ~Actions() override;

    static Actions* sInstance;

    // ends a user action
    void afterAction() const;
    // a value drag ended; does not end the action
    void finishSmoothChange() { smoothChange = false; }

    // Into the active scene's current group at the top; nothing without an
    // active scene.
    kBoxOrSound* importFile(const QString& path);
    // A folder becomes an image sequence, media files their objects, any other
    // file goes to the import handler. A missing path fails and ends no action;
    // the failures of an import are reported, and the action still ends.
    kBoxOrSound* importFile(const QString& path, ContainerBox* target, int index,
                            const QPointF& position, int frame);
    // an SVG, OpenRaster or Krita file shown as a box that follows the file;
    // null without an active scene
    kBoxOrSound* linkFile(const QString& path);
    // Imports the first dropped file that imports without failing, trying at
    // most 32; each failure is reported.
    kBoxOrSound* handleDropEvent(QDropEvent* event, const QPointF& position, int frame);

    // set while the user drags a value: the scenes then queue only the
    // children of their current groups, once per drawing
    bool smoothChange = false;

private:
    Canvas* activeScene() const;

    Document& mDocument;
};

#endif // ACTIONS_H
