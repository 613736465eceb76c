/*
 * Decides whether a failure opens a message or only goes to the log. The exception's type is asked
 * first; if it leaves the matter open, a table of texts already shown, kept per source and state,
 * settles it.
 */
#include "failurereports.h"

#include "exceptions.h"
#include "loggedfailure.h"

#include <QDebug>
#include <QHash>
#include <QSet>

namespace {

struct Shown
{
    unsigned int state = 0;
    QSet<QString> texts;
};

QHash<const void*, Shown>& shown()
{
    static QHash<const void*, Shown> table;
    return table;
}

// Whether the failure's own source decided: shown once already, or the first of its version.
enum class SourceDecision
{
    none,
    logOnly,
    show
};

SourceDecision decisionOf(const std::exception_ptr& failure)
{
    // Rethrowing is how the type held by an exception_ptr is found.
    try {
        std::rethrow_exception(failure);
    } catch (const LoggedFailure&) {
        return SourceDecision::logOnly;
    } catch (const FirstFailure&) {
        return SourceDecision::show;
    } catch (...) {
        return SourceDecision::none;
    }
}

} // namespace

void FailureReports::report(const void* const source, const unsigned int state,
                            const std::exception_ptr& failure)
{
    if (!failure)
        return;
    const QString text = gAllTextFromException(failure);
    const SourceDecision decision = decisionOf(failure);
    // Returns before the table is touched, so a logged failure never counts as shown.
    if (decision == SourceDecision::logOnly) {
        qWarning().noquote() << text;
        return;
    }
    auto it = shown().find(source);
    // A new state drops the old texts: "A" shown at state 3 is only logged when repeated at 3, but
    // shown again at 4.
    if (it == shown().end() || it->state != state)
        it = shown().insert(source, Shown{state, {}});
    if (decision == SourceDecision::none && it->texts.contains(text)) {
        qWarning().noquote() << "Failed again:" << text;
        return;
    }
    it->texts.insert(text);
    gPrintException(false, gInnermostMessage(failure), text);
}

void FailureReports::forget(const void* const source)
{
    shown().remove(source);
}
