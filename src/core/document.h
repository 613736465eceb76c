#ifndef DOCUMENT_H
#define DOCUMENT_H

#include <QObject>
#include <memory>

class Clipboard;
class PropertyClipboard;
class SimpleBrushWrapper;
enum class ClipboardType;

// Which path nodes the point tool shows.
enum NodeVisibility : int
{
    dissolvedAndNormal = 0,
    dissolvedOnly = 1,
    normalOnly = 2
};

// The open project. Holds the one clipboard of the application.
class Document : public QObject
{
    Q_OBJECT
public:
    Document();
    ~Document() override;

    static Document* sInstance;

    // set by the tool bar
    NodeVisibility nodeVisibility = dissolvedAndNormal;
    bool localPivot = true;

    void replaceClipboard(const std::shared_ptr<Clipboard>& clipboard);
    Clipboard* getClipboard() const { return mClipboard.get(); }
    // the clipboard when it holds the given kind, else null
    Clipboard* getClipboard(ClipboardType type) const;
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
