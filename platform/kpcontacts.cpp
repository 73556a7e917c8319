#include "platform/kpcontacts.h"

KPContactsDatabase::KPContactsDatabase(QStringList folders)
    : m_folders(std::move(folders))
{
}

void KPContactsDatabase::setFolders(const QStringList &folders)
{
    m_folders = folders;
}

std::optional<KPContact> KPContactsDatabase::match(const QString &ressourceName)
{
    Q_UNUSED(ressourceName);
    return std::nullopt;
}
