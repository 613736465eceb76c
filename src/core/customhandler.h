#ifndef CUSTOMHANDLER_H
#define CUSTOMHANDLER_H

#include "ReadWrite/customidentifier.h"
#include "exceptions.h"

#include <QLibrary>
#include <QList>
#include <QSharedPointer>

// Runs a call into a plug-in library: whatever it throws, std::exception or not, comes out
// as an error naming the library and the entry point.
template <class F>
auto gGuardPluginCall(const QString& path, const char* entry, const F& call) -> decltype(call())
{
    try {
        return call();
    } catch (...) {
        RuntimeThrow("Plug-in '" + path + "' failed in '" + entry + "'");
    }
}

// The registry of plug-in libraries of one kind: the five entry points of each loaded
// library, in load order. Libraries are never unloaded, so the addresses stay valid.
// Every call into a library goes through a guard: whatever it throws, std::exception or
// not, comes out as an error naming the file and the entry point.
template <class T, class TCustom> class CustomHandler
{
public:
    using NewestVersionCreator = QSharedPointer<TCustom> (*)();
    using Creator = QSharedPointer<TCustom> (*)(const CustomIdentifier&);
    using Name = QString (*)();
    using Identifier = CustomIdentifier (*)();
    using Supports = bool (*)(const CustomIdentifier&);

    struct Record
    {
        QString path;
        NewestVersionCreator createNewestVersion;
        Creator create;
        Name name;
        Identifier identifier;
        Supports supports;
    };

    static QList<Record> sCreators;

    // Loads the library with every symbol resolved at once and kept to itself, then
    // appends its record. Throws when it cannot be loaded or lacks an entry point.
    static void sLoadCustom(const QString& path)
    {
        QLibrary lib(path);
        lib.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!lib.load())
            RuntimeThrow("Could not load the library\n" + lib.errorString());
        Record record;
        record.path = path;
        record.createNewestVersion = resolve<NewestVersionCreator>(lib, "kCreateNewestVersion");
        record.create = resolve<Creator>(lib, "kCreate");
        record.name = resolve<Name>(lib, "kName");
        record.identifier = resolve<Identifier>(lib, "kIdentifier");
        record.supports = resolve<Supports>(lib, "kSupports");
        sCreators << record;
    }

    // The first library that supports the identifier decides, even when it makes nothing;
    // madeBy, when given, receives that library's path.
    static QSharedPointer<TCustom> sCreateForIdentifier(const CustomIdentifier& id,
                                                        QString* madeBy = nullptr)
    {
        for (const auto& record : sCreators) {
            const bool supported = sGuard(record, "kSupports", [&] { return record.supports(id); });
            if (!supported)
                continue;
            if (madeBy)
                *madeBy = record.path;
            return sGuard(record, "kCreate", [&] { return record.create(id); });
        }
        return nullptr;
    }

    static QSharedPointer<TCustom> sCreateNewestVersion(const Record& record)
    {
        return sGuard(record, "kCreateNewestVersion", [&] { return record.createNewestVersion(); });
    }

    static QString sName(const Record& record)
    {
        return sGuard(record, "kName", [&] { return record.name(); });
    }

    // Runs a call into the record's library.
    template <class F> static auto sGuard(const Record& record, const char* entry, const F& call)
    {
        return gGuardPluginCall(record.path, entry, call);
    }

private:
    template <class F> static F resolve(QLibrary& lib, const char* symbol)
    {
        const auto address = lib.resolve(symbol);
        if (!address)
            RuntimeThrow("Could not resolve '" + std::string(symbol) + "' symbol");
        return reinterpret_cast<F>(address);
    }
};

template <class T, class TCustom>
QList<typename CustomHandler<T, TCustom>::Record> CustomHandler<T, TCustom>::sCreators;

#endif // CUSTOMHANDLER_H
