// keplan-mdimport FILE...: runs the metadata importer plug-in on project
// files as a desktop-search indexer would, and prints what it hands over as
// JSON: one object per file, {"file", "imported", "attributes"}.
//
// The plug-in is the one beside this program, or the one named by
// --plugin PATH or the environment variable KEPLAN_MDIMPORTER.
// Exit status: 0 when every file gave attributes, 1 when some gave none or
// the plug-in could not be loaded, 2 for usage errors.

#include "importer/kpmdimporterplugin.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>

#include <dlfcn.h>

namespace {

constexpr qint64 kReferenceOffset = 978307200; // 2001-01-01 in Unix time

QJsonObject &target(void *context)
{
    return *static_cast<QJsonObject *>(context);
}

void setString(void *context, const char *name, const char *value)
{
    target(context).insert(QString::fromUtf8(name), QString::fromUtf8(value));
}

void setDate(void *context, const char *name, double secondsSince2001)
{
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(
        qint64(secondsSince2001 * 1000.0) + kReferenceOffset * 1000, Qt::LocalTime);
    target(context).insert(QString::fromUtf8(name),
                           date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
}

void setBool(void *context, const char *name, bool value)
{
    target(context).insert(QString::fromUtf8(name), value);
}

void setStringList(void *context, const char *name, const char *const *values, size_t count)
{
    QJsonArray list;
    for (size_t i = 0; i < count; ++i)
        list.append(QString::fromUtf8(values[i]));
    target(context).insert(QString::fromUtf8(name), list);
}

int fail(const QString &message, int status)
{
    std::fprintf(stderr, "keplan-mdimport: %s\n", message.toLocal8Bit().constData());
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    QString pluginPath = qEnvironmentVariable("KEPLAN_MDIMPORTER");
    if (files.size() >= 2 && files.first() == u"--plugin") {
        pluginPath = files.at(1);
        files = files.mid(2);
    }
    if (files.contains(QStringLiteral("--help")) || files.contains(QStringLiteral("-h"))) {
        std::printf("Usage: keplan-mdimport [--plugin PATH] FILE...\n"
                    "Prints, as JSON, the desktop-search attributes the metadata importer "
                    "plug-in gives for each project file.\n");
        return 0;
    }
    if (files.isEmpty())
        return fail(QStringLiteral("no file given (usage: keplan-mdimport [--plugin PATH] "
                                   "FILE...)"),
                    2);
    if (pluginPath.isEmpty())
        pluginPath = QDir(QCoreApplication::applicationDirPath())
                         .filePath(QStringLiteral("KeplanProjectMetadataImporter.so"));

    void *library = dlopen(QFile::encodeName(pluginPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return fail(
            QStringLiteral("cannot load %1: %2").arg(pluginPath, QString::fromLocal8Bit(dlerror())),
            1);
    const auto factory =
        reinterpret_cast<KPMDFactoryFunction>(dlsym(library, KP_MD_FACTORY_SYMBOL));
    if (!factory)
        return fail(QStringLiteral("%1 has no importer factory").arg(pluginPath), 1);

    // As an indexer: an instance of the importer type, its importer
    // interface, then the instance's own reference dropped.
    void *instance = factory(nullptr, &kMDImporterTypeID);
    if (!instance)
        return fail(QStringLiteral("the plug-in makes no importer"), 1);
    auto *unknown = *static_cast<MDImporterInterfaceStruct **>(instance);
    void *importerPointer = nullptr;
    if (unknown->QueryInterface(instance, kMDImporterInterfaceID, &importerPointer) != KP_S_OK ||
        !importerPointer) {
        unknown->Release(instance);
        return fail(QStringLiteral("the plug-in has no importer interface"), 1);
    }
    unknown->Release(instance);
    auto *importer = *static_cast<MDImporterInterfaceStruct **>(importerPointer);

    QJsonArray results;
    bool all = true;
    for (const QString &file : std::as_const(files)) {
        QJsonObject attributes;
        KPMDAttributes sink{&attributes, setString, setDate, setBool, setStringList};
        const QByteArray path = QFile::encodeName(QFileInfo(file).absoluteFilePath());
        const bool imported = importer->ImporterImportData(importerPointer, &sink,
                                                           KP_MD_CONTENT_TYPE, path.constData());
        all = all && imported;
        results.append(QJsonObject{{QStringLiteral("file"), file},
                                   {QStringLiteral("imported"), imported},
                                   {QStringLiteral("attributes"), attributes}});
    }
    importer->Release(importerPointer);

    const QByteArray json = QJsonDocument(results).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    // The library stays loaded until exit: Qt keeps references into it.
    return all ? 0 : 1;
}
