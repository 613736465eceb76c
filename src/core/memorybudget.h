#ifndef MEMORYBUDGET_H
#define MEMORYBUDGET_H

#include <QString>
#include <QtGlobal>

// What the pixels of one project read may take of the machine's memory: the tiles a file's
// painted surfaces need are added up, across all of them, before they are made, and a read that
// would pass the budget is refused with the figure, instead of taking the machine.
//
// A read opens a Scope on its thread; charges on that thread add up until it goes. Charges on
// a thread without a scope (a surface back from its temporary file, which was in memory
// before) are not counted.
namespace MemoryBudget {

// Half the machine's memory, or what a test set.
qint64 sBytes();
// For tests: the budget as if the machine had twice these bytes; 0 goes back to the machine's.
void sSetForTests(qint64 bytes);

// Adds bytes that what needs to the read of this thread; throws, naming what, the figure and
// the budget, when the read's total would pass it. Nothing is added then. Charged a part at a
// time, charged tells what was charged for what before, and the figure is at least the sum.
void sCharge(qint64 bytes, const QString& what, qint64 charged = 0);

// "12 GB" or "300 MB", for messages.
QString sText(qint64 bytes);

class Scope
{
public:
    Scope();
    ~Scope();
    Q_DISABLE_COPY(Scope)

private:
    Scope* mOuter;
    qint64 mCharged = 0;
    friend void sCharge(qint64 bytes, const QString& what, qint64 charged);
};

} // namespace MemoryBudget

#endif // MEMORYBUDGET_H
