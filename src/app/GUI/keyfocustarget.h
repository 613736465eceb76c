#ifndef KEYFOCUSTARGET_H
#define KEYFOCUSTARGET_H

class QKeyEvent;

// A view that takes keyboard commands. The keys follow the view the user last used,
// not Qt's focus: the current target is offered every key first, then the others in
// the order they were made, and the one that uses a key becomes current.
class KeyFocusTarget
{
public:
    KeyFocusTarget();
    virtual ~KeyFocusTarget();
    KeyFocusTarget(const KeyFocusTarget&) = delete;
    KeyFocusTarget& operator=(const KeyFocusTarget&) = delete;

    static KeyFocusTarget* KFT_sGetCurrentTarget();
    // clears the old target's focus; the caller shows the new one's
    static void KFT_sSetCurrentTarget(KeyFocusTarget* target);
    static void KFT_sSetLastTarget();
    // the next visible target after the current one, cyclically
    static void KFT_sTab();
    static void KFT_sSetRandomTarget();
    // true when a visible target used the key press or release
    static bool KFT_sHandleKeyEvent(QKeyEvent* event);

    // show, or stop showing, that this target has the keys
    virtual void KFT_setFocus() = 0;
    virtual void KFT_clearFocus() = 0;

protected:
    // true when the key was used
    virtual bool KFT_keyPressEvent(QKeyEvent* event);
    virtual bool KFT_keyReleaseEvent(QKeyEvent* event);

private:
    bool isVisibleWidget() const;
    bool offer(QKeyEvent* event);
};

#endif // KEYFOCUSTARGET_H
