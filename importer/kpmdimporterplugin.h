#pragma once

/* The component interface of the metadata importer plug-in, shared by the
 * plug-in and the programs that load it (a desktop-search indexer, or
 * keplan-mdimport). Plain C: the plug-in is loaded with dlopen and found
 * through these entry points and identifiers.
 *
 * The calls, in an indexer's order:
 *   1. MetadataImporterPluginFactory(NULL, &kMDImporterTypeID) gives an
 *      instance (reference count 1), or NULL for any other type.
 *   2. Its QueryInterface(instance, kMDImporterInterfaceID, &importer) gives
 *      the importer interface and adds a reference; then the instance is
 *      released once.
 *   3. importer->ImporterImportData (GetMetadataForFile) once per file.
 *   4. importer->Release: at zero the instance is freed. */

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An identifier's 16 bytes in the order its text form names them. */
typedef struct KPUUIDBytes
{
    uint8_t bytes[16];
} KPUUIDBytes;

typedef int32_t KPHResult;
#define KP_S_OK ((KPHResult)0)
#define KP_E_NOINTERFACE ((KPHResult)0x80000004)

/* The metadata-importer type: 8B08C4BF-415B-11D8-B3F9-0003936726FC. */
static const KPUUIDBytes kMDImporterTypeID = {{0x8B, 0x08, 0xC4, 0xBF, 0x41, 0x5B, 0x11, 0xD8, 0xB3,
                                               0xF9, 0x00, 0x03, 0x93, 0x67, 0x26, 0xFC}};
/* The importer interface: 6EBC27C4-899C-11D8-84AE-0003936726FC. */
static const KPUUIDBytes kMDImporterInterfaceID = {{0x6E, 0xBC, 0x27, 0xC4, 0x89, 0x9C, 0x11, 0xD8,
                                                    0x84, 0xAE, 0x00, 0x03, 0x93, 0x67, 0x26,
                                                    0xFC}};
/* The generic base interface: 00000000-0000-0000-C000-000000000046. */
static const KPUUIDBytes kIUnknownUUID = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
/* This plug-in's factory: D3488BCE-D90A-4FA4-ACAF-7CF6FC66003C. */
static const KPUUIDBytes kKeplanProjectImporterFactoryID = {{0xD3, 0x48, 0x8B, 0xCE, 0xD9, 0x0A,
                                                             0x4F, 0xA4, 0xAC, 0xAF, 0x7C, 0xF6,
                                                             0xFC, 0x66, 0x00, 0x3C}};

/* The attribute dictionary the importer fills: the caller's typed setters.
 * Texts are UTF-8; dates are seconds since 2001-01-01 00:00:00 UTC. */
typedef struct KPMDAttributes
{
    void *context;
    void (*setString)(void *context, const char *name, const char *value);
    void (*setDate)(void *context, const char *name, double secondsSince2001);
    void (*setBool)(void *context, const char *name, bool value);
    void (*setStringList)(void *context, const char *name, const char *const *values, size_t count);
} KPMDAttributes;

/* The importer interface table. */
typedef struct MDImporterInterfaceStruct
{
    void *_reserved;
    KPHResult (*QueryInterface)(void *thisPointer, KPUUIDBytes iid, void **ppv);
    uint32_t (*AddRef)(void *thisPointer);
    uint32_t (*Release)(void *thisPointer);
    bool (*ImporterImportData)(void *thisPointer, KPMDAttributes *attributes,
                               const char *contentTypeUTI, const char *pathToFile);
} MDImporterInterfaceStruct;

/* The content type the plug-in reads. */
#define KP_MD_CONTENT_TYPE "com.corvane.keplanproject.kpp"

/* Entry points, by name and type. */
#define KP_MD_FACTORY_SYMBOL "MetadataImporterPluginFactory"
typedef void *(*KPMDFactoryFunction)(void *allocator, const KPUUIDBytes *typeID);
#define KP_MD_INSTANCES_SYMBOL "KPMetadataImporterLiveInstances"
typedef uint32_t (*KPMDInstancesFunction)(void);

#ifdef __cplusplus
}
#endif
