/*
 * Decides for each key press and release whether a field keeps it or a receiver gets it. The
 * create functions pair a receiver with a key test and remember the newest filter of each kind for
 * the getters. eventFilter() asks the test first, and for keys the field gives up, the receiver's
 * answer decides whether the event stops there.
 */
#include "kkeyfilter.h"

#include "GUI/keyfocustarget.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

// These turn null when the parent window deletes its filters, so the getters do not return
// dangling pointers.
QPointer<kKeyFilter> gLineFilter;
QPointer<kKeyFilter> gNumberFilter;

bool lineKeyStays(const int key)
{
    if (key == Qt::Key_Return) {
        // Return leaves the field: the keys go back to a view
        KeyFocusTarget::KFT_sSetRandomTarget();
        return false;
    }
    return key < Qt::Key_F1 || key > Qt::Key_F12;
}

bool numberKeyStays(const int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return false;
    return lineKeyStays(key);
}

} // namespace

kKeyFilter::kKeyFilter(QObject* const parent, const KeyReceiver& receiver, const KeyTest& test)
    : QObject(parent), mReceiver(receiver), mTest(test)
{
}

kKeyFilter* kKeyFilter::sCreateLineFilter(QObject* const mainWindow, const KeyReceiver& receiver)
{
    gLineFilter = new kKeyFilter(mainWindow, receiver, lineKeyStays);
    return gLineFilter;
}

kKeyFilter* kKeyFilter::sCreateNumberFilter(QObject* const mainWindow, const KeyReceiver& receiver)
{
    gNumberFilter = new kKeyFilter(mainWindow, receiver, numberKeyStays);
    return gNumberFilter;
}

kKeyFilter* kKeyFilter::sLineFilter()
{
    return gLineFilter;
}

kKeyFilter* kKeyFilter::sNumberFilter()
{
    return gNumberFilter;
}

bool kKeyFilter::eventFilter(QObject* const watched, QEvent* const event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    const auto keyEvent = static_cast<QKeyEvent*>(event);
    if (mTest(keyEvent->key()))
        return false;
    return mReceiver && mReceiver(keyEvent);
}
