// The metadata importer plug-in: the component entry points around the
// project file reader. Each file is read on its own; nothing is kept
// between calls, and no file, however damaged, makes a call fail otherwise
// than by returning false.

#include "importer/kpmdimporterplugin.h"
#include "importer/kpmetadatareader.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

// Exported with C linkage and default visibility so that dlsym finds the entry points by their
// plain names.
#define KP_MD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct MetadataImporterPluginType
{
    // Because this pointer is the first member, a pointer to the instance read as
    // MDImporterInterfaceStruct** yields g_interface; mdimport reads instances exactly that way.
    MDImporterInterfaceStruct *conduitInterface; // first: the instance is its interface
    KPUUIDBytes factoryID;
    // Starts at 1 from the factory; QueryInterface adds a reference, and Release frees the
    // instance at zero.
    std::atomic<uint32_t> refCount;
};

// Instances registered under the factory, alive now.
std::atomic<uint32_t> g_instances{0};

bool sameID(const KPUUIDBytes &a, const KPUUIDBytes &b)
{
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

} // namespace

KP_MD_EXPORT KPHResult MetadataImporterQueryInterface(void *thisInstance, KPUUIDBytes iid,
                                                      void **ppv);
KP_MD_EXPORT uint32_t MetadataImporterPluginAddRef(void *thisInstance);
KP_MD_EXPORT uint32_t MetadataImporterPluginRelease(void *thisInstance);
KP_MD_EXPORT bool GetMetadataForFile(void *thisInterface, KPMDAttributes *attributes,
                                     const char *contentTypeUTI, const char *pathToFile);

namespace {

// One shared function table for every instance; each function receives the instance as its first
// argument.
MDImporterInterfaceStruct g_interface = {nullptr, MetadataImporterQueryInterface,
                                         MetadataImporterPluginAddRef,
                                         MetadataImporterPluginRelease, GetMetadataForFile};

} // namespace

KP_MD_EXPORT void *MetadataImporterPluginFactory(void * /*allocator*/, const KPUUIDBytes *typeID)
{
    // A null or foreign type ID gives NULL, as does a failed allocation below.
    if (!typeID || !sameID(*typeID, kMDImporterTypeID))
        return nullptr;
    auto *instance = new (std::nothrow) MetadataImporterPluginType;
    if (!instance)
        return nullptr;
    instance->conduitInterface = &g_interface;
    instance->factoryID = kKeplanProjectImporterFactoryID;
    instance->refCount = 1;
    ++g_instances;
    return instance;
}

KP_MD_EXPORT KPHResult MetadataImporterQueryInterface(void *thisInstance, KPUUIDBytes iid,
                                                      void **ppv)
{
    if (!ppv)
        return KP_E_NOINTERFACE;
    // Both the importer interface and the base interface answer with the same instance pointer
    // plus a new reference; any other ID clears *ppv.
    if (thisInstance && (sameID(iid, kMDImporterInterfaceID) || sameID(iid, kIUnknownUUID))) {
        MetadataImporterPluginAddRef(thisInstance);
        *ppv = thisInstance;
        return KP_S_OK;
    }
    *ppv = nullptr;
    return KP_E_NOINTERFACE;
}

KP_MD_EXPORT uint32_t MetadataImporterPluginAddRef(void *thisInstance)
{
    if (!thisInstance)
        return 0;
    return ++static_cast<MetadataImporterPluginType *>(thisInstance)->refCount;
}

KP_MD_EXPORT uint32_t MetadataImporterPluginRelease(void *thisInstance)
{
    if (!thisInstance)
        return 0;
    auto *instance = static_cast<MetadataImporterPluginType *>(thisInstance);
    // Every call decrements the count, and the call that reaches zero also lowers g_instances and
    // frees the instance; a null pointer returns 0 and changes nothing.
    const uint32_t left = --instance->refCount;
    if (left == 0) {
        // The factory registration goes with the instance.
        --g_instances;
        delete instance;
    }
    return left;
}

KP_MD_EXPORT uint32_t KPMetadataImporterLiveInstances()
{
    return g_instances;
}

// The interface pointer and content type are ignored; only the path matters, and any unreadable or
// non-project file returns false.
KP_MD_EXPORT bool GetMetadataForFile(void * /*thisInterface*/, KPMDAttributes *attributes,
                                     const char * /*contentTypeUTI*/, const char *pathToFile)
{
    if (!attributes || !pathToFile)
        return false;
    const std::optional<KPProjectMetadata> project =
        KPMetadataReader::readFile(QString::fromUtf8(pathToFile));
    if (!project)
        return false;
    for (const auto &[name, value] : KPMetadataReader::attributes(*project)) {
        // Each value is dispatched on its variant type; a setter the caller left null makes that
        // attribute silently skipped.
        if (const auto *date = std::get_if<CalendarDate>(&value)) {
            if (attributes->setDate)
                attributes->setDate(attributes->context, name, date->referenceInterval());
        } else if (const auto *flag = std::get_if<bool>(&value)) {
            if (attributes->setBool)
                attributes->setBool(attributes->context, name, *flag);
        } else if (const auto *list = std::get_if<QStringList>(&value)) {
            if (!attributes->setStringList)
                continue;
            std::vector<QByteArray> texts;
            std::vector<const char *> pointers;
            for (const QString &text : *list)
                texts.push_back(text.toUtf8());
            // Pointers are collected only after texts has stopped growing, and texts lives until
            // after the call, so every pointer stays valid during setStringList.
            for (const QByteArray &text : texts)
                pointers.push_back(text.constData());
            attributes->setStringList(attributes->context, name, pointers.data(), pointers.size());
        } else if (attributes->setString) {
            attributes->setString(attributes->context, name,
                                  std::get<QString>(value).toUtf8().constData());
        }
    }
    // True whenever the file was read, even if some setters were missing.
    return true;
}
