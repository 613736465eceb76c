#include "xklreadboxeshandler.h"

#include "Boxes/boundingbox.h"
#include "exceptions.h"

XklReadBoxesHandler::~XklReadBoxesHandler()
{
    runDoneTasks();
    mReadBoxes.clear();
    const auto leftOut = takeLeftOut();
    // what no reader took is told here, as a stream tells its own
    if (!leftOut.isEmpty())
        gPrintException(false, gLeftOutText(QString(), leftOut), gLeftOutDetails(leftOut));
}

void XklReadBoxesHandler::runDoneTasks()
{
    // Tasks may add tasks of their own; those run too, after the earlier ones.
    for (int i = 0; i < mDoneTasks.count(); i++) {
        const DoneTask task = mDoneTasks.at(i);
        try {
            task(*this);
        } catch (...) {
            // A failure escaping a destructor would end the program; one broken
            // link must not cost the rest of the project.
            gPrintExceptionCritical(std::current_exception());
        }
    }
    mDoneTasks.clear();
}

void XklReadBoxesHandler::addReadBox(const int writeId, BoundingBox* const box)
{
    mReadBoxes.insert(writeId, box);
}

BoundingBox* XklReadBoxesHandler::getBoxByReadId(const int writeId) const
{
    return mReadBoxes.value(writeId).data();
}

void XklReadBoxesHandler::addXklImporterDoneTask(const DoneTask& task)
{
    mDoneTasks.append(task);
}
