#ifndef LEFTOUT_H
#define LEFTOUT_H

#include <QList>
#include <QString>

#include <exception>

// An entry a reader skipped because its record failed: what it was, and why.
struct kLeftOut
{
    QString fWhat;
    std::exception_ptr fWhy;
};

// The message about entries a read of source (a file's name, or empty) left out: the text
// names each with its cause in the user's words, the details hold each one's whole trail.
QString gLeftOutText(const QString& source, const QList<kLeftOut>& parts);
QString gLeftOutDetails(const QList<kLeftOut>& parts);

#endif // LEFTOUT_H
