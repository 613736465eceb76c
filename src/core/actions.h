#ifndef ACTIONS_H
#define ACTIONS_H

#include <QObject>

class Canvas;
class Document;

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

    // set while the user drags a value: the scenes then queue only the
    // children of their current groups, once per drawing
    bool smoothChange = false;

private:
    Document& mDocument;
};

#endif // ACTIONS_H
