#ifndef LOADERROR_H
#define LOADERROR_H

#include "exceptions.h"

#include <exception>

// Why a file handler's last reload left it without data, reported once however many objects
// show the file.
class LoadError
{
public:
    void clear()
    {
        mError = nullptr;
        mReported = false;
    }
    void set(const std::exception_ptr& error) { mError = error; }
    const std::exception_ptr& error() const { return mError; }

    void reportOnce()
    {
        if (!mError || mReported)
            return;
        mReported = true;
        gPrintExceptionCritical(mError);
    }
    // the failure, or one with the text when there is none; it counts as reported
    [[noreturn]] void rethrow(const QString& text)
    {
        mReported = true;
        if (mError)
            std::rethrow_exception(mError);
        RuntimeThrow(text);
    }

private:
    std::exception_ptr mError;
    bool mReported = false;
};

#endif // LOADERROR_H
