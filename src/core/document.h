#ifndef DOCUMENT_H
#define DOCUMENT_H

#include <QObject>
#include <memory>

class Clipboard;
class PropertyClipboard;
class SimpleBrushWrapper;

// The open project. Holds the one clipboard of the application.
class Document : public QObject
{
    Q_OBJECT
public:
    Document();
    ~Document() override;

    static Document* sInstance;

    void replaceClipboard(const std::shared_ptr<Clipboard>& clipboard);
    Clipboard* getClipboard() const { return mClipboard.get(); }
    PropertyClipboard* getPropertyClipboard() const;
    void clearClipboard() { mClipboard.reset(); }

    // the brush a stroke takes when it becomes brush paint without one; may be null
    SimpleBrushWrapper* getOutlineBrush() const { return mOutlineBrush; }
    void setOutlineBrush(SimpleBrushWrapper* brush) { mOutlineBrush = brush; }

private:
    SimpleBrushWrapper* mOutlineBrush = nullptr;
    std::shared_ptr<Clipboard> mClipboard;
};

#endif // DOCUMENT_H
