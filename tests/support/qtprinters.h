#ifndef QTPRINTERS_H
#define QTPRINTERS_H

#include <QString>

#include <ostream>

// Qt's strings as text in GoogleTest's failure messages, lists of them included.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

#endif // QTPRINTERS_H
