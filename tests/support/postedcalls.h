#ifndef POSTEDCALLS_H
#define POSTEDCALLS_H

#include <QEvent>
#include <QObject>

namespace kelotest {

// Installed as an event filter, counts the queued calls posted to the object it watches.
class PostedCalls : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* const event) override
    {
        if (event->type() == QEvent::MetaCall)
            count++;
        return false;
    }
};

} // namespace kelotest

#endif // POSTEDCALLS_H
