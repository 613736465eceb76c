#ifndef XKLREADBOXESHANDLER_H
#define XKLREADBOXESHANDLER_H

#include "ReadWrite/leftout.h"

#include <QList>
#include <QMap>
#include <QPointer>

#include <functional>
#include <utility>

class BoundingBox;

// Boxes read so far by write id, and the tasks that resolve links between them
// once the whole project is read: they run on runDoneTasks(), or when the handler
// is destroyed.
class XklReadBoxesHandler
{
public:
    using DoneTask = std::function<void(XklReadBoxesHandler&)>;

    XklReadBoxesHandler() = default;
    ~XklReadBoxesHandler();

    XklReadBoxesHandler(const XklReadBoxesHandler&) = delete;
    XklReadBoxesHandler& operator=(const XklReadBoxesHandler&) = delete;

    void addReadBox(const int writeId, BoundingBox* const box);
    BoundingBox* getBoxByReadId(const int writeId) const;

    void addXklImporterDoneTask(const DoneTask& task);
    // a failed read must not finish what it left half built
    void clearDoneTasks() { mDoneTasks.clear(); }
    // Runs the done tasks in registration order, those they add after them. A failure
    // of a task is reported and the remaining tasks still run.
    void runDoneTasks();

    // What the done tasks refused of the file; the read goes on without it.
    void addLeftOut(const QString& what, const std::exception_ptr& why)
    {
        mLeftOut.append({what, why});
    }
    QList<kLeftOut> takeLeftOut() { return std::exchange(mLeftOut, {}); }

private:
    // a box whose element failed is freed and then resolves to nothing
    QMap<int, QPointer<BoundingBox>> mReadBoxes;
    QList<DoneTask> mDoneTasks;
    QList<kLeftOut> mLeftOut;
};

#endif // XKLREADBOXESHANDLER_H
