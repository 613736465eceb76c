#ifndef EXECDELEGATOR_H
#define EXECDELEGATOR_H

#include <QFuture>

// Work handed to someone else that answers yes or no later, through the future.
class ExecDelegator
{
public:
    ExecDelegator() = default;

    // starts the work; the future answers when it ends
    virtual void delegate() = 0;
    // whether the work was handed out and has not answered yet
    virtual bool pending() const = 0;

protected:
    ~ExecDelegator() = default;

    bool mDelegated = false;
    QFuture<bool> mResult;
};

#endif // EXECDELEGATOR_H
