#ifndef KKEYFILTER_H
#define KKEYFILTER_H

#include <QObject>

#include <functional>

class QKeyEvent;

// Hands the keys a text or number field has no use for (Return, F1 to F12 and, for
// number fields, the letters) to the main window's key routing, so that shortcuts work
// while a field has the focus. Install it on the field with installEventFilter.
class kKeyFilter : public QObject
{
    Q_OBJECT
public:
    // the main window's key handling; true when it used the key
    using KeyReceiver = std::function<bool(QKeyEvent*)>;
    // true when the key stays with the field
    using KeyTest = std::function<bool(int key)>;

    kKeyFilter(QObject* parent, const KeyReceiver& receiver, const KeyTest& test);

    // The main window makes one of each, as its children. The newest live one of each
    // kind is what the widgets that own fields install (null before the window exists).
    static kKeyFilter* sCreateLineFilter(QObject* mainWindow, const KeyReceiver& receiver);
    static kKeyFilter* sCreateNumberFilter(QObject* mainWindow, const KeyReceiver& receiver);
    static kKeyFilter* sLineFilter();
    static kKeyFilter* sNumberFilter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyReceiver mReceiver;
    KeyTest mTest;
};

#endif // KKEYFILTER_H
