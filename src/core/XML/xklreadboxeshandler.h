#ifndef XKLREADBOXESHANDLER_H
#define XKLREADBOXESHANDLER_H

#include <QList>
#include <QMap>
#include <QPointer>

#include <functional>

class BoundingBox;

// Boxes read so far by write id, and the tasks that resolve links between them
// once the whole project is read: they run when the handler is destroyed.
class XklReadBoxesHandler
{
public:
    using DoneTask = std::function<void(const XklReadBoxesHandler&)>;

    XklReadBoxesHandler() = default;
    ~XklReadBoxesHandler();

    XklReadBoxesHandler(const XklReadBoxesHandler&) = delete;
    XklReadBoxesHandler& operator=(const XklReadBoxesHandler&) = delete;

    void addReadBox(const int writeId, BoundingBox* const box);
    BoundingBox* getBoxByReadId(const int writeId) const;

    void addXklImporterDoneTask(const DoneTask& task);
    // a failed read must not finish what it left half built
    void clearDoneTasks() { mDoneTasks.clear(); }

private:
    // a box whose element failed is freed and then resolves to nothing
    QMap<int, QPointer<BoundingBox>> mReadBoxes;
    QList<DoneTask> mDoneTasks;
};

#endif // XKLREADBOXESHANDLER_H
