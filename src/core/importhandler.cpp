/*
 * Picks an importer by asking each in the order of registration, and reports a failure under the
 * importer's class name. The newest handler is the one reachable through sInstance.
 */
#include "importhandler.h"

#include "Boxes/kboxorsound.h"
#include "exceptions.h"

#include <QFile>

#include <cxxabi.h>
#include <typeinfo>

ImportHandler* ImportHandler::sInstance = nullptr;

ImportHandler::ImportHandler()
{
    sInstance = this;
}

ImportHandler::~ImportHandler()
{
    // An older handler going away must not clear the pointer to a newer one.
    if (sInstance == this)
        sInstance = nullptr;
}

namespace {
QString className(const kImporter& importer)
{
    const char* const mangled = typeid(importer).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, so the result is released with free.
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    QString name = QString::fromLatin1(status == 0 ? demangled.get() : mangled);
    if (name.startsWith('*'))
        name.remove(0, 1);
    return name;
}
} // namespace

qsptr<kBoxOrSound> ImportHandler::import(const QString& path, Canvas* scene) const
{
    if (!QFile::exists(path))
        RuntimeThrow("File does not exist");
    const QFileInfo info(path);
    for (const auto& importer : mImporters) {
        if (!importer->supports(info))
            continue;
        // supports() runs outside the try, so what it throws passes on without the importer's
        // name.
        try {
            return importer->import(info, scene);
        } catch (const std::exception&) {
            RuntimeThrow("Importer " + className(*importer) + " failed.");
        }
    }
    RuntimeThrow("Unsupported file format:\n'" + path + "'\n");
}
