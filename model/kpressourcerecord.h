#pragma once

#include "platform/valuetypes.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

Q_DECLARE_METATYPE(KPImage)

class KPRessourceRecord;
// Records are shared by identity: the tree of a project, its tasks and links,
// and the resources library may all hold the very same record. Shared
// ownership keeps every holder valid; nothing points back up, so no cycles
// arise (a group that contains itself is cut when a file is read).
using KPRessourceRecordPtr = std::shared_ptr<KPRessourceRecord>;
using KPRessourceList = QList<KPRessourceRecordPtr>;

// A resource or a group: a mutable map of string keys. A record with "Childs"
// is a group; its members are kept apart from the other values so the tree can
// be walked without conversions.
class KPRessourceRecord
{
public:
    static KPRessourceRecordPtr createResource(const QString &name = {});
    static KPRessourceRecordPtr createGroup(const QString &name = {});

    // Moves on with every change of the record's own values and with
    // setChilds() and removeChilds(). The members of a group change through
    // childs() too, without it: an archived group compares its members.
    quint64 revision() const { return m_revision; }

    bool isGroup() const { return m_childs.has_value(); }
    // The members of a group; null for a resource.
    KPRessourceList *childs() { return m_childs ? &*m_childs : nullptr; }
    const KPRessourceList *childs() const { return m_childs ? &*m_childs : nullptr; }
    void setChilds(const KPRessourceList &childs)
    {
        m_childs = childs;
        ++m_revision;
    }
    void removeChilds()
    {
        m_childs.reset();
        ++m_revision;
    }

    QString name() const { return m_values.value(QStringLiteral("Name")).toString(); }
    void setName(const QString &name) { setValue(QStringLiteral("Name"), name); }
    double cost() const { return m_values.value(QStringLiteral("Cost")).toDouble(); }

    bool contains(const QString &key) const { return m_values.contains(key); }
    QVariant value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QVariant &value)
    {
        m_values.insert(key, value);
        ++m_revision;
    }
    void removeValue(const QString &key)
    {
        if (m_values.remove(key))
            ++m_revision;
    }
    // Every key but "Childs".
    const QVariantMap &values() const { return m_values; }

private:
    QVariantMap m_values;
    std::optional<KPRessourceList> m_childs;
    quint64 m_revision = 0;
};
