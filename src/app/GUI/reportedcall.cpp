/*
 * True is returned inside the try, so false always follows a reported std::exception.
 */
#include "reportedcall.h"

#include "exceptions.h"

bool gReportedCall(const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
    return false;
}
