#ifndef CONNCONTEXT_H
#define CONNCONTEXT_H

#include <QList>
#include <QMetaObject>

// Connections one object made for one purpose (following its parent, target
// or scene), dropped together when that purpose ends.
class ConnContext
{
public:
    ConnContext() = default;
    ConnContext(const ConnContext&) = delete;
    ConnContext& operator=(const ConnContext&) = delete;
    virtual ~ConnContext();

    ConnContext& operator<<(const QMetaObject::Connection& connection);

    // Disconnects everything held. The entries stay until destruction;
    // disconnecting them again does nothing.
    void clear();

    int count() const { return mConnections.count(); }

private:
    QList<QMetaObject::Connection> mConnections;
};

#endif // CONNCONTEXT_H
