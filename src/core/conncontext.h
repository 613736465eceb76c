#ifndef CONNCONTEXT_H
#define CONNCONTEXT_H

#include <QMetaObject>

#include <vector>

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

    int count() const { return int(mConnections.size()); }

private:
    // held in place: a list of connections would allocate each one apart
    std::vector<QMetaObject::Connection> mConnections;
};

#endif // CONNCONTEXT_H
