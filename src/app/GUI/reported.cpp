/*
 * Catches whatever work throws, including types not derived from std::exception.
 */
#include "reported.h"

#include "exceptions.h"

bool gReported(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (...) {
        gPrintExceptionCritical(std::current_exception());
    }
    return false;
}
