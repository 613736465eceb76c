/*
 * Gathers connections through a chainable << and breaks them together on clear() or at
 * destruction.
 */
#include "conncontext.h"

#include <QObject>

ConnContext::~ConnContext()
{
    clear();
}

ConnContext& ConnContext::operator<<(const QMetaObject::Connection& connection)
{
    mConnections.push_back(connection);
    return *this;
}

void ConnContext::clear()
{
    for (const auto& connection : mConnections)
        QObject::disconnect(connection);
}
